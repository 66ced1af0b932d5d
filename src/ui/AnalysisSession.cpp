// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalysisSession.h"

#include <QDir>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <exception>
#include <utility>

#include "BackgroundSaver.h"
#include "CellText.h"
#include "QueuedCall.h"
#include "RunHandOver.h"
#include "SampleFigures.h"
#include "core/AtomicFile.h"
#include "fitting/FitData.h"
#include "run/AnalysisSteps.h"
#include "table/TableExport.h"

namespace quillon {

// The analysis reports through this sink from any thread; lines reach the
// session's thread in the order they were logged, queued when they come
// from elsewhere.
class TSessionLog : public TLogSink {
 public:
  explicit TSessionLog(TAnalysisSession& session) : Session(session) {}
  void AddLogLine(const std::string& message) override {
    const TLogLine line = FormatLogLine(message, Clock ? Clock() : std::chrono::system_clock::now());
    TAnalysisSession* session = &Session;
    auto show = [session, line] {
      emit session->LogLineAdded(CellToString(line.Text), CellToString(line.Status));
    };
    if (QThread::currentThread() == Session.thread())
      show();
    else
      QueueCall(session, show);
  }
  TClock Clock;  // the analysis's, once it exists

 private:
  TAnalysisSession& Session;
};

// Hands a run's updates to the session's thread (see TRunHandOver); before
// that thread waits for a run to end, ReleaseDriver lets the driver run its
// remaining updates itself, reporting nothing.
class TSessionRunObserver : public TRunObserver {
 public:
  explicit TSessionRunObserver(TAnalysisSession& session) : Session(session), HandOver(session) {}

  void RunOnMainThread(const std::function<void()>& fn) override { HandOver.Run(fn); }

  void Progress(float percent, const std::string& activity) override {
    if (OnSessionThread()) Session.ShowProgress(percent, QString::fromStdString(activity));
  }

  void Finished(const TRunOutcome& outcome) override {
    if (OnSessionThread()) Session.ShowRunEnd(outcome);
  }

  void ReleaseDriver() { HandOver.Release(); }
  bool OnSessionThread() const { return QThread::currentThread() == Session.thread(); }

