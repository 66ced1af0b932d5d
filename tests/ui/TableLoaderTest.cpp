// The loader reads on a thread of its own and hands the table back on the
// window's thread; the window's event loop keeps running meanwhile.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "TableLoader.h"

using namespace quillon;

namespace {

// Waits, within a limit, until flag reads true; false when it never did.
bool WaitUntil(const std::atomic<bool>& flag, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!flag && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag;
}

// A read that holds one row and ends when released, or as stopped when the
// stop is seen first.
TImportResult HeldRead(TGridTable& table, const TReadLimits& limits, const std::atomic<bool>& release) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!release && !limits.Stop->load() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  TImportResult result;
  if (limits.Stop->load()) {
    result.Stopped = true;
    return result;
  }
  limits.Progress->store(50);
  table.Rows = 1;
  result.Loaded = result.Complete = true;
  return result;
}

}  // namespace

class TableLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  // The read runs away from the window's thread, whose timers fire while it
  // waits; its table arrives on the window's thread.
  void readsOffTheWindowsThread() {
    TTableLoader loader;
    std::atomic<bool> release{false};
    std::atomic<bool> readOnWindowThread{true};
    QThread* doneThread = nullptr;
    int rows = -1;
    bool done = false;
    QVERIFY(loader.Start(
        [&](TGridTable& table, const TReadLimits& limits) {
          readOnWindowThread = QThread::currentThread() == qApp->thread();
          return HeldRead(table, limits, release);
        },
        100,
        [&](TTableLoad& load) {
          doneThread = QThread::currentThread();
          rows = load.Table.Rows;
          done = !load.CancelRequested();
        }));
    QVERIFY(loader.Busy());
    QVERIFY(!loader.Start([](TGridTable&, const TReadLimits&) { return TImportResult{}; }, 0,
                          [](TTableLoad&) {}));  // one at a time
    // Only the window's own event loop can release the read.
    QTimer::singleShot(10, [&] {
      QCOMPARE(loader.Percent(), 0);
      release = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY(!readOnWindowThread);
    QCOMPARE(doneThread, qApp->thread());
    QCOMPARE(rows, 1);
    QVERIFY(!loader.Busy());
    QCOMPARE(loader.Percent(), -1);
  }

  // Cancel: the end still comes, cancelled. Abandon: it never comes, which
  // the next reading's end, behind it on the same thread, proves.
  void cancelAndAbandon() {
    TTableLoader loader;
    const std::atomic<bool> never{false};
    std::atomic<bool> started{false};
    int cancelled = 0;
    QVERIFY(loader.Start(
        [&](TGridTable& table, const TReadLimits& limits) {
          started = true;
          return HeldRead(table, limits, never);
        },
        0, [&](TTableLoad& load) { cancelled += load.CancelRequested() && load.Result.Stopped; }));
    QVERIFY(WaitUntil(started));
    QCOMPARE(loader.Percent(), -1);  // no size known
    loader.Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(cancelled, 1, 20000);

    bool abandonedDone = false;
    started = false;
    QVERIFY(loader.Start(
        [&](TGridTable& table, const TReadLimits& limits) {
          started = true;
          return HeldRead(table, limits, never);
        },
        0, [&](TTableLoad&) { abandonedDone = true; }));
    QVERIFY(WaitUntil(started));
    loader.Abandon();
    QVERIFY(!loader.Busy());
    bool nextDone = false;
    QVERIFY(loader.Start([](TGridTable&, const TReadLimits&) { return TImportResult{}; }, 0,
                         [&](TTableLoad&) { nextDone = true; }));
    QTRY_VERIFY_WITH_TIMEOUT(nextDone, 20000);
    QVERIFY(!abandonedDone);
  }

  // A read that throws ends as a load with its reason, the thread still serving.
  void aThrowingReadIsReported() {
    TTableLoader loader;
    std::string error;
    QVERIFY(loader.Start(
        [](TGridTable&, const TReadLimits&) -> TImportResult { throw std::runtime_error("disk gone"); }, 0,
        [&](TTableLoad& load) { error = load.Error; }));
    QTRY_COMPARE_WITH_TIMEOUT(error, std::string("disk gone"), 20000);
  }

  // Going while a read still runs stops it and waits for its thread.
  void destroyedWhileReading() {
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    const std::atomic<bool> never{false};
    {
      TTableLoader loader;
      QVERIFY(loader.Start(
          [&](TGridTable& table, const TReadLimits& limits) {
            started = true;
            const TImportResult result = HeldRead(table, limits, never);
            ended = result.Stopped;
            return result;
          },
          0, [](TTableLoad&) { QFAIL("an abandoned read reported"); }));
      QVERIFY(WaitUntil(started));
    }
    QVERIFY(ended);
    QCoreApplication::processEvents();
  }
};

QTEST_MAIN(TableLoaderTest)
#include "TableLoaderTest.moc"
