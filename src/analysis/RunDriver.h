#pragma once
// One analysis run: fitting every task of the current analysis in parallel,
// then model selection and noise level selection. Each run owns its task
// list, counters, stop flag, queue and threads, so a late task of a stopped
// run can never touch a later run.
#include <functional>
#include <memory>
#include <string>

#include "Analysis.h"
#include "ModelSelection.h"
#include "NoiseLevel.h"

namespace quillon {

enum class TRunStatus { Completed, Interrupted, Failed, NotStarted };

struct TRunOutcome {
  TRunStatus Status = TRunStatus::NotStarted;
  TAssembly Assembly;     // filled when Completed
  TNoiseSelection Noise;  // filled when Completed
};

// Receives a run's reports. Progress and completion come from the run's
// driver thread; the desktop program marshals them to its main thread.
class TRunObserver {
 public:
  virtual ~TRunObserver() = default;
  // Runs fn where the analysis may be touched (the desktop program's main
  // thread) and returns once it has run. Log lines of the workers, every
  // progress update and the completion go through here.
  virtual void RunOnMainThread(const std::function<void()>& fn) { fn(); }
  // percent of tasks done (0 .. 100) and the activity text ("Fitting models...").
  virtual void Progress(float percent, const std::string& activity) {
    (void)percent;
    (void)activity;
  }
  // Called once per run, inside RunOnMainThread, after the completion steps.
  virtual void Finished(const TRunOutcome& outcome) { (void)outcome; }
};

class TAnalysisRun {
 public:
  // settings and choice are the snapshot of the pages when the run starts;
  // workerCount 0 counts as 1.
  TAnalysisRun(TAnalysis& analysis, TFitSettings settings, TNoiseChoice choice, int workerCount,
               TRunObserver& observer);
  ~TAnalysisRun();  // stops the run if it is still going and joins its threads
  TAnalysisRun(const TAnalysisRun&) = delete;
  TAnalysisRun& operator=(const TAnalysisRun&) = delete;

  // Starts the run on the calling (main) thread. Returns false, and starts
  // nothing, when the chosen columns cannot be parsed.
  bool Start();
  // Sets the stop flag and nothing else; any thread.
  void Cancel();
  // Blocks until the completion has run (command line and tests).
  TRunOutcome Wait();

 private:
  struct TState;
  std::unique_ptr<TState> State;
};

}  // namespace quillon
