#pragma once
#include <cstdio>

namespace quillon::cli {

// The whole command line: parses the arguments, runs the analysis and returns
// the exit status. Output goes to the given streams so tests can run it in-process.
int RunCli(int argc, const char* const argv[], std::FILE* out, std::FILE* err);

}  // namespace quillon::cli
