#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "run/ThreadQueue.h"

using namespace quillon;

namespace {

// Every wait of these tests gives up after this long and fails the test, so
// a lost wake-up shows as a failure rather than a hang.
constexpr std::chrono::seconds WaitLimit{30};

// Spins (yielding, never sleeping) until n takers are blocked on the queue.
template <typename T>
void AwaitWaiting(const TBlockingQueue<T>& queue, std::size_t n) {
  const auto limit = std::chrono::steady_clock::now() + WaitLimit;
  while (queue.WaitingCount() != n) {
    if (std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << queue.WaitingCount() << " takers waiting, not " << n;
      return;
    }
    std::this_thread::yield();
  }
}

void AwaitLatch(const std::latch& latch) {
  const auto limit = std::chrono::steady_clock::now() + WaitLimit;
  while (!latch.try_wait()) {
    if (std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << "the latch was not released";
      return;
    }
    std::this_thread::yield();
  }
}

// Values handed over by taker threads, with a way to wait for a count.
class TReceived {
 public:
  void Add(int value) {
    {
      std::lock_guard<std::mutex> guard(Lock);
      Values.push_back(value);
    }
    Changed.notify_all();
  }
  void AwaitCount(std::size_t n) {
    std::unique_lock<std::mutex> lock(Lock);
    if (!Changed.wait_for(lock, WaitLimit, [&] { return Values.size() >= n; }))
      ADD_FAILURE() << Values.size() << " values received, not " << n;
  }
  std::vector<int> Sorted() {
    std::lock_guard<std::mutex> guard(Lock);
    std::vector<int> sorted = Values;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

 private:
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<int> Values;
};

}  // namespace

TEST(BlockingQueue, EnqueueHonoursCapacityAndForceEnqueueIgnoresIt) {
  struct TCase {
    int Capacity;
    int Queued;
    bool Accepted;
  };
  const TCase cases[] = {
      {-1, 0, true}, {-1, 1000, true}, {0, 0, false}, {2, 1, true}, {2, 2, false}, {3, 2, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("capacity " + std::to_string(c.Capacity) + ", queued " + std::to_string(c.Queued));
    TBlockingQueue<int> queue(c.Capacity);
    for (int i = 0; i < c.Queued; ++i) queue.ForceEnqueue(i);

    EXPECT_EQ(queue.Enqueue(-1), c.Accepted);
    const std::size_t afterEnqueue = static_cast<std::size_t>(c.Queued) + (c.Accepted ? 1 : 0);
    EXPECT_EQ(queue.Count(), afterEnqueue);
    queue.ForceEnqueue(-2);
    EXPECT_EQ(queue.Count(), afterEnqueue + 1);
  }
  EXPECT_THROW(TBlockingQueue<int>(-2), std::invalid_argument);
}

TEST(BlockingQueue, DequeueReturnsItemsOldestFirst) {
  TBlockingQueue<int> queue(-1);
  for (int i = 1; i <= 3; ++i) queue.Enqueue(i);
  EXPECT_EQ(queue.Dequeue(), 1);
  EXPECT_EQ(queue.Dequeue(), 2);
  queue.Enqueue(4);
  EXPECT_EQ(queue.Dequeue(), 3);
  EXPECT_EQ(queue.Dequeue(), 4);
  EXPECT_EQ(queue.Count(), 0u);
}

TEST(BlockingQueue, BlockedTakerIsWokenByOneItem) {
  TBlockingQueue<int> queue(-1);
  int got = 0;
  std::thread taker([&] { got = queue.Dequeue(); });
  AwaitWaiting(queue, 1);
  queue.Enqueue(7);
  taker.join();
  EXPECT_EQ(got, 7);
  EXPECT_EQ(queue.WaitingCount(), 0u);
}

TEST(BlockingQueue, OneItemGoesToExactlyOneOfSeveralBlockedTakers) {
  TBlockingQueue<int> queue(-1);
  TReceived received;
  std::vector<std::thread> takers;
  for (int i = 0; i < 3; ++i) takers.emplace_back([&] { received.Add(queue.Dequeue()); });
  AwaitWaiting(queue, 3);

  queue.Enqueue(1);
  received.AwaitCount(1);
  // The two that lost the race are waiting again, with nothing received.
  AwaitWaiting(queue, 2);
  EXPECT_EQ(received.Sorted(), std::vector<int>{1});

  queue.Enqueue(2);
  queue.Enqueue(3);
  for (std::thread& taker : takers) taker.join();
  EXPECT_EQ(received.Sorted(), (std::vector<int>{1, 2, 3}));
}

TEST(BlockingQueue, DequeueUnlessGivesUpWhenWokenWithItsFlagSet) {
  TBlockingQueue<int> queue(-1);
  std::atomic<bool> stop{false};
  std::optional<int> got = 5;
  std::thread taker([&] { got = queue.DequeueUnless(stop); });
  AwaitWaiting(queue, 1);
  stop = true;
  queue.Wake();
  taker.join();
  EXPECT_FALSE(got.has_value());

  // A set flag wins over queued items: nothing is taken.
  queue.Enqueue(1);
  EXPECT_FALSE(queue.DequeueUnless(stop).has_value());
  EXPECT_EQ(queue.Count(), 1u);
}

TEST(ConsumerThread, TwoConsumersRunEachOfFiveItemsOnce) {
  TBlockingQueue<TProc> queue(-1);
  std::atomic<int> runs[5] = {};
  for (auto& run : runs) queue.Enqueue([&run] { ++run; });
  {
    TConsumerThread first(queue), second(queue);
    first.Terminate();
    second.Terminate();
  }
  for (auto& run : runs) EXPECT_EQ(run, 1);
  EXPECT_EQ(queue.Count(), 0u);
}

TEST(ConsumerThread, TerminationRunsTheItemsQueuedBeforeItThenEnds) {
  TBlockingQueue<TProc> queue(-1);
  std::latch busy(1), release(1);
  std::vector<int> order;  // written by the one consumer only
  queue.Enqueue([&] {
    busy.count_down();
    release.wait();
  });
  TConsumerThread consumer(queue);
  AwaitLatch(busy);
  for (int i = 1; i <= 3; ++i) queue.Enqueue([&order, i] { order.push_back(i); });
  consumer.Terminate();
  consumer.Terminate();  // a second request adds nothing
  queue.Enqueue([&order] { order.push_back(5); });
  EXPECT_EQ(queue.Count(), 5u);  // three items, the end item and a fifth

  release.count_down();
  consumer.Join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(queue.Count(), 1u);  // the fifth item was never taken
  EXPECT_EQ(consumer.FatalError(), nullptr);
}

TEST(ConsumerThread, FailingProcedureEndsOnlyItsConsumer) {
  TBlockingQueue<TProc> queue(-1);
  std::latch failed(1);
  std::atomic<int> runs[4] = {};
  queue.Enqueue([&] {
    failed.count_down();
    throw std::runtime_error("fit failed");
  });
  // The items after the failure wait for it, so the survivor is the one that runs them.
  for (auto& run : runs)
    queue.Enqueue([&] {
      failed.wait();
      ++run;
    });
  auto first = std::make_unique<TConsumerThread>(queue);
  auto second = std::make_unique<TConsumerThread>(queue);
  first->Terminate();
  second->Terminate();
  first->Join();
  second->Join();

  for (auto& run : runs) EXPECT_EQ(run, 1);
  const bool firstFailed = first->FatalError() != nullptr, secondFailed = second->FatalError() != nullptr;
  EXPECT_NE(firstFailed, secondFailed);
  const std::exception_ptr error = firstFailed ? first->FatalError() : second->FatalError();
  EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
}

TEST(ConsumerThread, DeadConsumersEndItemIsHarmlessAfterItIsDestroyed) {
  TBlockingQueue<TProc> queue(-1);
  auto dying = std::make_unique<TConsumerThread>(queue);
  queue.Enqueue([] { throw std::runtime_error("boom"); });
  dying->Join();
  dying->Terminate();  // its end item stays queued, with no thread left to own it
  dying.reset();

  std::atomic<int> after{0};
  queue.Enqueue([&] { ++after; });
  TConsumerThread survivor(queue);
  survivor.Terminate();
  survivor.Join();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(queue.Count(), 0u);
}

// Consumers that are all blocked on an empty queue when their end items
// arrive may run each other's; every one of them must still end.
TEST(ConsumerThread, ConsumersBlockedOnAnEmptyQueueAllEnd) {
  for (int round = 0; round < 100; ++round) {
    TBlockingQueue<TProc> queue(-1);
    std::vector<std::unique_ptr<TConsumerThread>> consumers;
    for (int i = 0; i < 4; ++i) consumers.push_back(std::make_unique<TConsumerThread>(queue));
    AwaitWaiting(queue, 4);
    for (auto& consumer : consumers) consumer->Terminate();
    consumers.clear();  // joins; hangs if one of them missed its end
    EXPECT_EQ(queue.Count(), 0u);
  }
}
