#pragma once
// Timing of the interactive benchmarks: what a step costs this thread in
// processor time, beside the elapsed time a shared machine stretches.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace quillon::bench {

struct TTimes {
  double Cpu = 0;   // this thread's processor time: what the work costs
  double Wall = 0;  // elapsed: also the waits of a shared machine
};

inline double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <typename F>
TTimes Milliseconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ThreadCpuMilliseconds();
  work();
  return {ThreadCpuMilliseconds() - cpu,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()};
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace quillon::bench
