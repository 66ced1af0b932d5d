#pragma once
// quillon-bench commands register themselves here; each lives in its own file.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillon::bench {

using TBenchCommand = std::function<int(const std::vector<std::string>& args)>;

std::map<std::string, TBenchCommand>& Commands();

struct TRegisterCommand {
  TRegisterCommand(const std::string& name, TBenchCommand command) { Commands()[name] = std::move(command); }
};

// Peak and current resident set size of this process, in bytes.
long PeakMemoryBytes();
long ResidentBytes();

// The first argument as a positive whole number, fallback without one. For
// anything else prints "<command>: <what> must be a positive whole number"
// and gives nothing (the command then exits with 2).
std::optional<int> CountArgument(const std::vector<std::string>& args, int fallback, const char* command,
                                 const char* what);

}  // namespace quillon::bench
