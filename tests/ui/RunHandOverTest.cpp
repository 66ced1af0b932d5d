// The hand-over of a run's calls to the window's thread, against the window's
// thread releasing the callers at any moment before it waits for them.
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>

#include "RunHandOver.h"

using namespace quillon;

namespace {

// Waits up to 30 s for flag without serving the window's events, as the
// window does when it joins a run's threads.
bool AwaitWithoutEvents(const std::atomic<bool>& flag) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!flag && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  return flag;
}

}  // namespace

class RunHandOverTest : public QObject {
  Q_OBJECT

 private slots:
  void callsRunOnTheContextsThreadAndRethrow() {
    QObject context;
    TRunHandOver handOver(context);
    std::atomic<int> onContext{0};
    std::atomic<bool> rethrown{false}, done{false};
    std::thread caller([&] {
      for (int i = 0; i < 50; ++i)
        handOver.Run([&] {
          if (QThread::currentThread() == context.thread()) ++onContext;
        });
      try {
        handOver.Run([] { throw std::runtime_error("failed"); });
      } catch (const std::runtime_error&) {
        rethrown = true;
      }
      done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    caller.join();
    QCOMPARE(onContext.load(), 50);
    QVERIFY(rethrown);
  }

  // The caller keeps calling while the window's thread serves a random
  // number of its calls, releases it and waits for it without serving events.
  // Every call runs exactly once, on one side or the other; none is left
  // waiting; a call delivered after its caller went (and after the hand-over
  // is gone) does nothing.
  void releaseRacingQueuedCallsRunsEachOnce() {
    std::mt19937 random(20261216);
    for (int round = 0; round < 200; ++round) {
      QObject context;
      auto handOver = std::make_unique<TRunHandOver>(context);
      std::atomic<int> made{0}, ran{0};
      std::atomic<bool> stop{false}, ended{false};
      std::thread caller([&] {
        while (!stop) {
          handOver->Run([&] { ++ran; });
          ++made;
        }
        ended = true;
      });
      const int served = std::uniform_int_distribution<int>(0, 20)(random);
      for (int i = 0; i < served; ++i) QCoreApplication::processEvents();
      handOver->Release();
      stop = true;
      const bool endedWithoutEvents = AwaitWithoutEvents(ended);
      if (!endedWithoutEvents) QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);  // unblock it before failing
      caller.join();
      QVERIFY2(endedWithoutEvents, "a caller waited for the released window");
      handOver.reset();
      QCoreApplication::sendPostedEvents();
      QCOMPARE(ran.load(), made.load());
    }
  }
};

QTEST_GUILESS_MAIN(RunHandOverTest)
#include "RunHandOverTest.moc"
