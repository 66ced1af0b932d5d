#pragma once
// Turns an interrupt flag (set by the SIGINT handler, which may do nothing
// else) into a call made from an ordinary thread, where it is safe to stop a run.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quillon::cli {

class TInterruptWatcher {
 public:
  // Polls flag (may be null: nothing to watch) and calls onInterrupt once
  // when it is seen set. The destructor stops the watching and joins.
  TInterruptWatcher(const std::atomic<bool>* flag, std::function<void()> onInterrupt);
  ~TInterruptWatcher();
  TInterruptWatcher(const TInterruptWatcher&) = delete;
  TInterruptWatcher& operator=(const TInterruptWatcher&) = delete;

 private:
  void Watch();

  const std::atomic<bool>* Flag;
  std::function<void()> OnInterrupt;
  std::mutex Lock;
  std::condition_variable Wake;
  bool Stopping = false;
  std::thread Thread;
};

}  // namespace quillon::cli
