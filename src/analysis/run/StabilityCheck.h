#pragma once
// How stable the noise level is: the last completed run's fitting, model
// choice and level selection repeated with many seeds, every repeat's tasks
// on one queue of worker threads, and each automatic method's levels and
// kept rows summed up over the seeds.
//
//   TStabilityCheck check(analysis, 20, choice.Filtration, filtration, workers, observer);
//   if (check.Start()) report = check.Wait().Report;
//
// Repeat 0 uses the run's seed itself (so it gives the run's own levels), the
// others seeds derived from it (StabilitySeed); every task and clustering is
// seeded from its repeat's seed, so the same seed and count give the same
// report byte for byte whatever the number of workers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "noise/LevelStability.h"
#include "run/RunDriver.h"

namespace quillon {

struct TStabilityOutcome {
  // Completed, Interrupted (cancelled), Failed (a fit failed) or NotStarted.
  TRunStatus Status = TRunStatus::NotStarted;
  TStabilityReport Report;  // filled when Completed
};

class TStabilityCheck {
 public:
  // seeds repeats (at least 1) of analysis's last completed run: its fitting
  // settings, fit data and table are copied at Start, so the analysis may
  // change afterwards. Rows are judged by filtrationMethod with filtration
  // (its q-value bootstrap seeded from the run's seed when it has none).
  // observer: RunOnMainThread and Progress ("Checking stability...") as for a
  // run; its Finished is not called (runs report TRunOutcome), finished is,
  // once, inside RunOnMainThread, after the check's log lines.
  TStabilityCheck(const TAnalysis& analysis, int seeds, TFiltrationMethod filtrationMethod,
                  TFiltrationSettings filtration, int workerCount, TRunObserver& observer,
                  std::function<void(const TStabilityOutcome&)> finished = {},
                  TFitProcedure fit = FitMixtureEM);
  // Cancels a check still going, waits for its completion and joins its
  // threads (the desktop program destroys it after finished, as a run).
  ~TStabilityCheck();
  TStabilityCheck(const TStabilityCheck&) = delete;
  TStabilityCheck& operator=(const TStabilityCheck&) = delete;

  // Starts on the calling (main) thread, once. False, starting nothing, when
  // the analysis holds no completed run to repeat.
  bool Start();
  // Sets the stop flag; any thread.
  void Cancel();
  // Blocks until the completion has run and joins the threads (NotStarted
  // when Start was not called or returned false). For callers whose
  // RunOnMainThread runs the function itself.
  TStabilityOutcome Wait();

 private:
  struct TState;
  std::unique_ptr<TState> State;
};

// The table of --stability-table: the annotation column of the imported table
// (when one is chosen) and, per method of the report, how many seeds keep
// each row ("K-means seeds", "Top-3 seeds", "First seeds"), every row of the
// table in its order. Without judged rows the counts are "NA".
TGridTable StabilityTable(const TStabilityReport& report, const TGridTable& imported,
                          const TImportChoices& import);

}  // namespace quillon
