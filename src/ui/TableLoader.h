#pragma once
// Reads a table away from the window's thread, so that a large file (up to
// 4 GiB) never freezes the window: the reading runs on a consumer thread of
// the library's queue, can be stopped between blocks, and hands its table
// back on the window's thread.
//
//   TTableLoader loader;
//   loader.Start([](TGridTable& table, const TReadLimits& limits) {
//     return ImportTableFile(name, table, '.', log, THeaderMode::Automatic, clock, limits);
//   }, size, [](TTableLoad& load) { /* window's thread: take load.Table */ });
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "run/ThreadQueue.h"
#include "table/GridTable.h"
#include "table/TableImport.h"

namespace quillon {

// One reading: what it read, and how it ended.
struct TTableLoad {
  TGridTable Table;
  TImportResult Result;
  std::string Error;  // what the reader threw; empty when it returned
  std::atomic<bool> Stop{false};
  std::atomic<std::uint64_t> Progress{0};
  std::uint64_t ExpectedBytes = 0;  // what Progress reaches at the end; 0: unknown
  bool CancelRequested() const { return Stop.load(); }
};

class TTableLoader : public QObject {
  Q_OBJECT

 public:
  using TRead = std::function<TImportResult(TGridTable& table, const TReadLimits& limits)>;
  using TDone = std::function<void(TTableLoad& load)>;

  explicit TTableLoader(QObject* parent = nullptr);
  // Stops a reading that is still going and waits for its thread.
  ~TTableLoader() override;

  // Runs read on the loader's thread into a table of its own; done gets the
  // load on the window's thread, also when it was cancelled. expectedBytes
  // is what the progress counts up to (twice a plain source's size), 0 when
  // not known. One reading at a time: false while one is going.
  bool Start(TRead read, std::uint64_t expectedBytes, TDone done);
  bool Busy() const { return Current != nullptr; }
  // Asks the reading to stop; done still comes, with the load cancelled.
  void Cancel();
  // Stops the reading and forgets it: done never comes.
  void Abandon();
  // Abandons the reading and waits for the thread to end: nothing the
  // reading uses (its log) is touched afterwards.
  void Shutdown();
  // How far the reading is, 0 to 100; -1 when its size is not known.
  int Percent() const;

 private:
  std::shared_ptr<TTableLoad> Current;
  std::unique_ptr<TBlockingQueue<TProc>> Queue;
  std::unique_ptr<TConsumerThread> Worker;
};

}  // namespace quillon
