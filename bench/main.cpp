/*
 * Runs the benchmark named on the command line, or all of them in name order, and returns its
 * result as the exit status. Names are looked up in the one map that Commands hands out. A missing
 * or unknown name gives 2. The other functions serve the benchmarks, reading memory figures and a
 * count argument.
 */
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Bench.h"

namespace quillon::bench {

std::map<std::string, TBenchCommand>& Commands() {
  // Built on the first call, so the map exists even when another file's static initializer asks
  // for it before main.
  static std::map<std::string, TBenchCommand> commands;
  return commands;
}

namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes.
long StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) {
      std::istringstream fields(line.substr(key.size()));
      long kilobytes = 0;
      fields >> kilobytes;
      // "VmRSS: 123 kB" gives 125952; an absent key or unreadable file gives 0.
      return kilobytes * 1024;
    }
  }
  return 0;
}

}  // namespace

long PeakMemoryBytes() { return StatusBytes("VmHWM:"); }
long ResidentBytes() { return StatusBytes("VmRSS:"); }

std::optional<int> CountArgument(const std::vector<std::string>& args, int fallback, const char* command,
                                 const char* what) {
  if (args.empty()) return fallback;
  const std::string& text = args[0];
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The end test refuses trailing text such as "20x", and the last one refuses 0 and negatives.
  if (error != std::errc() || end != text.data() + text.size() || count < 1) {
    std::fprintf(stderr, "%s: %s must be a positive whole number\n", command, what);
    return std::nullopt;
  }
  return count;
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
    // OR keeps any failure while the remaining benchmarks still run; 1 and 2 combine to 3.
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
