#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <latch>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CellGridTesting.h"
#include "core/DateTimeText.h"
#include "run/AnalysisSteps.h"
#include "run/RunDriver.h"

using namespace quillon;

namespace {

const std::string CompletedLine = "   Analysis of was completed. Total time: 1m 5s ";
const std::string InterruptedLine = "   Analysis of was interrupetd after 1m 5s ";
const std::string FitFailedLine = "   Error: Model fitting failed for the provided data";

// A table of 120 rows on the linear scale: a name column and two sample
// columns drawn from two well separated groups.
void LoadTable(TAnalysis& analysis) {
  TGridTable& table = analysis.ImportedTable;
  table = TGridTable{};
  table.Headers = {"Name", "A", "B"};
  table.Cols = 3;
  std::mt19937 rng(12345);
  std::normal_distribution<double> low(4.0, 0.5), high(9.0, 0.7);
  for (int r = 0; r < 120; ++r) {
    std::vector<std::string> row{"g" + std::to_string(r)};
    for (int c = 0; c < 2; ++c) {
      char cell[32];
      std::snprintf(cell, sizeof cell, "%.4f", std::exp2(r < 70 ? low(rng) : high(rng)));
      row.push_back(cell);
    }
    table.Data.AppendRow(row);
  }
  table.Rows = 120;
  analysis.Import.DataColumns = {false, true, true};
}

TFitSettings SmallSettings(TFilterType type) {
  TFitSettings settings;
  settings.FilterType = type;
  settings.Scale = TScale::Linear;
  settings.InitialConditions = 2;
  settings.KMin = 2;
  settings.KMax = 3;
  settings.MaxIterations = 500;
  settings.Seed = 7;
  return settings;
}

// Plays the desktop program's main thread: one marshalled call at a time.
class TTestObserver : public TRunObserver {
 public:
  void RunOnMainThread(const std::function<void()>& fn) override {
    std::lock_guard<std::mutex> guard(MainThread);
    fn();
  }
  void Progress(float percent, const std::string& activity) override {
    Percents.push_back(percent);
    Activities.push_back(activity);
    if (OnProgress) OnProgress(activity);
  }
  void Finished(const TRunOutcome& outcome) override {
    {
      std::lock_guard<std::mutex> guard(Lock);
      ++FinishedCount;
      LastStatus = outcome.Status;
    }
    FinishedChanged.notify_all();
  }
  void AwaitFinished() {
    std::unique_lock<std::mutex> lock(Lock);
    FinishedChanged.wait(lock, [&] { return FinishedCount > 0; });
  }
  int Finishes() {
    std::lock_guard<std::mutex> guard(Lock);
    return FinishedCount;
  }

  std::function<void(const std::string&)> OnProgress;
  std::vector<float> Percents;
  std::vector<std::string> Activities;

 private:
  std::mutex MainThread, Lock;
  std::condition_variable FinishedChanged;
  int FinishedCount = 0;
  TRunStatus LastStatus = TRunStatus::NotStarted;
};

// The analysis with a clock that reads T0 at the start and 65 s later ever after.
struct TBench {
  TRecordingLog Log;
  TAnalysis Analysis{Log};
  TTimePoint Start = std::chrono::system_clock::from_time_t(1'800'000'000);
  std::atomic<int> ClockReads{0};

  TBench() {
    Analysis.Clock = [this] { return ClockReads++ == 0 ? Start : Start + std::chrono::seconds(65); };
    LoadTable(Analysis);
  }
  std::vector<std::string> StartLines(TFilterType type) const {
    return {"[2] Model fitting", std::string("   Method: ") + FilterTypeText(type), "   Random seed: 7",
            "   Analysis start: " + DateTimeText(Start)};
  }
};

// Counts the fits and hands them to FitMixtureEM, after an optional hook.
struct TCountingFit {
  std::atomic<int> Calls{0};
  std::function<void(int call, const std::atomic<bool>& abort)> BeforeFit;

