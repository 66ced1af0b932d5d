#include "run/RunDriver.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/DateTimeText.h"
#include "core/Random.h"
#include "fitting/FitData.h"
#include "run/RunThreads.h"

namespace quillon {

namespace {

const char* const PreparingText = "Preparing data...";
const char* const FittingText = "Fitting models...";
const char* const FitFailedLine = "   Error: Model fitting failed for the provided data";

// Every run has a seed: the one asked for, else one drawn now, so that the run
// (and every later level selection on its results) can be repeated.
TFitSettings WithSeed(TFitSettings settings) {
  if (!settings.Seed) settings.Seed = RandomDeviceSeed();
  return settings;
}

std::string ReasonOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

struct TAnalysisRun::TState {
  TState(TAnalysis& analysis, TFitSettings settings, TNoiseChoice choice, int workerCount,
         TRunObserver& observer, TFitProcedure fit)
      : Analysis(analysis),
        Settings(WithSeed(std::move(settings))),
        Choice(choice),
        DecimalSeparator(analysis.DecimalSeparator),
        DecimSym(analysis.DecimSym),
        WorkerCount(std::max(workerCount, 1)),
        Observer(observer),
        Fit(std::move(fit)) {}

  TAnalysis& Analysis;
  const TFitSettings Settings;
  const TNoiseChoice Choice;
  const char DecimalSeparator;
  // Of the saved tables; the settings that change it wait while a run goes.
  const TDecimalSymbol DecimSym;
  TFiltrationSettings Filtration;     // set before Start, read at the completion
  TCommitSet* ResultFiles = nullptr;  // likewise
  const int WorkerCount;
  TRunObserver& Observer;
  const TFitProcedure Fit;

  // Set by Start on the main thread before any thread of the run exists.
  bool Started = false;
  TTimePoint AnalysisStart;
  TPrepareOutcome Preparation;
  // With StartInBackground: the chosen columns as the run started, which
  // the driver parses into Table. What the parse and the start log waits in
  // PreparationLog for the first progress update (the analysis is the main
  // thread's); Refused is set before that update when the parse refused.
  bool PrepareOnDriver = false;
  bool KeepValues = false;
  std::vector<bool> ChosenColumns;
  TMissingValues Missing = TMissingValues::Fail;
  TRecordingLog PreparationLog;
  bool PreparationLogged = false;  // main thread
  std::atomic<bool> Refused{false};

  // The run's own records. The driver and the workers work on these only;
  // the completion hands them to the analysis on the main thread, and a late
  // task of a stopped run can still write here without harm.
  // The parsed chosen columns, or (when they are not kept) the imported
  // cells they are read from, shared with the analysis until the fit data
  // are built.
  TGridTable Table;
  TFitDataSet FitDataSet;
  TTab1d RowSummary;
  TFitQueue FitQueue;
  int TaskCount = 0;    // written by the driver before the first task is queued
  int SampleCount = 0;  // likewise
  // Built by the driver once every task is done, before the completion
  // that takes it (the driver waits for the completion), so the window's
  // thread only moves it into the analysis; or why it could not be built.
  std::optional<TAssembly> Assembled;
  std::exception_ptr AssemblyError;
  // The log lines of saving its tables, which the completion writes after
  // its own first line.
  TRecordingLog SavingLog;

  std::atomic<int> TasksDone{0};
  std::atomic<bool> AbortFlag{false};
  std::atomic<bool> Failed{false};
  // Failed fits whose error lines the next progress update logs: the
  // reason of each (what() of its exception), in order.
  std::mutex ReasonLock;
  std::vector<std::string> UnloggedReasons;

  std::mutex ClaimLock;
  std::size_t NextTask = 0;  // tasks are claimed in list order

  // Set inside a RunOnMainThread call of the driver, read by the driver.
  std::atomic<bool> CompletionRan{false};

  TRunThreads<TRunOutcome> Threads;

