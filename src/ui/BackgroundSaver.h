#pragma once
// Writes what automatic saving produced on a worker thread, one piece after
// another in the order handed over, so that the window waits neither for the
// formatting nor for the disk. A piece logs into a log of its own; its lines
// reach done on the saver's thread once it is written, where they join the
// analysis log after everything logged before.
//
//   saver.Save([table](TLogSink& log) { SaveFilteredTable(table, ..., log, ...); },
//              [](const std::vector<std::string>& lines) { /* log them */ });
//   saver.Finish();  // before the files must be in place (closing)
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AnalysisLog.h"
#include "run/ThreadQueue.h"

namespace quillon {

class TBackgroundSaver : public QObject {
  Q_OBJECT

 public:
  using TWrite = std::function<void(TLogSink& log)>;
  using TDone = std::function<void(const std::vector<std::string>& logLines)>;

  TBackgroundSaver();
  // Writes what is still queued (a file asked for is written whole) without
  // calling its done.
  ~TBackgroundSaver() override;
  TBackgroundSaver(const TBackgroundSaver&) = delete;
  TBackgroundSaver& operator=(const TBackgroundSaver&) = delete;

  // Queues write for the worker; done runs on this object's thread after
  // it, with what it logged. write must hold copies of what it reads.
  void Save(TWrite write, TDone done);
  // Waits for every piece queued and calls the done of each not yet called,
  // in order, on the calling (this object's) thread.
  void Finish();
  bool Busy() const { return !Pieces.empty(); }

 private:
  struct TPiece;
  void Deliver(const std::shared_ptr<TPiece>& piece);

  std::vector<std::shared_ptr<TPiece>> Pieces;  // handed over, done not yet called
  // Declared last: the worker ends before the queue goes.
  TBlockingQueue<TProc> Queue;
  std::unique_ptr<TConsumerThread> Worker;
};

}  // namespace quillon