  TFitProcedure Procedure() {
    return [this](const TFitDataSet& data, const TSingleFitResults& task, TRandomEngine& rng,
                  const std::atomic<bool>& abort) {
      const int call = ++Calls;
      if (BeforeFit) BeforeFit(call, abort);
      return FitMixtureEM(data, task, rng, abort);
    };
  }
};

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(AnalysisRun, CompletesWithEveryTaskFittedOnce) {
  for (const int workers : {0, 1, 3}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    TBench bench;
    TTestObserver observer;
    TCountingFit fit;
    const TFitSettings settings = SmallSettings(TFilterType::IndividualSample);
    TAnalysisRun run(bench.Analysis, settings, TNoiseChoice{}, workers, observer, fit.Procedure());

    ASSERT_TRUE(run.Start());
    const TRunOutcome outcome = run.Wait();

    EXPECT_EQ(outcome.Status, TRunStatus::Completed);
    EXPECT_EQ(observer.Finishes(), 1);
    // Two samples, two starts, two component counts.
    EXPECT_EQ(fit.Calls, 8);
    const TAnalysis& a = bench.Analysis;
    ASSERT_EQ(a.FitQueue.size(), 8u);
    for (const TSingleFitResults& task : a.FitQueue) EXPECT_TRUE(task.IsStart && task.IsDone);
    EXPECT_EQ(a.DecompositionsTable.Rows, 8);
    EXPECT_EQ(a.FitResults.size(), 2u);
    EXPECT_EQ(a.Settings.KMax, 3);

    const std::vector<std::string> lines = bench.Log.Messages();
    std::vector<std::string> expected = bench.StartLines(settings.FilterType);
    expected.push_back(CompletedLine);
    ASSERT_GT(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected);
    EXPECT_FALSE(Contains(lines, InterruptedLine));

    ASSERT_FALSE(observer.Percents.empty());
    EXPECT_EQ(observer.Activities.front(), "Preparing data...");
    EXPECT_EQ(observer.Activities.back(), "Fitting models...");
    EXPECT_TRUE(std::is_sorted(observer.Percents.begin(), observer.Percents.end()));
    EXPECT_EQ(observer.Percents.back(), 100.0f);
  }
}

TEST(AnalysisRun, StopsWithoutResultsWhenCancelledOrAFitFails) {
  struct TCase {
    const char* Name;
    bool CancelWhilePreparing;
    int CancelAtFit;  // 0: never
    int FailAtFit;    // 0: never
    bool BadSettings;
    int ExpectedFits;
    TRunStatus Status;
    std::vector<std::string> Tail;
  };
  const TCase cases[] = {
      {"cancel while preparing", true, 0, 0, false, 0, TRunStatus::Interrupted, {InterruptedLine}},
      {"cancel at the third fit", false, 3, 0, false, 3, TRunStatus::Interrupted, {InterruptedLine}},
      {"second fit fails",
       false,
       0,
       2,
       false,
       2,
       TRunStatus::Failed,
       {FitFailedLine, "   Reason: no values", InterruptedLine}},
      {"settings out of range",
       false,
       0,
       0,
       true,
       0,
       TRunStatus::Failed,
       {FitFailedLine, "   Reason: BuildFitQueue: fitting settings out of range", InterruptedLine}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBench bench;
    // Results of an earlier run, which every start discards.
    bench.Analysis.FitResults.resize(1);
    bench.Analysis.NoiseLevelTable.Rows = 1;
    TTestObserver observer;
    TCountingFit fit;
    TFitSettings settings = SmallSettings(TFilterType::Signal);
    if (c.BadSettings) settings.KMin = settings.KMax + 1;
    std::optional<TAnalysisRun> run;
    run.emplace(bench.Analysis, settings, TNoiseChoice{}, 1, observer, fit.Procedure());
    if (c.CancelWhilePreparing)
      observer.OnProgress = [&](const std::string& activity) {
        if (activity == "Preparing data...") run->Cancel();
      };
    fit.BeforeFit = [&](int call, const std::atomic<bool>&) {
      if (call == c.CancelAtFit) run->Cancel();
      if (call == c.FailAtFit) throw TFitFailure("no values");
    };

    ASSERT_TRUE(run->Start());
    EXPECT_EQ(run->Wait().Status, c.Status);

    EXPECT_EQ(fit.Calls, c.ExpectedFits);
    EXPECT_EQ(observer.Finishes(), 1);
    const TAnalysis& a = bench.Analysis;
    EXPECT_TRUE(a.FitResults.empty());
    EXPECT_TRUE(a.FitQueue.empty());
    EXPECT_EQ(a.DecompositionsTable.Rows, 0);
    EXPECT_EQ(a.NoiseLevelTable.Rows, 0);
    EXPECT_TRUE(std::isnan(a.SelectedNoiseLevel));

    std::vector<std::string> expected = bench.StartLines(settings.FilterType);
    expected.insert(expected.end(), c.Tail.begin(), c.Tail.end());
    EXPECT_EQ(bench.Log.Messages(), expected);
  }
}

TEST(AnalysisRun, LogsOneErrorLinePerFailedFitBeforeTheInterruption) {
  TBench bench;
  TTestObserver observer;
  TCountingFit fit;
  fit.BeforeFit = [](int, const std::atomic<bool>&) { throw TFitFailure("no values"); };
  TAnalysisRun run(bench.Analysis, SmallSettings(TFilterType::IndividualSample), TNoiseChoice{}, 2, observer,
                   fit.Procedure());
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(run.Wait().Status, TRunStatus::Failed);

  // Both workers may have failed before the stop flag was seen; each failure
  // logs its reason under its error line.
  const std::vector<std::string> lines = bench.Log.Messages();
  ASSERT_GE(fit.Calls, 1);
  ASSERT_EQ(lines.size(), 4u + 2u * fit.Calls + 1u);
  for (int i = 0; i < fit.Calls; ++i) {
    EXPECT_EQ(lines[4 + 2 * i], FitFailedLine);
    EXPECT_EQ(lines[5 + 2 * i], "   Reason: no values");
  }
  EXPECT_EQ(lines.back(), InterruptedLine);
}

TEST(AnalysisRun, DoesNotStartWhenAChosenColumnNoLongerParses) {
  TBench bench;
  bench.Analysis.ImportedTable.Data.SetCell(5, 2, "abc");
  bench.Analysis.FitResults.resize(1);
  TTestObserver observer;
  TCountingFit fit;
  TAnalysisRun run(bench.Analysis, SmallSettings(TFilterType::Signal), TNoiseChoice{}, 1, observer,
                   fit.Procedure());

  EXPECT_FALSE(run.Start());
  EXPECT_EQ(run.Wait().Status, TRunStatus::NotStarted);
  EXPECT_EQ(bench.Log.Messages(),
            (std::vector<std::string>{"   Error: Invalid data format",
                                      "   Row 6, column \"B\": \"abc\" is not a number"}));
  EXPECT_TRUE(bench.Analysis.FitResults.empty());
  EXPECT_EQ(observer.Finishes(), 0);
  EXPECT_EQ(fit.Calls, 0);
  EXPECT_THROW(run.Start(), std::logic_error);
}

TEST(AnalysisRun, DestroyingARunningRunStopsIt) {
  TBench bench;
  TTestObserver observer;
  TCountingFit fit;
  std::latch fitting(1);
  fit.BeforeFit = [&](int call, const std::atomic<bool>& abort) {
    if (call == 1) fitting.count_down();
    while (!abort) std::this_thread::yield();
  };
  {
    TAnalysisRun run(bench.Analysis, SmallSettings(TFilterType::Signal), TNoiseChoice{}, 1, observer,
                     fit.Procedure());
    ASSERT_TRUE(run.Start());
    fitting.wait();
  }
  EXPECT_EQ(observer.Finishes(), 1);
  EXPECT_EQ(fit.Calls, 1);
  EXPECT_EQ(bench.Log.Messages().back(), InterruptedLine);
}

// A stopped run whose worker is still inside a fit when the next run starts
// must not write into the new run's results.
TEST(AnalysisRun, LateTaskOfAStoppedRunLeavesTheNextRunAlone) {
  TBench bench;
  TTestObserver firstObserver;
  TCountingFit lateFit;
  std::latch fitting(1), release(1);
  lateFit.BeforeFit = [&](int call, const std::atomic<bool>&) {
    if (call != 1) return;
    fitting.count_down();
    release.wait();
  };
  // A fit that was just finishing reports itself done whatever the stop flag says.
  TFitProcedure lateProcedure = [&, inner = lateFit.Procedure()](
                                    const TFitDataSet& data, const TSingleFitResults& task,
                                    TRandomEngine& rng, const std::atomic<bool>& abort) {
    TFitOutcome outcome = inner(data, task, rng, abort);
    outcome.Done = true;
    return outcome;
  };
  const TFitSettings settings = SmallSettings(TFilterType::Signal);
  TAnalysisRun first(bench.Analysis, settings, TNoiseChoice{}, 1, firstObserver, lateProcedure);
  ASSERT_TRUE(first.Start());
  fitting.wait();
  first.Cancel();
  firstObserver.AwaitFinished();

  TTestObserver secondObserver;
  TAnalysisRun second(bench.Analysis, settings, TNoiseChoice{}, 2, secondObserver);
  ASSERT_TRUE(second.Start());
  ASSERT_EQ(second.Wait().Status, TRunStatus::Completed);
  const TGridTable decompositions = bench.Analysis.DecompositionsTable;
  const std::size_t fitResults = bench.Analysis.FitResults.size();

  release.count_down();
  EXPECT_EQ(first.Wait().Status, TRunStatus::Interrupted);
  EXPECT_EQ(bench.Analysis.DecompositionsTable.Data, decompositions.Data);
  EXPECT_EQ(bench.Analysis.DecompositionsTable.Rows, 4);
  EXPECT_EQ(bench.Analysis.FitResults.size(), fitResults);
}

namespace {

// What a completed run leaves behind, in a form that compares exactly
// (decomposition rows in their fixed order, however the workers finished).
struct TRunResults {
  TValueGrid Nums;
  std::vector<std::vector<std::string>> Decompositions, NoiseLevels;
  std::vector<std::vector<float>> Models;  // per sample: K, noise, alpha, mi, sigma
  double Level = 0.0;
  bool operator==(const TRunResults& other) const {
    // A sample without a noise level carries NaN, which a plain == never
    // finds equal to itself.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    const auto sameModel = [&](const std::vector<float>& a, const std::vector<float>& b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
    };
    return same(Level, other.Level) && Nums == other.Nums && Decompositions == other.Decompositions &&
           NoiseLevels == other.NoiseLevels &&
           std::equal(Models.begin(), Models.end(), other.Models.begin(), other.Models.end(), sameModel);
  }
};

TRunResults ResultsOf(const TAnalysis& a) {
  TRunResults results;
  results.Nums = a.ImportedTable.Nums;
  results.Decompositions = quillon::test::RowsOf(a.DecompositionsTable.Data);
  results.NoiseLevels = quillon::test::RowsOf(a.NoiseLevelTable.Data);
  for (const TFitResult& r : a.FitResults) {
    std::vector<float> model{static_cast<float>(r.Kcomp), r.Noise};
    for (const TTab1d* v : {&r.alpha, &r.mi, &r.sigma}) model.insert(model.end(), v->begin(), v->end());
    results.Models.push_back(model);
  }
  results.Level = a.SelectedNoiseLevel;
  return results;
}

TRunResults RunToCompletion(TAnalysis& analysis, const TFitSettings& settings, int workers) {
  TTestObserver observer;
  TAnalysisRun run(analysis, settings, TNoiseChoice{}, workers, observer);
  EXPECT_TRUE(run.Start());
  EXPECT_EQ(run.Wait().Status, TRunStatus::Completed);
  return ResultsOf(analysis);
}

}  // namespace

// The signal summary on the linear scale rewrites the parsed values in place,
// so repeated runs on one table also show that no run works on the values a
// previous (completed or stopped) run transformed.
TEST(AnalysisRun, SeededRunsRepeatWhateverTheWorkerCountAndWhatRanBefore) {
  TBench bench;
  TFitSettings settings = SmallSettings(TFilterType::Signal);
  settings.InitialConditions = 3;
  settings.KMax = 4;

  const TRunResults oneWorker = RunToCompletion(bench.Analysis, settings, 1);
  ASSERT_EQ(oneWorker.Models.size(), 1u);
  EXPECT_FALSE(std::isnan(oneWorker.Level));
  // Decomposition rows by component count (then initial condition).
  std::vector<std::string> counts;
  for (const auto& row : oneWorker.Decompositions) counts.push_back(row.at(1));
  EXPECT_EQ(counts.size(), 9u);
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_EQ(RunToCompletion(bench.Analysis, settings, 2), oneWorker);

  {
    TTestObserver observer;
    TCountingFit fit;
    std::optional<TAnalysisRun> stopped;
    fit.BeforeFit = [&](int call, const std::atomic<bool>&) {
      if (call == 2) stopped->Cancel();
    };
    stopped.emplace(bench.Analysis, settings, TNoiseChoice{}, 1, observer, fit.Procedure());
    ASSERT_TRUE(stopped->Start());
    ASSERT_EQ(stopped->Wait().Status, TRunStatus::Interrupted);
  }
  EXPECT_EQ(RunToCompletion(bench.Analysis, settings, 2), oneWorker);
}

// The desktop program's start: the parse runs on the driver, and a refusal
// ends the run through the completion, with the lines Start logs.
TEST(AnalysisRun, StartedInTheBackgroundItParsesOnTheDriverAndRefusesThroughTheCompletion) {
  {
    TBench bench;
    bench.Analysis.ImportedTable.Data.SetCell(5, 2, "abc");
    TTestObserver observer;
    TCountingFit fit;
    TAnalysisRun run(bench.Analysis, SmallSettings(TFilterType::Signal), TNoiseChoice{}, 1, observer,
                     fit.Procedure());
    run.StartInBackground();
    EXPECT_EQ(run.Wait().Status, TRunStatus::NotStarted);
    EXPECT_EQ(observer.Finishes(), 1);
    EXPECT_EQ(run.Preparation().Problem, "Row 6, column \"B\": \"abc\" is not a number");
    EXPECT_EQ(bench.Log.Messages(),
              (std::vector<std::string>{"   Error: Invalid data format",
                                        "   Row 6, column \"B\": \"abc\" is not a number"}));
    EXPECT_EQ(fit.Calls, 0);
  }
  for (const TFilterType type : {TFilterType::Signal, TFilterType::IndividualSample}) {
    SCOPED_TRACE(FilterTypeText(type));
    TBench inPlace, inBackground;
    const TRunResults expected = RunToCompletion(inPlace.Analysis, SmallSettings(type), 2);
    TTestObserver observer;
    TAnalysisRun run(inBackground.Analysis, SmallSettings(type), TNoiseChoice{}, 2, observer);
    run.StartInBackground();
    EXPECT_EQ(run.Wait().Status, TRunStatus::Completed);
    EXPECT_EQ(ResultsOf(inBackground.Analysis), expected);
    EXPECT_EQ(inBackground.Analysis.ImportedTable.HeadersNum, (std::vector<std::string>{"A", "B"}));
    const std::vector<std::string> lines = inBackground.Log.Messages();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), inBackground.StartLines(type));
    EXPECT_EQ(lines[4], CompletedLine);
  }
}

