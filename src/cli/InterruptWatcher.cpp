#include "InterruptWatcher.h"

#include <chrono>

namespace quillon::cli {

TInterruptWatcher::TInterruptWatcher(const std::atomic<bool>* flag, std::function<void()> onInterrupt)
    : Flag(flag), OnInterrupt(std::move(onInterrupt)) {
  if (Flag != nullptr) Thread = std::thread([this] { Watch(); });
}

TInterruptWatcher::~TInterruptWatcher() {
  {
    std::lock_guard<std::mutex> guard(Lock);
    Stopping = true;
  }
  Wake.notify_all();
  if (Thread.joinable()) Thread.join();
}

void TInterruptWatcher::Watch() {
  // A signal handler cannot notify a condition variable, so the flag is polled;
  // 20 ms is well below what a person pressing Ctrl-C notices.
  std::unique_lock<std::mutex> lock(Lock);
  while (!Stopping) {
    if (Flag->load()) {
      lock.unlock();
      OnInterrupt();
      return;
    }
    Wake.wait_for(lock, std::chrono::milliseconds(20));
  }
}

}  // namespace quillon::cli
