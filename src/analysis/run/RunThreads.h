#pragma once
// The threads of one job of many tasks (an analysis run, a stability check)
// and the latch its completion opens: one queue, a driver consumer that takes
// the first procedure, the workers the driver adds, and the outcome the
// completion hands to whoever waits for it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "run/ThreadQueue.h"

namespace quillon {

template <typename TOutcome>
class TRunThreads {
 public:
  static constexpr auto PollInterval = std::chrono::milliseconds(30);

  // Creates the queue and the driver, which runs drive first. Main thread, once.
  void StartDriver(TProc drive) {
    Queue = std::make_unique<TBlockingQueue<TProc>>(-1);
    Driver = std::make_unique<TConsumerThread>(*Queue);
    Queue->Enqueue(std::move(drive));
  }
  bool Started() const { return Driver != nullptr; }

  // From the driver, before its first poll: every worker is then known by
  // the time the completion opens the latch.
  void AddWorkers(int count) {
    for (int i = 0; i < count; ++i) Workers.push_back(std::make_unique<TConsumerThread>(*Queue));
  }
  void Enqueue(TProc procedure) { Queue->Enqueue(std::move(procedure)); }

  // The driver's loop: every PollInterval, update runs through runOnMainThread
  // until completed reads true; a failing call sets abort so that the next
  // update completes. Then every thread is asked to end once the procedures
  // queued so far have run.
  void Poll(const std::function<void(const std::function<void()>&)>& runOnMainThread,
            const std::function<void()>& update, const std::atomic<bool>& completed,
            std::atomic<bool>& abort) {
    while (!completed) {
      std::this_thread::sleep_for(PollInterval);
      try {
        runOnMainThread(update);
      } catch (...) {
        abort = true;
      }
    }
    EndThreads();
  }

  // Opens the latch with the completion's outcome; once.
  void SetOutcome(TOutcome outcome) {
    {
      std::lock_guard<std::mutex> guard(DoneLock);
      Outcome = std::move(outcome);
      Done = true;
    }
    DoneChanged.notify_all();
  }

  // Whether the latch opened within timeout; true when the driver never started.
  bool WaitFor(std::chrono::milliseconds timeout) {
    if (!Driver) return true;
    std::unique_lock<std::mutex> lock(DoneLock);
    return DoneChanged.wait_for(lock, timeout, [this] { return Done; });
  }

  // Waits for the latch, ends and joins every thread, and returns the
  // outcome; a default outcome when the driver never started.
  TOutcome WaitAndJoin() {
    if (!Driver) return TOutcome{};
    {
      std::unique_lock<std::mutex> lock(DoneLock);
      DoneChanged.wait(lock, [this] { return Done; });
    }
    EndThreads();
    for (auto& worker : Workers) worker->Join();
    Driver->Join();
    std::lock_guard<std::mutex> guard(DoneLock);
    return Outcome;
  }

 private:
  void EndThreads() {
    for (auto& worker : Workers) worker->Terminate();
    Driver->Terminate();
  }

  std::mutex DoneLock;
  std::condition_variable DoneChanged;
  bool Done = false;
  TOutcome Outcome;
  // Destroyed in reverse order: the threads are joined before their queue goes.
  std::unique_ptr<TBlockingQueue<TProc>> Queue;
  std::unique_ptr<TConsumerThread> Driver;
  std::vector<std::unique_ptr<TConsumerThread>> Workers;
};

}  // namespace quillon
