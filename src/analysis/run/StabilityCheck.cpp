/*
 * Repeats a completed run's fitting and noise level selection once per seed and counts how the
 * levels and kept rows vary. Start copies the analysis on the main thread, cuts the work into
 * repeats of equally many fits and starts a driver, which adds workers and then only polls.
 * Workers claim fits through a shared index, and the one finishing a repeat's last fit also
 * selects its levels and judges the rows. The poll reports progress on the main thread and, once
 * the repeats are done or the abort flag is set, writes the log, builds the report and opens the
 * latch that Wait and the destructor block on.
 */
#include "run/StabilityCheck.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "core/DateTimeText.h"
#include "core/Random.h"
#include "fitting/FitData.h"
#include "fitting/ModelSelection.h"
#include "noise/Filtration.h"
#include "run/RunThreads.h"

namespace quillon {

namespace {

const char* const CheckingText = "Checking stability...";
const char* const FitFailedLine = "   Error: Model fitting failed for the provided data";

}  // namespace

struct TStabilityCheck::TState {
  // One repeat of the run with its own seed. Its task list is freed once its
  // levels are chosen; Left counts its fits still to finish.
  struct TRepeat {
    std::uint64_t Seed = 0;
    TFitQueue Queue;
    // Atomic because fits of one repeat finish on different workers; the one that takes it from 1
    // to 0 sums the repeat up.
    std::atomic<int> Left{0};
    std::vector<TNoiseMethod> Methods;
    std::vector<double> Levels;           // per method
    // Methods, Levels and Kept run parallel: entry m of each belongs to the same method.
    std::vector<std::vector<bool>> Kept;  // per method, per row
  };

  TState(const TAnalysis& analysis, int seeds, TFiltrationMethod method, TFiltrationSettings filtration,
         int workerCount, TRunObserver& observer, std::function<void(const TStabilityOutcome&)> finished,
         TFitProcedure fit)
      : Analysis(analysis),
        Seeds(seeds),
        Method(method),
        Filtration(std::move(filtration)),
        WorkerCount(std::max(workerCount, 1)),
        Observer(observer),
        FinishedFn(std::move(finished)),
        Fit(std::move(fit)) {}

  // Held by reference, so it must outlive the check: its log and clock are still used at
  // completion.
  const TAnalysis& Analysis;
  const int Seeds;
  const TFiltrationMethod Method;
  TFiltrationSettings Filtration;
  const int WorkerCount;
  TRunObserver& Observer;
  const std::function<void(const TStabilityOutcome&)> FinishedFn;
  const TFitProcedure Fit;

  // Copied by Start on the main thread before any thread of the check exists;
  // only read afterwards.
  bool Started = false;
  TTimePoint CheckStart;
  TFitSettings Settings;
  std::uint64_t BaseSeed = 0;
  int Samples = 0;
  char DecimalSeparator = '.';
  TFitDataSet FitData;
  TGridTable Table;  // cells shared with the analysis, values copied
  TImportChoices Import;
  TTab1d RowSummary;
  // With 30 fits per repeat and 20 seeds, TaskCount is 600.
  std::size_t TasksPerRepeat = 0;
  std::size_t TaskCount = 0;
  // An array and not a vector, because the atomic in TRepeat makes it neither copyable nor
  // movable.
  std::unique_ptr<TRepeat[]> Repeats;

  std::atomic<int> TasksDone{0};
  std::atomic<int> RepeatsDone{0};
  std::atomic<bool> AbortFlag{false};
  // Tells a failed fit from a cancelled check, since both set AbortFlag.
  std::atomic<bool> Failed{false};
  std::atomic<int> UnloggedFailures{0};

  std::mutex ClaimLock;
  std::size_t NextTask = 0;  // repeat by repeat, each in list order

  std::atomic<bool> CompletionRan{false};
  // Declared last, so it is destroyed first, while the fields its threads use still exist.
  TRunThreads<TStabilityOutcome> Threads;

  // AbortFlag is set last, so that a completion triggered by this failure already finds Failed and
  // the count in place. The log line itself is left to Summarise on the main thread.
  void RecordFailure() {
    Failed = true;
    ++UnloggedFailures;
    AbortFlag = true;
  }