// A run whose own filtration needs no values keeps none; the t-test chosen
// after it (as the window allows) gets them back from the cells, on the
// scale that run rewrote them to, and filters as a run that kept them.
TEST(AnalysisRun, TheTTestChosenAfterARunThatKeptNoValuesFiltersAsIfItHad) {
  TFiltrationSettings tTest;
  tTest.TTest = true;
  const TFitSettings settings = SmallSettings(TFilterType::Signal);  // linear: the values go to log2
  TBench kept;
  {
    TTestObserver observer;
    TAnalysisRun run(kept.Analysis, settings, TNoiseChoice{}, 1, observer);
    run.SetFiltration(tTest);
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.Wait().Status, TRunStatus::Completed);
  }
  TBench dropped;
  const TRunResults results = RunToCompletion(dropped.Analysis, settings, 1);
  ASSERT_TRUE(results.Nums.empty());
  ASSERT_EQ(ResultsOf(kept.Analysis).Models, results.Models);

  for (TBench* bench : {&kept, &dropped}) {
    TAnalysis& a = bench->Analysis;
    const TFiltrationOutcome outcome =
        FilterRows(a, a.SelectedNoiseLevel, TFiltrationMethod::RemoveLow, tTest);
    EXPECT_TRUE(outcome.Done);
    EXPECT_GT(outcome.Filtered, 0);
  }
  EXPECT_EQ(dropped.Analysis.ImportedTable.Nums, kept.Analysis.ImportedTable.Nums);
  EXPECT_EQ(quillon::test::RowsOf(dropped.Analysis.FilteredTable.Data),
            quillon::test::RowsOf(kept.Analysis.FilteredTable.Data));

  // A cell edited into no number since: no values, and the filtration says why.
  TAnalysis& a = dropped.Analysis;
  a.ImportedTable.Nums.clear();
  a.ImportedTable.Data.SetCell(5, 1, "high");
  const TFiltrationOutcome refused = FilterRows(a, a.SelectedNoiseLevel, TFiltrationMethod::RemoveLow, tTest);
  EXPECT_FALSE(refused.Done);
  EXPECT_TRUE(Contains(refused.LogLines, "   Error: The table values do not match the fitted data"));
}