  // Called inside a catch block: the reason is the exception being handled.
  void RecordFailure() { RecordFailure(ReasonOf(std::current_exception())); }
  void RecordFailure(const std::string& reason) {
    {
      std::lock_guard<std::mutex> guard(ReasonLock);
      UnloggedReasons.push_back(reason);
    }
    Failed = true;
    AbortFlag = true;
  }

  void Drive();
  void LogStart(TLogSink& log) const;
  void PrepareOnDriverThread();
  void TakePreparedShape();
  void PrepareAndQueueTasks();
  void AssembleWhenDone();
  void FitNextTask();
  void ProgressUpdate();
  void LogFailures();
  void Complete();
  TRunOutcome CompleteFitting();
};

// The driver, on its own consumer thread.
void TAnalysisRun::TState::Drive() {
  try {
    if (PrepareOnDriver) PrepareOnDriverThread();
    if (!Refused) PrepareAndQueueTasks();
  } catch (...) {
    RecordFailure();
  }
  // Shared with the imported table, whose next change would otherwise copy them.
  Table.Data.Clear();
  // The completion runs inside one of these updates; polling until one has
  // run it means a task finishing between an update and the loop test
  // cannot leave the run without its completion.
  Threads.Poll(
      [this](const std::function<void()>& fn) {
        AssembleWhenDone();
        Observer.RunOnMainThread(fn);
      },
      [this] { ProgressUpdate(); }, CompletionRan, AbortFlag);
}

void TAnalysisRun::TState::LogStart(TLogSink& log) const {
  log.AddLogLine("[2] Model fitting");
  log.AddLogLine(std::string("   Method: ") + FilterTypeText(Settings.FilterType));
  log.AddLogLine("   Random seed: " + std::to_string(*Settings.Seed));
  log.AddLogLine("   Analysis start: " + DateTimeText(AnalysisStart));
}

// The parse Start makes, on the driver, into the run's own table.
void TAnalysisRun::TState::PrepareOnDriverThread() {
  Preparation = PrepareNumericTable(Table, ChosenColumns, false, DecimalSeparator, PreparationLog, Missing,
                                    KeepValues ? TParsedValues::Keep : TParsedValues::Drop);
  if (!Preparation.Ok) {
    Refused = true;
    return;
  }
  LogStart(PreparationLog);
}

// On the main thread: the imported table takes what the run's parse found
// about its columns, as it does when Start parses it in place.
void TAnalysisRun::TState::TakePreparedShape() {
  TGridTable& imported = Analysis.ImportedTable;
  imported.HeadersNum = Table.HeadersNum;
  imported.NumColumns = Table.NumColumns;
  imported.MissingRows = Table.MissingRows;
  imported.NumSeparator = Table.NumSeparator;
}

void TAnalysisRun::TState::PrepareAndQueueTasks() {
  const int samples = FittedSampleCount(Settings.FilterType, Table);
  SampleCount = samples;
  if (!BuildFitData(Table, Settings.FilterType, Settings.Scale, samples, FitDataSet, RowSummary, AbortFlag,
                    Settings.PriorCount))
    return;
  // Rows whose values are all equal have no variance (its log2 is not
  // defined): with only such rows V and LV leave nothing to fit, and the
  // fit's own "no values" would not say why.
  const bool variance =
      Settings.FilterType == TFilterType::Variance || Settings.FilterType == TFilterType::LogVariance;
  if (variance && !FitDataSet.empty() && FitDataSet.front().NRow == 0) {
    RecordFailure(std::string("no row has a variance above 0: ") +
                  (Settings.FilterType == TFilterType::Variance ? "V" : "LV") +
                  " fits the log2 of each row's variance, and a row whose values are all equal (or "
                  "missing) has none; choose another summarization for such a table");
    return;
  }
  TaskCount = BuildFitQueue(FitDataSet, Table, samples, Settings, FitQueue);
  if (TaskCount <= 0) {
    // Nothing to fit (no sample): the fitting fails for the provided data.
    TaskCount = 0;
    RecordFailure("no sample has values to fit");
    return;
  }
  const int workers = std::min(WorkerCount, TaskCount);
  Threads.AddWorkers(workers);
  for (int i = 0; i < TaskCount; ++i) Threads.Enqueue([this] { FitNextTask(); });
}

// On the driver, before each progress update: model selection over every
// sample is the long part of the completion (densities over every value),
// and the window's thread should not wait for it. A stop seen meanwhile
// leaves the assembly incomplete; the completion then reports the stop.
void TAnalysisRun::TState::AssembleWhenDone() {
  if (Assembled || AssemblyError || AbortFlag || TasksDone < TaskCount) return;
  try {
    // Every task has counted itself done after writing its record.
    Assembled = AssembleFitResults(FitDataSet, FitQueue, Settings, SampleCount, DecimalSeparator, AbortFlag);
    // Written (and flushed to the disk) here too; they take their names
    // only with the rest of the run's results.
    if (Assembled->Complete && Settings.AutoSave)
      SaveFitTables(*Assembled, Settings, DecimSym, SavingLog, ResultFiles);
  } catch (...) {
    AssemblyError = std::current_exception();
  }
}

// One task procedure, on a worker (or on the driver once it has stopped polling).
void TAnalysisRun::TState::FitNextTask() {
  std::size_t index = 0;
  bool claimed = false;
  if (!AbortFlag) {
    std::lock_guard<std::mutex> guard(ClaimLock);
    if (NextTask < FitQueue.size()) {
      index = NextTask++;
      FitQueue[index].IsStart = true;
      claimed = true;
    }
  }
  if (claimed) {
    try {
      // Seeded per task, so a seeded run gives the same fits whatever the
      // number of workers and the order in which they take the tasks.
      TRandomEngine rng(Settings.Seed ? DeriveSeed(*Settings.Seed, index) : RandomDeviceSeed());
      // Only this worker touches its task while it runs.
      RecordFitOutcome(FitQueue[index], Fit(FitDataSet, FitQueue[index], rng, AbortFlag));
    } catch (...) {
      // The stop flag is set before the task counts as done: otherwise the
      // last task's failure could be seen as a finished run.
      RecordFailure();
      ++TasksDone;
      throw;  // ends this worker only
    }
  }
  ++TasksDone;
}

// The progress closure, on the main thread.
void TAnalysisRun::TState::ProgressUpdate() {
  if (CompletionRan) return;
  if (PrepareOnDriver && !PreparationLogged) {
    PreparationLogged = true;
    for (const std::string& line : PreparationLog.Messages()) Analysis.Log.AddLogLine(line);
    if (Refused) return Complete();
  }
  LogFailures();
  const int done = TasksDone;
  const float percent =
      TaskCount > 0 ? static_cast<float>(static_cast<double>(done) / TaskCount * 100.0) : 0.0f;
  Observer.Progress(percent, FittingText);
  // A last task that ended after the driver looked is assembled at the next poll.
  if (AbortFlag || (done >= TaskCount && (Assembled || AssemblyError))) Complete();
}

void TAnalysisRun::TState::LogFailures() {
  std::vector<std::string> reasons;
  {
    std::lock_guard<std::mutex> guard(ReasonLock);
    reasons.swap(UnloggedReasons);
  }
  for (const std::string& reason : reasons) {
    Analysis.Log.AddLogLine(FitFailedLine);
    Analysis.Log.AddLogLine("   Reason: " + reason);
  }
}

// Once per run, on the main thread.
void TAnalysisRun::TState::Complete() {
  CompletionRan = true;
  TRunOutcome outcome;
  try {
    outcome = CompleteFitting();
  } catch (...) {
    Analysis.Log.AddLogLine(FitFailedLine);
    Analysis.Log.AddLogLine("   Reason: " + ReasonOf(std::current_exception()));
    Analysis.ClearResults();
    outcome = TRunOutcome{};
    outcome.Status = TRunStatus::Failed;
  }
  struct TMarkDone {
    TState& State;
    TRunOutcome& Outcome;
    ~TMarkDone() { State.Threads.SetOutcome(std::move(Outcome)); }
  } markDone{*this, outcome};
  Observer.Finished(outcome);
}

TRunOutcome TAnalysisRun::TState::CompleteFitting() {
  TRunOutcome outcome;
  if (PrepareOnDriver) TakePreparedShape();
  // Refused before it started: nothing ran, nothing to report but the refusal.
  if (Refused) return outcome;
  const std::string duration = DurationText(AnalysisStart, Analysis.Clock());
  if (AbortFlag) {
    // The line as logs have always read, misspelling included: people search saved logs for it.
    Analysis.Log.AddLogLine("   Analysis of was interrupetd after " + duration);
    Analysis.ClearResults();
    outcome.Status = Failed ? TRunStatus::Failed : TRunStatus::Interrupted;
    return outcome;
  }
  Analysis.Log.AddLogLine("   Analysis of was completed. Total time: " + duration);

  // Every task has finished, so nothing writes the run's records any more.
  TAnalysis& a = Analysis;
  a.ImportedTable.Nums = std::move(Table.Nums);  // filtration reads the summarised values
  a.FitDataSet = std::move(FitDataSet);
  a.RowSummary = std::move(RowSummary);
  a.FitQueue = std::move(FitQueue);

  // Past this point the run cannot be cancelled any more: the results are
  // either assembled in full or not at all.
  const std::atomic<bool> notStopped{false};
  if (AssemblyError) std::rethrow_exception(AssemblyError);
  if (Assembled) {
    for (const std::string& line : SetAsideLines(Assembled->SetAside, Settings.MinSupport))
      a.Log.AddLogLine(line);
    for (const std::string& line : SavingLog.Messages()) a.Log.AddLogLine(line);
    outcome.Assembly = KeepFitResults(a, std::move(*Assembled));
  } else {
    outcome.Assembly = AssembleFitResults(a, Settings, notStopped, ResultFiles);
  }
  // The manual list is this run's own: its size comes from the assembly, and
  // without an entry asked for, its default selection holds.
  TNoiseChoice choice = Choice;
  choice.ManualCount = static_cast<int>(outcome.Assembly.ManualLevelItems.size());
  if (choice.ManualIndex < 0) choice.ManualIndex = outcome.Assembly.ManualSelected;
  // The counts of rows kept at each level are only a note, but with the
  // t-test on millions of rows they take seconds: a stop ends them, and the
  // front end, seeing its stop, discards the run.
  outcome.Noise = SelectNoiseLevel(a, choice, notStopped, Settings.Seed, Filtration, &AbortFlag);
  outcome.Status = TRunStatus::Completed;
  return outcome;
}

TAnalysisRun::TAnalysisRun(TAnalysis& analysis, TFitSettings settings, TNoiseChoice choice, int workerCount,
                           TRunObserver& observer, TFitProcedure fit)
    : State(std::make_unique<TState>(analysis, std::move(settings), choice, workerCount, observer,
                                     std::move(fit))) {}

TAnalysisRun::~TAnalysisRun() {
  Cancel();
  State->Threads.WaitAndJoin();
}

void TAnalysisRun::SetFiltration(const TFiltrationSettings& filtration) {
  if (State->Started) throw std::logic_error("the filtration settings are set before the run starts");
  State->Filtration = filtration;
}

void TAnalysisRun::SetResultFiles(TCommitSet* results) {
  if (State->Started) throw std::logic_error("the result files are set before the run starts");
  State->ResultFiles = results;
}

// Parsed again at every start: the fit data build rewrites Nums in place
// for some filter types, and an earlier run (completed or not) must never
// have its transformation applied a second time. The table was reported
// when its columns were chosen, so this parse logs only a refusal. The
// values are kept only where the filtration reads them again (each sample's
// values, the t-test); the row summaries are built from the cells.
static bool FiltrationReadsValues(const TFitSettings& settings, const TFiltrationSettings& filtration) {
  return settings.FilterType == TFilterType::IndividualSample || filtration.TTest;
}

bool TAnalysisRun::Start() {
  TState& s = *State;
  if (s.Started) throw std::logic_error("an analysis run starts only once");
  s.Started = true;
  TAnalysis& a = s.Analysis;
  ResetForRun(s);
  s.Preparation = PrepareNumericTable(
      a.ImportedTable, a.Import.DataColumns, false, a.DecimalSeparator, a.Log, a.Import.Missing,
      FiltrationReadsValues(s.Settings, s.Filtration) ? TParsedValues::Keep : TParsedValues::Drop);
  if (!s.Preparation.Ok) return false;
  Launch(s);
  return true;
}

void TAnalysisRun::StartInBackground() {
  TState& s = *State;
  if (s.Started) throw std::logic_error("an analysis run starts only once");
  s.Started = true;
  TAnalysis& a = s.Analysis;
  ResetForRun(s);
  s.PrepareOnDriver = true;
  s.KeepValues = FiltrationReadsValues(s.Settings, s.Filtration);
  s.ChosenColumns = a.Import.DataColumns;
  s.Missing = a.Import.Missing;
  // The cells are shared, not copied; the parse fills the rest of the run's table.
  a.ImportedTable.Nums.clear();
  s.Table.Rows = a.ImportedTable.Rows;
  s.Table.Cols = a.ImportedTable.Cols;
  s.Table.Headers = a.ImportedTable.Headers;
  s.Table.Data = a.ImportedTable.Data;
  s.Observer.Progress(0.0f, PreparingText);
  s.Threads.StartDriver([&s] { s.Drive(); });
}

bool TAnalysisRun::StartOnValues() {
  TState& s = *State;
  if (s.Started) throw std::logic_error("an analysis run starts only once");
  const TGridTable& table = s.Analysis.ImportedTable;
  if (table.Nums.Cols() != table.HeadersNum.size() ||
      table.Nums.size() != static_cast<std::size_t>(std::max(table.Rows, 0)))
    return false;
  s.Started = true;
  ResetForRun(s);
  s.Preparation.Ok = true;
  Launch(s);
  return true;
}

void TAnalysisRun::ResetForRun(TState& s) {
  TAnalysis& a = s.Analysis;
  a.ClearResults();
  a.FitDataSet.clear();
  a.FitQueue.clear();
  a.RowSummary.clear();
  a.Settings = s.Settings;
  // The q-value bootstrap follows the run's seed unless given its own.
  if (!s.Filtration.Seed) s.Filtration.Seed = s.Settings.Seed;
  s.AnalysisStart = a.Clock();
}

void TAnalysisRun::Launch(TState& s) {
  TAnalysis& a = s.Analysis;
  // Moved, not copied: the values take nearly half the size of the file, and
  // nothing reads them from the analysis while the run holds them.
  s.Table.Nums = std::move(a.ImportedTable.Nums);
  a.ImportedTable.Nums.clear();
  s.Table.Rows = a.ImportedTable.Rows;
  s.Table.Cols = a.ImportedTable.Cols;
  s.Table.Headers = a.ImportedTable.Headers;
  s.Table.HeadersNum = a.ImportedTable.HeadersNum;
  s.Table.MissingRows = a.ImportedTable.MissingRows;
  s.Table.NumColumns = a.ImportedTable.NumColumns;
  s.Table.NumSeparator = a.ImportedTable.NumSeparator;
  if (s.Table.Nums.empty()) s.Table.Data = a.ImportedTable.Data;  // shares the cells, copies none

  s.Observer.Progress(0.0f, PreparingText);
  s.LogStart(a.Log);

  s.Threads.StartDriver([&s] { s.Drive(); });
}

const TPrepareOutcome& TAnalysisRun::Preparation() const { return State->Preparation; }

void TAnalysisRun::Cancel() { State->AbortFlag = true; }

TRunOutcome TAnalysisRun::Wait() { return State->Threads.WaitAndJoin(); }

bool TAnalysisRun::WaitFor(std::chrono::milliseconds timeout) { return State->Threads.WaitFor(timeout); }

}  // namespace quillon
