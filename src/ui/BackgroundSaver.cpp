/*
 * Hands each write to a single worker thread and brings its log lines back to the saver's thread.
 * Save puts a piece both in Pieces and on the queue; once written, it is delivered by a queued
 * call or by Finish, whichever comes first. Pieces has no lock, so Save and Finish belong on the
 * saver's thread. Being still in Pieces is what entitles a piece to delivery, so its done runs at
 * most once.
 */
#include "BackgroundSaver.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "QueuedCall.h"

namespace quillon {

struct TBackgroundSaver::TPiece {
  TWrite Write;
  TDone Done;
  TRecordingLog Log;  // the worker's until Written
  std::mutex Lock;
  std::condition_variable Changed;
  bool Written = false;
};

TBackgroundSaver::TBackgroundSaver() : Worker(std::make_unique<TConsumerThread>(Queue)) {}

TBackgroundSaver::~TBackgroundSaver() {
  Pieces.clear();
  Worker->Terminate();
  Worker->Join();
}

void TBackgroundSaver::Save(TWrite write, TDone done) {
  auto piece = std::make_shared<TPiece>();
  piece->Write = std::move(write);
  piece->Done = std::move(done);
  Pieces.push_back(piece);
  Queue.Enqueue([this, piece] {
    try {
      piece->Write(piece->Log);
    } catch (const std::exception& failure) {
      piece->Log.AddLogLine(std::string("   Error: ") + failure.what());
    }
    {
      // Set under the lock so that Finish cannot miss the wake-up between its test and its wait.
      std::lock_guard<std::mutex> guard(piece->Lock);
      piece->Written = true;
    }
    piece->Changed.notify_all();
    // Dropped when this object is gone before it is delivered.
    QueueCall(this, [this, piece] { Deliver(piece); });
  });
}

void TBackgroundSaver::Finish() {
  while (!Pieces.empty()) {
    const std::shared_ptr<TPiece> piece = Pieces.front();
    {
      std::unique_lock<std::mutex> lock(piece->Lock);
      piece->Changed.wait(lock, [&] { return piece->Written; });
    }
    Deliver(piece);
  }
}

void TBackgroundSaver::Deliver(const std::shared_ptr<TPiece>& piece) {
  const auto at = std::find(Pieces.begin(), Pieces.end(), piece);
  if (at == Pieces.end()) return;  // delivered by Finish already
  // The pieces before it are written too (one worker, in order): their lines come first.
  const std::vector<std::shared_ptr<TPiece>> ready(Pieces.begin(), at + 1);
  // Taken out before any done runs, so a done that calls Save or Finish meets a list without these
  // pieces.
  Pieces.erase(Pieces.begin(), at + 1);
  for (const std::shared_ptr<TPiece>& p : ready)
    if (p->Done) p->Done(p->Log.Messages());
}

}  // namespace quillon
