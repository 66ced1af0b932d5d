#include <cstdio>

#include "CliApp.h"

int main(int argc, char* argv[]) { return quillon::cli::RunCli(argc, argv, stdout, stderr); }
