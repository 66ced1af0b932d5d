#pragma once
// One analysis run: fitting every task of the current analysis in parallel,
// then model selection and noise level selection. Each run owns its task
// list, counters, stop flag, queue and threads, so a late task of a stopped
// run can never touch a later run.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "fitting/FitData.h"
#include "fitting/MixtureEM.h"
#include "fitting/ModelSelection.h"
#include "noise/NoiseLevel.h"
#include "run/Analysis.h"
#include "run/AnalysisSteps.h"

namespace quillon {

// Interrupted: cancelled. Failed: a fit failed (or the run's own steps threw);
// both are logged as an interruption and leave no results.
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
  // thread) and returns once it has run. Only the run's driver thread calls
  // it, once per 30 ms poll, and never again after the completion: every
  // progress update, the log lines of failed fits and the completion go
  // through here, so the workers never wait on the main thread.
  virtual void RunOnMainThread(const std::function<void()>& fn) { fn(); }
  // percent of tasks done (0 .. 100) and the activity text: "Preparing
  // data..." once from Start (on its thread), then "Fitting models..." from
  // every poll.
  virtual void Progress(float percent, const std::string& activity) {
    (void)percent;
    (void)activity;
  }
  // Called once per started run, inside RunOnMainThread, after the
  // completion steps. Do not destroy the run from in here: its driver is
  // waiting for this call to return.
  virtual void Finished(const TRunOutcome& outcome) { (void)outcome; }
};

// How a worker fits one task; FitMixtureEM unless a test puts its own in.
using TFitProcedure = std::function<TFitOutcome(const TFitDataSet& fitData, const TSingleFitResults& task,
                                                TRandomEngine& rng, const std::atomic<bool>& abort)>;

// One run over analysis: Start parses the chosen columns again and logs the
// run's start; a driver thread builds the fit data and the task list and
// queues the tasks for workerCount workers and, once they are all done,
// chooses each sample's model (the assembly); the completion (on the main
// thread, through the observer) either logs the interruption and clears the
// results, or hands the run's records and the assembly to the analysis and
// selects the noise level. The run works on its own copies until the
// completion, so the analysis is touched only on the main thread.
class TAnalysisRun {
 public:
  // settings and choice are the snapshot of the pages when the run starts;
  // workerCount 0 (or below) counts as 1.
  TAnalysisRun(TAnalysis& analysis, TFitSettings settings, TNoiseChoice choice, int workerCount,
               TRunObserver& observer, TFitProcedure fit = FitMixtureEM);
  // Cancels the run if it is still going, waits for its completion and joins
  // its threads. A run that has not completed yet needs RunOnMainThread
  // serviced meanwhile, so the desktop program cancels it and destroys it
  // after Finished (not from inside Finished); joining then waits at most for
  // a stopped fit's current iteration.
  ~TAnalysisRun();
  TAnalysisRun(const TAnalysisRun&) = delete;
  TAnalysisRun& operator=(const TAnalysisRun&) = delete;

  // The filtration settings with which the completion counts the rows each
  // method's level keeps (the classic filtration unless set); before Start.
  void SetFiltration(const TFiltrationSettings& filtration);
  // Where automatic saving at the completion writes its tables (see
  // AssembleFitResults); before Start. The set outlives the run.
  void SetResultFiles(TCommitSet* results);
  // Starts the run on the calling (main) thread; once per run object.
  // Returns false, and starts nothing, when the chosen columns cannot be
  // parsed (PrepareNumericTable has logged why, and Preparation tells it).
  bool Start();
  // Starts the run as Start does, but parses the chosen columns on the
  // driver thread, so that the calling (main) thread never waits for a large
  // table. The run's start lines are logged from the first progress update;
  // a refusal logs why there and ends the run at once: Finished with status
  // NotStarted, and Preparation (readable from Finished on) tells why.
  void StartInBackground();
  // Starts the run on the values analysis.ImportedTable already holds (Nums,
  // HeadersNum and MissingRows, one NaN-free row per table row unless that
  // row is flagged missing), for a front end that hands the library a matrix
  // instead of cells. Returns false, starting nothing, when Nums is not as
  // wide as HeadersNum or has another row count than the table.
  bool StartOnValues();
  // What Start's parse of the chosen columns found; Ok false before Start.
  const TPrepareOutcome& Preparation() const;
  // Sets the stop flag and nothing else; any thread. It has no effect once
  // the completion has begun.
  void Cancel();
  // Blocks until the completion has run, joins the run's threads and returns
  // the outcome (NotStarted when Start was not called or returned false).
  // For callers whose RunOnMainThread runs the function itself (command
  // line, tests); the desktop program waits for Finished instead.
  TRunOutcome Wait();
  // Waits at most timeout for the completion; true once it has run (Wait
  // then returns at once). For a caller that polls for an interrupt between
  // waits.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  struct TState;
  static void ResetForRun(TState& s);
  static void Launch(TState& s);
  std::unique_ptr<TState> State;
};

}  // namespace quillon
