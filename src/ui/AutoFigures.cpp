#include "AutoFigures.h"

#include <QByteArray>
#include <QTimer>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>

#include "QueuedCall.h"
#include "core/AtomicFile.h"

namespace quillon {

struct TAutoFigures::TJob {
  TFigurePlan Plan;
  std::unique_ptr<TCommitSet> Results;  // touched by the worker only, once the job runs
  bool CallersSet = false;
  std::function<void(const TFigureOutcome&)> Done;
  // The window's thread alone.
  std::size_t Next = 0;
  bool ChartReady = false;  // the chart shows result Next, not yet pictured
  bool EndQueued = false;
  bool Delivered = false;
  // Set when the job is dropped: the worker writes nothing more.
  std::atomic<bool> Stop{false};
  // Written by both threads.
  std::mutex Lock;
  std::condition_variable Changed;
  TFigureOutcome Outcome;
  bool Ended = false;  // the worker has put the files in place or dropped them

  bool Failed() {
    std::lock_guard<std::mutex> guard(Lock);
    return !Outcome.Error.empty();
  }
  void Fail(const std::string& error) {
    std::lock_guard<std::mutex> guard(Lock);
    if (Outcome.Error.empty()) Outcome.Error = error;
  }
};

TAutoFigures::TAutoFigures()
    : FigureChart(std::make_unique<TMixtureChart>()), Writer(std::make_unique<TConsumerThread>(Disk)) {
  FigureChart->setObjectName("FigureChart");
}

TAutoFigures::~TAutoFigures() {
  if (Current) Drop(Current);
  Writer->Terminate();
  Writer->Join();
}

void TAutoFigures::Start(TFigurePlan plan, const std::function<void(TMixtureChart&)>& setUp,
                         std::unique_ptr<TCommitSet> results,
                         std::function<void(const TFigureOutcome&)> done) {
  if (Current) {
    // Another run's results wait in a set of their own: they are put in
    // place first. Figures of an earlier selection are drawn afresh below.
    if (Current->CallersSet)
      Finish();
    else
      Drop(Current);
  }
  setUp(*FigureChart);
  auto job = std::make_shared<TJob>();
  job->Plan = std::move(plan);
  job->CallersSet = results != nullptr;
  job->Results = results ? std::move(results) : std::make_unique<TCommitSet>();
  job->Done = std::move(done);
  Current = job;
  DrawLater(job);
}

void TAutoFigures::DrawLater(const std::shared_ptr<TJob>& job) {
  // On a timer rather than as a posted call: the window's own events (input,
  // painting, its timers) come first, so a figure never runs right behind
  // another piece of work.
  QTimer::singleShot(1, this, [this, job] { DrawNext(job); });
}

void TAutoFigures::DrawNext(const std::shared_ptr<TJob>& job) {
  if (job != Current || job->EndQueued) return;
  // Half a figure per turn, the chart's drawing in one and its picture in
  // the next: the window answers between the two.
  if (!job->Failed() && job->Next < job->Plan.Results.size()) {
    if (job->ChartReady) {
      DrawOne(job);
    } else {
      ShowNextOnChart(job);
      return DrawLater(job);
    }
  }
  if (!job->Failed() && job->Next < job->Plan.Results.size())
    DrawLater(job);
  else
    QueueEnd(job);
}

void TAutoFigures::ShowNextOnChart(const std::shared_ptr<TJob>& job) {
  const std::size_t v = job->Next;
  const TFigurePlan& plan = job->Plan;
  FigureChart->SetValueMeaning(plan.Filter, plan.Scale);
  FigureChart->Draw(plan.Results[v], plan.CurvePeak, plan.MarkAll, plan.Levels[v]);
  job->ChartReady = true;
}

void TAutoFigures::DrawOne(const std::shared_ptr<TJob>& job) {
  if (!job->ChartReady) ShowNextOnChart(job);
  job->ChartReady = false;
  const std::size_t v = job->Next++;
  const TFigurePlan& plan = job->Plan;
  QByteArray bytes;
  const std::string& file = plan.Files[v];
  const QString error = DrawChartFigure(*FigureChart, plan.Format, bytes, plan.Dpi);
  if (!error.isEmpty()) {
    job->Fail("Cannot write file " + file + ": " + error.toLocal8Bit().toStdString());
    return;
  }
  Disk.Enqueue([job, file, bytes] {
    if (job->Stop || job->Failed()) return;
    std::string error;
    try {
      TAtomicFile target(file, &job->Stop);
      if (!target.Failed())
        target.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      error = job->Results->Add(std::move(target));
    } catch (const std::exception& failure) {
      error = "Cannot write file " + file + ": " + failure.what();
    }
    if (!error.empty()) {
      job->Fail(error);
      return;
    }
    std::lock_guard<std::mutex> guard(job->Lock);
    job->Outcome.Files.push_back(file);
  });
}

void TAutoFigures::QueueEnd(const std::shared_ptr<TJob>& job) {
  job->EndQueued = true;
  Disk.Enqueue([this, job] {
    if (job->Stop) {
      job->Results->Abandon();
    } else {
      // A figure that failed keeps the whole set out, as a file that
      // failed in it would.
      const std::string error = [&] {
        std::lock_guard<std::mutex> guard(job->Lock);
        return job->Outcome.Error;
      }();
      if (!error.empty()) job->Results->Fail(error);
      bool committed = false;
      std::string commitError;
      try {
        committed = job->Results->Commit();
        if (!committed) commitError = job->Results->Error();
      } catch (const std::exception& failure) {
        commitError = failure.what();
      }
      std::lock_guard<std::mutex> guard(job->Lock);
      job->Outcome.Committed = committed;
      job->Outcome.CommitError = commitError;
    }
    {
      std::lock_guard<std::mutex> guard(job->Lock);
      job->Ended = true;
    }
    job->Changed.notify_all();
    // Dropped when this object is gone before it is delivered.
    QueueCall(this, [this, job] { Deliver(job); });
  });
}

void TAutoFigures::Finish() {
  const std::shared_ptr<TJob> job = Current;
  if (!job) return;
  while (!job->EndQueued) {
    if (job->Failed() || job->Next >= job->Plan.Results.size())
      QueueEnd(job);
    else
      DrawOne(job);
  }
  {
    std::unique_lock<std::mutex> lock(job->Lock);
    job->Changed.wait(lock, [&] { return job->Ended; });
  }
  Deliver(job);
}

void TAutoFigures::Deliver(const std::shared_ptr<TJob>& job) {
  if (job->Delivered || job->Stop) return;
  job->Delivered = true;
  if (Current == job) Current.reset();
  TFigureOutcome outcome;
  {
    std::lock_guard<std::mutex> guard(job->Lock);
    outcome = job->Outcome;
  }
  if (job->Done) job->Done(outcome);
}

// A copy on purpose: job may be Current, which this resets while still using it.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void TAutoFigures::Drop(std::shared_ptr<TJob> job) {
  job->Stop = true;
  if (Current == job) Current.reset();
  // Its queued procedures hold it until the worker has passed them; its
  // files are dropped with its set.
  if (!job->EndQueued) QueueEnd(job);
}

}  // namespace quillon