  void Drive();
  void FitNextTask();
  void SelectLevels(TRepeat& repeat);
  void ProgressUpdate();
  void Complete();
  TStabilityOutcome Summarise();
};

// Runs on the driver thread as its first procedure. There are never more workers than fits: 8
// allowed workers and 5 fits give 5 threads. The fits are queued before polling starts, so the end
// items that Poll adds afterwards stand behind them.
void TStabilityCheck::TState::Drive() {
  const int workers =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(WorkerCount), TaskCount));
  Threads.AddWorkers(workers);
  for (std::size_t i = 0; i < TaskCount; ++i) Threads.Enqueue([this] { FitNextTask(); });
  Threads.Poll([this](const std::function<void()>& fn) { Observer.RunOnMainThread(fn); },
               [this] { ProgressUpdate(); }, CompletionRan, AbortFlag);
}

// One fit of one repeat, on a worker; the fit that finishes a repeat also
// chooses its levels, so repeats are summed up while others still fit.
void TStabilityCheck::TState::FitNextTask() {
  std::size_t index = 0;
  bool claimed = false;
  // After an abort the queued procedures still run, but claim nothing, so the queue drains quickly
  // to the end items.
  if (!AbortFlag) {
    std::lock_guard<std::mutex> guard(ClaimLock);
    if (NextTask < TaskCount) {
      index = NextTask++;
      claimed = true;
    }
  }
  if (claimed) {
    // With 30 fits per repeat, index 65 is fit 5 of repeat 2, both counted from 0.
    TRepeat& repeat = Repeats[index / TasksPerRepeat];
    const std::size_t task = index % TasksPerRepeat;
    try {
      // As a run seeds its tasks, with the repeat's seed for the run's.
      TRandomEngine rng(DeriveSeed(repeat.Seed, task));
      repeat.Queue[task].IsStart = true;
      RecordFitOutcome(repeat.Queue[task], Fit(FitData, repeat.Queue[task], rng, AbortFlag));
      // fetch_sub returns the count before the subtraction, so exactly one fit of the repeat sees
      // 1, after the others have stored their results.
      if (repeat.Left.fetch_sub(1) == 1 && !AbortFlag) SelectLevels(repeat);
    } catch (...) {
      RecordFailure();
      ++TasksDone;
      throw;  // ends this worker only
    }
  }
  ++TasksDone;
}

void TStabilityCheck::TState::SelectLevels(TRepeat& repeat) {
  TAssembly assembly =
      AssembleFitResults(FitData, repeat.Queue, Settings, Samples, DecimalSeparator, AbortFlag);
  repeat.Queue = TFitQueue{};
  if (!assembly.Complete) return;
  // Every automatic method's level comes side by side whatever is asked; a
  // K-means pick draws from the repeat's seed, as the run's from its own.
  TNoiseChoice choice;
  choice.Filtration = Method;
  const TNoiseSelection selection = SelectNoiseLevel(assembly.FitResults, Settings.FilterType, choice,
                                                     AbortFlag, repeat.Seed, DecimalSeparator);
  if (!selection.Ran) return;
  // Without side-by-side levels the selected one stands alone, so the repeat still has a method
  // and a level to report.
  if (selection.Levels.empty()) {
    repeat.Methods.push_back(selection.Method);
    repeat.Levels.push_back(selection.Level);
  }
  for (const TMethodLevel& entry : selection.Levels) {
    repeat.Methods.push_back(entry.Method);
    repeat.Levels.push_back(entry.Level);
  }
  const TFiltrationInput input{Table,          Import,           RowSummary, Settings.FilterType,
                               Settings.Scale, DecimalSeparator, &AbortFlag};
  // An abort may cut this short, but Summarise then returns before it reads any kept rows.
  for (const double level : repeat.Levels) repeat.Kept.push_back(KeptRows(input, level, Method, Filtration));
  // Counted last: the main thread reads the repeats' results once this reaches Seeds, so they must
  // be complete by then.
  ++RepeatsDone;
}

// On the main thread, once per poll.
void TStabilityCheck::TState::ProgressUpdate() {
  if (CompletionRan) return;
  // Each repeat's level selection counts as one step beside the fits. With 600 fits and 20 seeds,
  // 300 fits and 10 finished repeats give 310 / 620, or 50 percent.
  const double steps = static_cast<double>(TaskCount) + Seeds;
  const float percent = static_cast<float>((TasksDone + RepeatsDone) / steps * 100.0);
  Observer.Progress(percent, CheckingText);
  if (RepeatsDone >= Seeds || AbortFlag) Complete();
}

