#pragma once
// The figures automatic saving writes after a noise level selection, one per
// sample, without holding up the window: each figure is drawn in two turns of
// the event loop (the chart, then its picture) on a chart of the writer's own
// (never shown, so the page's chart stays with the sample the user looks at),
// and its bytes go to the disk on a worker thread. Drawing stays on the window's thread because the
// picture is rendered from the chart's graphics scene, which is a widget part.
//
//   figures.Start(plan, setUp, nullptr, [](const TFigureOutcome& outcome) { report(outcome); });
//   ...
//   figures.Finish();  // before the files must be in place (closing, a new run)
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FigureFile.h"
#include "MixtureChart.h"
#include "core/AnalysisSettings.h"
#include "core/Records.h"
#include "run/ThreadQueue.h"

namespace quillon {

class TCommitSet;

// What one job draws, copied when it starts: later runs or a cleared
// analysis do not reach it.
struct TFigurePlan {
  std::vector<TFitResult> Results;   // one figure each
  std::vector<TChartLevels> Levels;  // per result
  std::vector<std::string> Files;    // per result, local 8-bit names
  double CurvePeak = 1.0;
  bool MarkAll = false;
  TFilterType Filter = TFilterType::Signal;
  TScale Scale = TScale::Linear;
  TFigureFormat Format = TFigureFormat::Emf;
  int Dpi = 96;
};

struct TFigureOutcome {
  std::vector<std::string> Files;  // written, in sample order
  std::string Error;               // the first figure that failed; the later ones were not drawn
  // Whether the files were put in place; CommitError says why not (also
  // after a failed figure, when the whole set stays out).
  bool Committed = false;
  std::string CommitError;
};

class TAutoFigures : public QObject {
  Q_OBJECT

 public:
  TAutoFigures();
  // Stops drawing, waits for the worker and drops the files of an unfinished
  // job (earlier files of their names stay); done is not called.
  ~TAutoFigures() override;
  TAutoFigures(const TAutoFigures&) = delete;
  TAutoFigures& operator=(const TAutoFigures&) = delete;

  // Starts a job. setUp makes the figures' chart look like the page's (the
  // plot settings, colours, size). results: a set where other files of the same run wait, to
  // be put in place together with the figures once all are written; without
  // one the figures take their names together at the end. done runs on this
  // object's thread once the files are in place or have failed. An unfinished
  // earlier job is finished first when it carries a set of its own, and
  // dropped otherwise (the new job writes the same figures afresh).
  void Start(TFigurePlan plan, const std::function<void(TMixtureChart&)>& setUp,
             std::unique_ptr<TCommitSet> results, std::function<void(const TFigureOutcome&)> done);
  // Draws what is left at once, waits for the disk and calls done.
  void Finish();
  bool Busy() const { return Current != nullptr; }

 private:
  struct TJob;
  void DrawNext(const std::shared_ptr<TJob>& job);
  void DrawLater(const std::shared_ptr<TJob>& job);
  // Draws the job's next result on the chart; DrawOne pictures it (drawing it first when needed).
  void ShowNextOnChart(const std::shared_ptr<TJob>& job);
  void DrawOne(const std::shared_ptr<TJob>& job);
  void QueueEnd(const std::shared_ptr<TJob>& job);
  void Deliver(const std::shared_ptr<TJob>& job);
  void Drop(std::shared_ptr<TJob> job);  // a copy: it may be Current, which it resets

  std::unique_ptr<TMixtureChart> FigureChart;
  std::shared_ptr<TJob> Current;
  // Declared last: the worker ends before the queue and the chart go.
  TBlockingQueue<TProc> Disk;
  std::unique_ptr<TConsumerThread> Writer;
};

}  // namespace quillon