 private:
  TAnalysisSession& Session;
  TRunHandOver HandOver;
};

// What a run replaces, kept aside while it goes: the results of the run
// before it and the shape of the columns they were fitted on.
struct TKeptResults {
  TImportChoices Import;
  TFitSettings Settings;
  TFitDataSet FitDataSet;
  TFitQueue FitQueue;
  TFitResults FitResults;
  TTab1d RowSummary;
  TGridTable NoiseLevelTable;
  TGridTable DecompositionsTable;
  TGridTable FilteredTable;
  double CurvePeak = 1.0;
  double SelectedNoiseLevel = 0.0;
  std::vector<double> SampleLevels;
  TValueGrid Nums;
  std::vector<std::string> HeadersNum;
  std::vector<std::int32_t> NumColumns;
  std::vector<bool> MissingRows;
  char NumSeparator = '.';
  bool Unsaved = false;
};

TAnalysisSession::TAnalysisSession(char decimalSeparator, QObject* parent)
    : QObject(parent),
      LogSink(std::make_unique<TSessionLog>(*this)),
      State(std::make_unique<TAnalysis>(*LogSink, decimalSeparator)),
      Saver(std::make_unique<TBackgroundSaver>()) {
  LogSink->Clock = [this] { return State->Clock(); };
}

TAnalysisSession::~TAnalysisSession() {
  Closing = true;
  FinishSaving();
  Stop();
}

TLogSink& TAnalysisSession::Log() { return *LogSink; }

void TAnalysisSession::AddLogLine(const QString& message) { State->Log.AddLogLine(message.toStdString()); }

TPrepareOutcome TAnalysisSession::PrepareColumns(const TImportChoices& import) {
  TAnalysis& a = *State;
  a.Import = import;
  try {
    // Checked here, kept by none: every run parses its columns again, and
    // for a large table the values weigh half its text.
    return PrepareNumericTable(a.ImportedTable, a.Import.DataColumns, true, a.DecimalSeparator, a.Log,
                               a.Import.Missing, TParsedValues::Drop);
  } catch (const std::exception& failure) {
    a.Log.AddLogLine(std::string("   Error: the data columns cannot be read: ") + failure.what());
    TPrepareOutcome prepared;
    prepared.Problem = std::string("The data columns cannot be read: ") + failure.what();
    return prepared;
  }
}

void TAnalysisSession::StartRun(const TImportChoices& import, TFitSettings settings,
                                const TNoiseChoice& choice, const TFiltrationSettings& filtration,
                                bool prepareFigures) {
  if (Running()) return;
  // The last run's files are in place before this run can write its own.
  if (Figures) Figures->Finish();
  // Made now rather than when the run ends, where the window has more to do.
  if (prepareFigures && settings.AutoSave) PrepareFigureWriter();
  EndRun();
  KeepEarlierResults();
  TAnalysis& a = *State;
  a.Import = import;
  settings.AnalysisName = import.AnalysisName;
  settings.OutputFolder = import.OutputFolder;
  RunResults = std::make_unique<TCommitSet>();
  Observer = std::make_unique<TSessionRunObserver>(*this);
  Run = std::make_unique<TAnalysisRun>(a, settings, choice, WorkerCount, *Observer);
  Run->SetFiltration(filtration);
  Run->SetResultFiles(RunResults.get());
  Finished = false;
  KeptEarlier = false;
  LastStatus = TRunStatus::NotStarted;
  Refused = TPrepareOutcome{};
  // The columns are parsed again on the run's own thread: a large table
  // would hold the window up. A refusal comes back as the run's end.
  Run->StartInBackground();
}

void TAnalysisSession::KeepEarlierResults() {
  Earlier.reset();
  EarlierShown.reset();
  TAnalysis& a = *State;
  if (a.FitResults.empty()) return;
  auto kept = std::make_unique<TKeptResults>();
  kept->Import = Shape.Import;
  kept->Settings = a.Settings;
  kept->FitDataSet = std::move(a.FitDataSet);
  kept->FitQueue = std::move(a.FitQueue);
  kept->FitResults = std::move(a.FitResults);
  kept->RowSummary = std::move(a.RowSummary);
  kept->NoiseLevelTable = std::move(a.NoiseLevelTable);
  kept->DecompositionsTable = std::move(a.DecompositionsTable);
  kept->FilteredTable = std::move(a.FilteredTable);
  kept->CurvePeak = a.CurvePeak;
  kept->SelectedNoiseLevel = a.SelectedNoiseLevel;
  kept->SampleLevels = std::move(a.SampleLevels);
  kept->Nums = std::move(a.ImportedTable.Nums);
  // The shape the results were fitted on: the configuration step may have
  // parsed other columns since.
  kept->HeadersNum = Shape.HeadersNum;
  kept->NumColumns = Shape.NumColumns;
  kept->MissingRows = Shape.MissingRows;
  kept->NumSeparator = Shape.NumSeparator;
  kept->Unsaved = Unsaved;
  a.ClearResults();
  Earlier = std::move(kept);
  EarlierShown = Shown;
}

void TAnalysisSession::GiveBackEarlierResults() {
  if (!Earlier) return;
  TAnalysis& a = *State;
  TKeptResults& kept = *Earlier;
  a.Import = std::move(kept.Import);
  a.Settings = std::move(kept.Settings);
  a.FitDataSet = std::move(kept.FitDataSet);
  a.FitQueue = std::move(kept.FitQueue);
  a.FitResults = std::move(kept.FitResults);
  a.RowSummary = std::move(kept.RowSummary);
  a.NoiseLevelTable = std::move(kept.NoiseLevelTable);
  a.DecompositionsTable = std::move(kept.DecompositionsTable);
  a.FilteredTable = std::move(kept.FilteredTable);
  a.CurvePeak = kept.CurvePeak;
  a.SelectedNoiseLevel = kept.SelectedNoiseLevel;
  a.SampleLevels = std::move(kept.SampleLevels);
  a.ImportedTable.Nums = std::move(kept.Nums);
  a.ImportedTable.HeadersNum = kept.HeadersNum;
  a.ImportedTable.NumColumns = kept.NumColumns;
  a.ImportedTable.MissingRows = kept.MissingRows;
  a.ImportedTable.NumSeparator = kept.NumSeparator;
  Unsaved = kept.Unsaved;
  Earlier.reset();
  if (EarlierShown) Shown = std::move(*EarlierShown);
  EarlierShown.reset();
  KeptEarlier = true;
}

void TAnalysisSession::ShowProgress(float percent, const QString& activity) {
  emit RunProgress(percent, activity);
}

void TAnalysisSession::ShowRunEnd(const TRunOutcome& outcome) {
  Finished = true;
  LastStatus = outcome.Status;
  if (outcome.Status == TRunStatus::NotStarted) {
    Refused = Run->Preparation();
    // Back to the table: the results the columns no longer give go.
    Earlier.reset();
    EarlierShown.reset();
    Unsaved = false;
    PutResultsInPlace(false);
    emit RunFinishing(outcome);
  } else {
    if (outcome.Status == TRunStatus::Completed) {
      Earlier.reset();
      EarlierShown.reset();
      const TGridTable& t = State->ImportedTable;
      Shape = {State->Import, t.HeadersNum, t.NumColumns, t.MissingRows, t.NumSeparator};
      Shown = {outcome.Assembly, outcome.Noise};
      Unsaved = !State->Settings.AutoSave;
    } else {
      // Cancelled or failed: what the run was to replace is there again.
      GiveBackEarlierResults();
    }
    emit RunFinishing(outcome);
    PutResultsInPlace(LastStatus == TRunStatus::Completed);
  }
  emit RunEnded(outcome.Status);
  // The run is still inside this call; it is destroyed once the call returned.
  QTimer::singleShot(0, this, &TAnalysisSession::EndRun);
}

bool TAnalysisSession::CheckStability(int seeds, TFiltrationMethod method,
                                      const TFiltrationSettings& filtration) {
  if (Running() || State->FitResults.empty()) return false;
  EndRun();
  const TFiltrationSettings seeded = RunFiltration(filtration);
  RestoreFiltrationValues(*State, seeded);
  Observer = std::make_unique<TSessionRunObserver>(*this);
  // Once the session waits for the check's end (closing), the driver
  // completes the check on its own thread, where nothing is reported.
  TSessionRunObserver* observer = Observer.get();
  Check = std::make_unique<TStabilityCheck>(*State, seeds, method, seeded, WorkerCount, *Observer,
                                            [this, observer](const TStabilityOutcome& outcome) {
                                              if (observer->OnSessionThread()) StabilityDone(outcome);
                                            });
  Finished = false;
  if (!Check->Start()) {
    Finished = true;
    Check.reset();
    Observer.reset();
    return false;
  }
  return true;
}

void TAnalysisSession::StabilityDone(const TStabilityOutcome& outcome) {
  Finished = true;
  emit StabilityFinished(outcome);
  // The check is still inside this call; it is destroyed once the call returned.
  QTimer::singleShot(0, this, &TAnalysisSession::EndRun);
}

void TAnalysisSession::Cancel() {
  if (Finished) return;
  if (Run) Run->Cancel();
  if (Check) Check->Cancel();
}

void TAnalysisSession::Stop(TRunStatus status) {
  // A run that was going, or one that could not even be made after the
  // results before it were set aside.
  const bool runGoing = Run != nullptr ? !Finished : Check == nullptr && Earlier != nullptr;
  if (Observer) Observer->ReleaseDriver();
  if (Run) Run->Cancel();
  if (Check) Check->Cancel();
  Run.reset();
  Check.reset();
  Observer.reset();
  PutResultsInPlace(false);
  Finished = true;
  if (runGoing) {
    LastStatus = status;
    GiveBackEarlierResults();
  }
}

void TAnalysisSession::EndRun() {
  if (!Finished) return;
  Run.reset();
  Check.reset();
  Observer.reset();
}

void TAnalysisSession::PutResultsInPlace(bool completed) {
  const std::unique_ptr<TCommitSet> results = std::move(RunResults);
  if (!results || !completed || results->Commit()) return;
  ResultsNotSaved(results->Error());
}

void TAnalysisSession::ResultsNotSaved(const std::string& reason) {
  AddLogLine("   Error: The results were not saved; earlier files of their names were kept: " +
             QString::fromLocal8Bit(reason));
}

TFiltrationSettings TAnalysisSession::RunFiltration(TFiltrationSettings filtration) const {
  // The run's seed, so that a selection or filtration on its results repeats.
  if (!filtration.Seed) filtration.Seed = State->Settings.Seed;
  return filtration;
}

TNoiseSelection TAnalysisSession::SelectAgain(const TNoiseChoice& choice,
                                              const TFiltrationSettings& filtration) {
  // Only finished results can be judged again; a run in progress selects on
  // its own when it completes.
  if (Running() || State->FitResults.empty()) return {};
  const std::atomic<bool> notStopped{false};
  TNoiseSelection selection =
      SelectNoiseLevel(*State, choice, notStopped, State->Settings.Seed, RunFiltration(filtration));
  if (choice.Method == TNoiseMethod::Manual) Shown.Assembly.ManualSelected = choice.ManualIndex;
  return selection;
}

void TAnalysisSession::SelectionShown(const TNoiseSelection& selection, const TFigureLook& look) {
  if (!selection.Ran) return;
  Shown.Selection = selection;
  if (std::isnan(selection.Level) || !State->Settings.AutoSave) return;
  WriteFigures(TFigureFormat::Emf, look, {});
}

TFiltrationOutcome TAnalysisSession::Filter(TFiltrationMethod method, const TFiltrationSettings& filtration) {
  TAnalysis& a = *State;
  TFiltrationOutcome outcome = FilterRowsUnsaved(a, a.SelectedNoiseLevel, method, RunFiltration(filtration));
  if (!outcome.Done || !a.Settings.AutoSave) return outcome;
  // Formatting and writing a large table takes a while: a worker does it,
  // on a copy (which shares the cells), and the line saying so follows.
  Saver->Save(
      [table = a.FilteredTable, import = a.Import, symbol = a.DecimSym](TLogSink& log) {
        std::vector<std::string> saved;
        SaveFilteredTable(table, import, symbol, log, saved);
      },
      [this](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) State->Log.AddLogLine(line);
        emit FilteredTableWritten();
      });
  return outcome;
}