void TStabilityCheck::TState::Complete() {
  // Set before anything can throw: an exception from FinishedFn then still ends the polling, and
  // no later update completes a second time.
  CompletionRan = true;
  TStabilityOutcome outcome;
  try {
    outcome = Summarise();
  } catch (...) {
    Analysis.Log.AddLogLine(FitFailedLine);
    // Drops a partly filled report, so that a failed check carries none.
    outcome = TStabilityOutcome{};
    outcome.Status = TRunStatus::Failed;
  }
  // Opens the latch when the scope ends, also when FinishedFn throws, so a waiting thread is never
  // left blocked. It moves the outcome only after FinishedFn has read it.
  struct TMarkDone {
    TState& State;
    TStabilityOutcome& Outcome;
    ~TMarkDone() { State.Threads.SetOutcome(std::move(Outcome)); }
  } markDone{*this, outcome};
  if (FinishedFn) FinishedFn(outcome);
}

TStabilityOutcome TStabilityCheck::TState::Summarise() {
  TStabilityOutcome outcome;
  TLogSink& log = Analysis.Log;
  for (int n = UnloggedFailures.exchange(0); n > 0; --n) log.AddLogLine(FitFailedLine);
  const std::string duration = DurationText(CheckStart, Analysis.Clock());
  // A cancel that arrives after the last repeat but before this test still gives an interrupted
  // check without a report.
  if (AbortFlag) {
    log.AddLogLine("   Stability check was interrupted after " + duration);
    outcome.Status = Failed ? TRunStatus::Failed : TRunStatus::Interrupted;
    return outcome;
  }
  log.AddLogLine("   Stability check was completed. Total time: " + duration);

  TStabilityReport& report = outcome.Report;
  report.Seeds = Seeds;
  report.BaseSeed = BaseSeed;
  report.Filtration = Method;
  report.Rows = std::max(Table.Rows, 0);
  const std::vector<TNoiseMethod>& methods = Repeats[0].Methods;
  for (std::size_t m = 0; m < methods.size(); ++m) {
    std::vector<double> levels;
    std::vector<std::vector<bool>> kept;
    for (int r = 0; r < Seeds; ++r) {
      TRepeat& repeat = Repeats[r];
      // Levels are compared by position, so the repeats must list equally many methods. The
      // exception is caught in Complete and turns the check into a failed one.
      if (repeat.Methods.size() != methods.size()) throw std::logic_error("repeats chose different methods");
      levels.push_back(repeat.Levels[m]);
      // Moves the rows out of the repeat, so the report can be built only once.
      kept.push_back(std::move(repeat.Kept[m]));
    }
    report.Methods.push_back(SummariseMethod(methods[m], std::move(levels), kept));
  }
  for (const std::string& note : StabilityNotes(report, DecimalSeparator)) log.AddLogLine(note);
  outcome.Status = TRunStatus::Completed;
  return outcome;
}

TStabilityCheck::TStabilityCheck(const TAnalysis& analysis, int seeds, TFiltrationMethod filtrationMethod,
                                 TFiltrationSettings filtration, int workerCount, TRunObserver& observer,
                                 std::function<void(const TStabilityOutcome&)> finished, TFitProcedure fit)
    : State(std::make_unique<TState>(analysis, seeds, filtrationMethod, std::move(filtration), workerCount,
                                     observer, std::move(finished), std::move(fit))) {}

// After Wait this returns at once, as the latch is open and the threads are joined.
TStabilityCheck::~TStabilityCheck() {
  Cancel();
  State->Threads.WaitAndJoin();
}