// A run given no seed draws one, logs it and keeps it in the analysis; that
// seed given back repeats the run.
TEST(AnalysisRun, AnUnseededRunDrawsItsSeedAndThatSeedRepeatsIt) {
  TBench bench;
  TFitSettings settings = SmallSettings(TFilterType::Signal);
  settings.Seed.reset();
  const TRunResults drawn = RunToCompletion(bench.Analysis, settings, 2);
  ASSERT_TRUE(bench.Analysis.Settings.Seed.has_value());
  const std::uint64_t seed = *bench.Analysis.Settings.Seed;
  SCOPED_TRACE("drawn seed " + std::to_string(seed));
  const std::vector<std::string> lines = bench.Log.Messages();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "   Random seed: " + std::to_string(seed)), lines.end());
  settings.Seed = seed;
  EXPECT_EQ(RunToCompletion(bench.Analysis, settings, 1), drawn);
}

// Cancels that land anywhere (while preparing, among the fits, during the
// assembly or after the end) on two workers, then two runs back to back: each
// cancelled run leaves nothing, and the runs after them repeat the first.
// Under ThreadSanitizer (make tsan) this is the run driver's race test.
TEST(AnalysisRun, CancelsAtRandomMomentsThenRunsBackToBackRepeatTheFirstRun) {
  TBench bench;
  const TFitSettings settings = SmallSettings(TFilterType::IndividualSample);
  const TRunResults first = RunToCompletion(bench.Analysis, settings, 2);
  ASSERT_EQ(first.Models.size(), 2u);

  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
  for (int i = 0; i < 25; ++i) {
    SCOPED_TRACE(i);
    TTestObserver observer;
    TAnalysisRun run(bench.Analysis, settings, TNoiseChoice{}, 2, observer);
    ASSERT_TRUE(run.Start());
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(rng)));
    run.Cancel();
    const TRunStatus status = run.Wait().Status;
    if (status == TRunStatus::Interrupted) {
      EXPECT_TRUE(bench.Analysis.FitResults.empty());
      EXPECT_EQ(bench.Analysis.DecompositionsTable.Rows, 0);
    } else {
      EXPECT_EQ(status, TRunStatus::Completed);
      EXPECT_EQ(ResultsOf(bench.Analysis), first);
    }
    EXPECT_EQ(observer.Finishes(), 1);
  }
  EXPECT_EQ(RunToCompletion(bench.Analysis, settings, 2), first);
  EXPECT_EQ(RunToCompletion(bench.Analysis, settings, 2), first);
}