void TAnalysisSession::ClearResults() {
  Unsaved = false;
  KeptEarlier = false;
  State->ClearResults();
  Shown = {};
}

void TAnalysisSession::DropResults() {
  LastStatus = TRunStatus::Failed;
  ClearResults();
}

void TAnalysisSession::TableSaved(const QString& file) {
  Unsaved = false;
  AddLogLine("   Table saved: " + QDir::toNativeSeparators(file));
}

QString TAnalysisSession::SaveResults(const TFigureLook& look) {
  const TAnalysis& a = *State;
  if (a.FitResults.empty()) return {};
  const std::string& folder = a.Settings.OutputFolder;
  const std::string& name = a.Settings.AnalysisName;
  TRecordingLog lines;
  std::vector<std::string> saved;
  TCommitSet results;
  AutoSaveGridTable(a.NoiseLevelTable, NoiseLevelTableFileName(folder, name), a.DecimSym, "Noise level table",
                    lines, saved, &results);
  AutoSaveGridTable(a.DecompositionsTable, DecompositionsTableFileName(folder, name), a.DecimSym,
                    "Decompositions table", lines, saved, &results);
  if (a.FilteredTable.Rows > 0 || !a.FilteredTable.Headers.empty())
    AutoSaveGridTable(a.FilteredTable, FilteredTableFileName(folder, name), a.DecimSym, "Results table",
                      lines, saved, &results);
  if (!results.Commit()) {
    QString reason = QString::fromLocal8Bit(results.Error());
    AddLogLine("   Error: The results were not saved; earlier files of their names were kept: " + reason);
    return reason;
  }
  for (const std::string& line : lines.Messages()) State->Log.AddLogLine(line);
  Unsaved = false;
  WriteFigures(TFigureFormat::Emf, look, {});
  return {};
}

