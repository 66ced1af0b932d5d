#pragma once
// The queue every analysis run executes on, and the threads that drain it.
// Producers put procedures on a TBlockingQueue; any number of
// TConsumerThreads take them off in first-in-first-out order and run them.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace quillon {

using TProc = std::function<void()>;

// A first-in-first-out queue shared by any number of producers and takers.
// Takers wait while it is empty; every waiting taker wakes when an item
// arrives in the empty queue and re-tests under the lock, so exactly one of
// them gets it and the others wait again.
template <typename T>
class TBlockingQueue {
 public:
  // capacity: most items Enqueue accepts; -1 means unbounded.
  explicit TBlockingQueue(int capacity = -1) : Capacity(capacity) {
    if (capacity < -1) throw std::invalid_argument("queue capacity below -1");
  }
  TBlockingQueue(const TBlockingQueue&) = delete;
  TBlockingQueue& operator=(const TBlockingQueue&) = delete;

  // Adds value unless the queue is bounded and full; a refused value is
  // dropped. Never waits for room.
  bool Enqueue(T value) { return Insert(std::move(value), false); }
  // Adds value whatever the capacity.
  void ForceEnqueue(T value) { Insert(std::move(value), true); }

  // Removes and returns the oldest item, waiting without limit while empty.
  T Dequeue() {
    std::unique_lock<std::mutex> lock(Lock);
    WaitForItem(lock, nullptr);
    return TakeHead();
  }

  // Like Dequeue, but gives up and returns nothing once stop is seen set,
  // without taking an item. Whoever sets stop must call Wake afterwards so
  // that a taker already waiting sees it.
  std::optional<T> DequeueUnless(const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> lock(Lock);
    WaitForItem(lock, &stop);
    if (stop) return std::nullopt;
    return TakeHead();
  }

  // Makes every waiting taker re-test its stop flag.
  void Wake() {
    // Taking the lock orders the caller's flag store before the waiters'
    // re-test, so none of them can miss it between testing and waiting.
    { std::lock_guard<std::mutex> guard(Lock); }
    NotEmpty.notify_all();
  }

  std::size_t Count() const {
    std::lock_guard<std::mutex> guard(Lock);
    return Items.size();
  }
  // Takers blocked on the empty queue right now.
  std::size_t WaitingCount() const {
    std::lock_guard<std::mutex> guard(Lock);
    return Waiting;
  }

 private:
  bool Insert(T value, bool force) {
    bool wasEmpty = false;
    {
      std::lock_guard<std::mutex> guard(Lock);
      if (!force && Capacity != -1 && Items.size() >= static_cast<std::size_t>(Capacity)) return false;
      wasEmpty = Items.empty();
      Items.push_back(std::move(value));
    }
    // Only an empty queue can have takers waiting on it.
    if (wasEmpty) NotEmpty.notify_all();
    return true;
  }

  void WaitForItem(std::unique_lock<std::mutex>& lock, const std::atomic<bool>* stop) {
    while (Items.empty() && !(stop && *stop)) {
      ++Waiting;
      NotEmpty.wait(lock);
      --Waiting;
    }
  }

  T TakeHead() {
    T head = std::move(Items.front());
    Items.pop_front();
    return head;
  }

  const int Capacity;
  std::deque<T> Items;
  mutable std::mutex Lock;
  std::condition_variable NotEmpty;
  std::size_t Waiting = 0;
};

// A thread that takes procedures from its queue and runs them one after
// another until its end item has run. Terminate() is the termination request:
// it puts the end item on the queue behind everything already queued, and
// whichever consumer takes it ends this thread. A procedure that throws ends
// only the consumer that ran it; the exception is kept (FatalError), not
// reported, so procedures that must report a failure do so before throwing.
//
// The destructor joins: the owner must request termination first (or make
// sure the end item is otherwise on its way), or the destructor waits forever.
class TConsumerThread {
 public:
  // Starts consuming at once. The queue must outlive the thread.
  explicit TConsumerThread(TBlockingQueue<TProc>& queue);
  ~TConsumerThread();
  TConsumerThread(const TConsumerThread&) = delete;
  TConsumerThread& operator=(const TConsumerThread&) = delete;

  // Force-enqueues the end item (capacity never refuses it); later requests
  // do nothing. Any thread.
  void Terminate();
  // Waits until the thread has ended; any number of times, from the owner.
  void Join();
  // The exception that ended the thread early, null when none. Read it after Join.
  std::exception_ptr FatalError() const { return Error; }

 private:
  void Execute();

  TBlockingQueue<TProc>& Queue;
  // Shared with the end item, which may run on another consumer after this
  // thread has already died of an exception and been destroyed.
  std::shared_ptr<std::atomic<bool>> QueueFinished = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> Terminated{false};
  std::exception_ptr Error;
  std::thread Thread;  // last, so it starts after everything it uses is ready
};

}  // namespace quillon
