/*
 * Reads one table at a time on a consumer thread and reports back through a call queued to this
 * object. Start puts the reading in Current and gives it pointers to that load's stop flag and
 * progress counter. Cancel and Percent act on the same load, while Abandon lets go of it, so the
 * queued call finds another Current and skips done.
 */
#include "TableLoader.h"

#include <algorithm>
#include <exception>

#include "QueuedCall.h"

namespace quillon {

TTableLoader::TTableLoader(QObject* parent) : QObject(parent) {}

TTableLoader::~TTableLoader() { Shutdown(); }

void TTableLoader::Shutdown() {
  Abandon();
  if (!Worker) return;
  Worker->Terminate();
  Worker->Join();
  // The worker was built on a reference to the queue, so it goes first.
  Worker.reset();
  Queue.reset();
}

bool TTableLoader::Start(TRead read, std::uint64_t expectedBytes, TDone done) {
  if (Current) return false;
  if (!Worker) {
    Queue = std::make_unique<TBlockingQueue<TProc>>();
    Worker = std::make_unique<TConsumerThread>(*Queue);
  }
  auto load = std::make_shared<TTableLoad>();
  load->ExpectedBytes = expectedBytes;
  Current = load;
  Queue->Enqueue([this, load, read = std::move(read), done = std::move(done)] {
    TReadLimits limits;
    limits.Stop = &load->Stop;
    limits.Progress = &load->Progress;
    try {
      load->Result = read(load->Table, limits);
    } catch (const std::exception& error) {
      load->Error = error.what();
    } catch (...) {
      load->Error = "unknown error";
    }
    // Queued behind the log lines of the reading. The loader outlives the
    // thread (its destructor joins), and a call still queued when it goes
    // is dropped with it.
    QueueCall(this, [this, load, done] {
      if (Current != load) return;  // abandoned
      // Cleared before done runs, so done may call Start again; the captured pointer keeps the
      // load alive.
      Current.reset();
      done(*load);
    });
  });
  return true;
}

void TTableLoader::Cancel() {
  if (Current) Current->Stop = true;
}

void TTableLoader::Abandon() {
  if (!Current) return;
  Current->Stop = true;
  Current.reset();
}

int TTableLoader::Percent() const {
  if (!Current || Current->ExpectedBytes == 0) return -1;
  const std::uint64_t passed = Current->Progress.load(std::memory_order_relaxed);
  // Multiplying first keeps the fraction: 50 of 200 gives 25.
  return static_cast<int>(std::min<std::uint64_t>(100, passed * 100 / Current->ExpectedBytes));
}

}  // namespace quillon
