#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Bench.h"

namespace quillon::bench {

std::map<std::string, TBenchCommand>& Commands() {
  static std::map<std::string, TBenchCommand> commands;
  return commands;
}

long PeakMemoryBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      long kilobytes = 0;
      fields >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return 0;
}

}  // namespace quillon::bench

int main(int argc, char* argv[]) {
  using quillon::bench::Commands;
  const std::string name = argc > 1 ? argv[1] : "";
  if (name.empty() || name == "--help") {
    std::fputs("usage: quillon-bench COMMAND [ARGS]  (COMMAND: all", stdout);
    for (const auto& [command, _] : Commands()) std::printf(", %s", command.c_str());
    std::puts(")");
    return name.empty() ? 2 : 0;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (name == "all") {
    int status = 0;
    for (const auto& [command, run] : Commands()) status |= run(args);
    return status;
  }
  const auto found = Commands().find(name);
  if (found == Commands().end()) {
    std::fprintf(stderr, "quillon-bench: unknown command %s\n", name.c_str());
    return 2;
  }
  return found->second(args);
}
