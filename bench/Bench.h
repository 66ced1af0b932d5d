#pragma once
// quillon-bench commands register themselves here; each lives in its own file.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillon::bench {

using TBenchCommand = std::function<int(const std::vector<std::string>& args)>;

std::map<std::string, TBenchCommand>& Commands();

struct TRegisterCommand {
  TRegisterCommand(const std::string& name, TBenchCommand command) { Commands()[name] = std::move(command); }
};

// Peak resident set size of this process, in bytes.
long PeakMemoryBytes();

}  // namespace quillon::bench
