#include "CliApp.h"

namespace quillon::cli {

int RunCli(int argc, const char* const argv[], std::FILE* out, std::FILE* err) {
  (void)argc;
  (void)argv;
  (void)out;
  std::fputs("usage: quillon-cli [options] FILE\n", err);
  return 2;
}

}  // namespace quillon::cli