void TAnalysisSession::WriteFigures(TFigureFormat format, const TFigureLook& look,
                                    std::function<void(const TFigureOutcome&)> done) {
  const TAnalysis& a = *State;
  TFigurePlan plan;
  plan.Results = a.FitResults;
  for (int v = 0; v < static_cast<int>(plan.Results.size()); ++v) {
    plan.Levels.push_back(ChartLevelsOf(a, v));
    plan.Files.push_back(SampleFigureFileName(a, v, format));
  }
  plan.CurvePeak = a.CurvePeak;
  plan.MarkAll = look.MarkAll;
  plan.Filter = a.Settings.FilterType;
  plan.Scale = a.Settings.Scale;
  plan.Format = format;
  // While a run's completion shows its selection, the figures join the run's
  // files, which then take their names once the figures are written.
  const bool ofRun = RunResults != nullptr;
  const QString saved = QString::fromLocal8Bit(
      FigureFileName(a.Settings.OutputFolder, a.Settings.AnalysisName, "Sample", format));
  auto written = [this, ofRun, saved, done = std::move(done)](const TFigureOutcome& outcome) {
    // A set of the figures alone that cannot be put in place is their failure.
    const std::string failure = !outcome.Error.empty() || ofRun ? outcome.Error : outcome.CommitError;
    if (failure.empty()) {
      AddLogLine("   Figure(s) were saved to: " + saved);
    } else {
      const QString error = QString::fromLocal8Bit(failure);
      AddLogLine("   Error: " + error);
      if (!Closing) emit SavingFailed(error);
    }
    if (ofRun && !outcome.Committed) ResultsNotSaved(outcome.CommitError);
    if (done) done(outcome);
    emit FiguresWritten(outcome);
  };
  PrepareFigureWriter();
  // Without a page's look the figures take the chart's own at the usual size.
  const auto usual = [](TMixtureChart& chart) { chart.SetPictureSize(QSize(800, 500)); };
  Figures->Start(std::move(plan), look.SetUp ? look.SetUp : usual, std::move(RunResults), std::move(written));
}

void TAnalysisSession::PrepareFigureWriter() {
  if (!Figures) Figures = std::make_unique<TAutoFigures>();
}

void TAnalysisSession::FinishSaving() {
  if (Figures) Figures->Finish();
  Saver->Finish();
}

bool TAnalysisSession::SavingTable() const { return Saver->Busy(); }

}  // namespace quillon