bool TStabilityCheck::Start() {
  TState& s = *State;
  if (s.Started) throw std::logic_error("a stability check starts only once");
  // Set before the tests below, so a Start that returned false cannot be tried again either.
  s.Started = true;
  const TAnalysis& a = s.Analysis;
  if (s.Seeds < 1 || a.FitResults.empty() || a.FitDataSet.empty()) return false;

  s.Settings = a.Settings;
  // A seed drawn here is written to the log below, so the check can be repeated with it.
  s.BaseSeed = a.Settings.Seed ? *a.Settings.Seed : RandomDeviceSeed();
  // Rows judged by q-values are judged alike at every seed of the check.
  if (!s.Filtration.Seed) s.Filtration.Seed = s.BaseSeed;
  s.Samples = FittedSampleCount(s.Settings.FilterType, a.ImportedTable);
  s.DecimalSeparator = a.DecimalSeparator;
  s.FitData = a.FitDataSet;
  s.Table = a.ImportedTable;
  s.Import = a.Import;
  s.RowSummary = a.RowSummary;
  TFitQueue pattern;
  s.TasksPerRepeat =
      static_cast<std::size_t>(BuildFitQueue(s.FitData, s.Table, s.Samples, s.Settings, pattern));
  // Also keeps FitNextTask from dividing by zero.
  if (s.TasksPerRepeat == 0) return false;
  s.TaskCount = s.TasksPerRepeat * static_cast<std::size_t>(s.Seeds);
  s.Repeats = std::make_unique<TState::TRepeat[]>(static_cast<std::size_t>(s.Seeds));
  for (int r = 0; r < s.Seeds; ++r) {
    TState::TRepeat& repeat = s.Repeats[r];
    repeat.Seed = StabilitySeed(s.BaseSeed, r);
    repeat.Queue = pattern;
    repeat.Left = static_cast<int>(s.TasksPerRepeat);
  }

  s.CheckStart = a.Clock();
  s.Observer.Progress(0.0f, CheckingText);
  a.Log.AddLogLine("[3] Noise level stability");
  a.Log.AddLogLine("   Seeds: " + std::to_string(s.Seeds) + ", derived from seed " +
                   std::to_string(s.BaseSeed) +
                   (a.Settings.Seed ? ", the run's" : ", drawn as the run had none"));
  // Comes last, since the threads read the fields above without a lock.
  s.Threads.StartDriver([&s] { s.Drive(); });
  return true;
}

// The completion follows at the driver's next poll. A cancel before Start is kept, and the check
// then ends as interrupted.
void TStabilityCheck::Cancel() { State->AbortFlag = true; }

TStabilityOutcome TStabilityCheck::Wait() { return State->Threads.WaitAndJoin(); }

TGridTable StabilityTable(const TStabilityReport& report, const TGridTable& imported,
                          const TImportChoices& import) {
  TGridTable table;
  // A column index outside the table or its headers counts as no annotation column.
  const int annotation = import.AnnotationColumn >= 0 && import.AnnotationColumn < imported.Cols &&
                                 static_cast<std::size_t>(import.AnnotationColumn) < imported.Headers.size()
                             ? import.AnnotationColumn
                             : -1;
  if (annotation >= 0) table.Headers.push_back(imported.Headers[static_cast<std::size_t>(annotation)]);
  for (const TMethodStability& method : report.Methods)
    table.Headers.push_back(std::string(MethodText(method.Method)) + " seeds");
  // The smaller of the declared and the stored row count, so no cell is read past the data.
  const std::size_t rows =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(imported.Rows, 0)), imported.Data.RowCount());
  table.Cols = static_cast<int>(table.Headers.size());
  table.Data.Assign(rows, table.Headers.size());
  std::vector<std::string> cells(table.Headers.size());
  std::vector<std::string_view> views(cells.size());
  for (std::size_t j = 0; j < rows; ++j) {
    std::size_t c = 0;
    if (annotation >= 0) cells[c++] = imported.Data.Cell(j, static_cast<std::size_t>(annotation));
    for (const TMethodStability& method : report.Methods)
      cells[c++] = j < method.KeptBy.size() ? std::to_string(method.KeptBy[j]) : "NA";
    // Renewed for every row, because assigning new text to a cell can move or resize what its view
    // points to.
    for (std::size_t k = 0; k < cells.size(); ++k) views[k] = cells[k];
    table.Data.SetRow(j, views);
  }
  table.Rows = static_cast<int>(rows);
  // Feature names leave as they came, also when they look like numbers.
  table.VerbatimColumns.assign(table.Headers.size(), false);
  if (annotation >= 0) table.VerbatimColumns[0] = true;
  return table;
}

}  // namespace quillon
