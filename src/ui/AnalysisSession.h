// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop program's analysis without any widget: the one analysis state
// (the imported table, the last run's results), the run and the stability
// check that work on it, the background writers of automatic saving (the
// filtered table and the figures) and whether the results are saved. The
// window hands it what the pages show when an action starts and shows what
// its signals report; a test can drive it alone.
//
//   TAnalysisSession session(',');
//   session.StartRun(import, settings, choice, filtration);
//   // ... RunFinishing(outcome) to show the results, then RunEnded(status)
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AutoFigures.h"
#include "core/AnalysisSettings.h"
#include "noise/Filtration.h"
#include "noise/NoiseLevel.h"
#include "run/Analysis.h"
#include "run/RunDriver.h"
#include "run/StabilityCheck.h"

namespace quillon {

class TBackgroundSaver;
class TSessionLog;
class TSessionRunObserver;
struct TKeptResults;

// How the figures of automatic saving look: set up on the writer's own chart
// as the page's chart looks now.
struct TFigureLook {
  std::function<void(TMixtureChart&)> SetUp;
  bool MarkAll = false;
};

class TAnalysisSession : public QObject {
  Q_OBJECT

 public:
  // decimalSeparator: the user's, for cells, log lines and labels.
  explicit TAnalysisSession(char decimalSeparator = '.', QObject* parent = nullptr);
  // Writes what automatic saving still has queued and stops a run that is
  // still going, waiting for its threads.
  ~TAnalysisSession() override;
  TAnalysisSession(const TAnalysisSession&) = delete;
  TAnalysisSession& operator=(const TAnalysisSession&) = delete;

  TAnalysis& Analysis() { return *State; }
  const TAnalysis& Analysis() const { return *State; }
  // The analysis log; any thread. Its lines come out as LogLineAdded on the
  // session's thread, in the order they were logged.
  TLogSink& Log();
  void AddLogLine(const QString& message);

  // Worker threads per run; 0 counts as 1.
  int WorkerCount = 1;

  // The configuration step's check of the chosen columns: parsed once with
  // scale detection, the values dropped again. Logs why they do not parse.
  TPrepareOutcome PrepareColumns(const TImportChoices& import);

  // Starts a run over the imported table with what the pages chose; the
  // columns are parsed on the run's own thread. The results of an earlier
  // run are kept aside until this one completes: cancelled or failed, the
  // run gives them back. Ends with RunFinishing and RunEnded.
  void StartRun(const TImportChoices& import, TFitSettings settings, const TNoiseChoice& choice,
                const TFiltrationSettings& filtration, bool prepareFigures = false);
  // Repeats the last completed run with seeds seeds; false (and nothing
  // started) without results or while something runs. Ends with StabilityFinished.
  bool CheckStability(int seeds, TFiltrationMethod method, const TFiltrationSettings& filtration);
  // Asks a run or check to stop; its end is reported as usual.
  void Cancel();
  // Cancels a run or check and waits for its threads without reporting its
  // end (closing, a new analysis, a run that could not start); a run ends
  // with status and an earlier run's results come back.
  void Stop(TRunStatus status = TRunStatus::Interrupted);
  // A run or a stability check is going.
  bool Running() const { return (Run != nullptr || Check != nullptr) && !Finished; }
  TRunStatus LastRunStatus() const { return LastStatus; }
  // A run that ended cancelled or failed gave back the results of the run before it.
  bool EarlierResultsKept() const { return KeptEarlier; }
  // What the last refused run's parse found (readable from RunFinishing on).
  const TPrepareOutcome& Refusal() const { return Refused; }
  // What the pages show of the results: the last completed run's assembly
  // and the last noise level selection on it.
  const TAssembly& ShownAssembly() const { return Shown.Assembly; }
  const TNoiseSelection& ShownSelection() const { return Shown.Selection; }

  // The filtration settings of a selection or filtration on the results: the
  // page's, seeded by the run's seed when they have no seed of their own.
  TFiltrationSettings RunFiltration(TFiltrationSettings filtration) const;
  // The noise level selected again with the page's choice; not while a run goes.
  TNoiseSelection SelectAgain(const TNoiseChoice& choice, const TFiltrationSettings& filtration);
  // Builds the filtered table and, with automatic saving, writes it in the
  // background (FilteredTableWritten follows).
  TFiltrationOutcome Filter(TFiltrationMethod method, const TFiltrationSettings& filtration);
  // The page showed selection: remembered, and with automatic saving one
  // figure per sample written in the background (FiguresWritten follows).
  void SelectionShown(const TNoiseSelection& selection, const TFigureLook& look);

  // Discards every result; the imported table stays.
  void ClearResults();
  // The completed run's results could not be shown: they go, and the run
  // counts as failed.
  void DropResults();
  // A completed run whose results were neither saved automatically nor by hand.
  bool ResultsUnsaved() const { return Unsaved; }
  // A result table was saved by hand.
  void TableSaved(const QString& file);
  // Writes the results as automatic saving names them beside the table: the
  // noise level and decompositions tables and, when made, the filtered
  // table, all or none; then the figures in the background. Returns an empty
  // text, else why nothing was written.
  QString SaveResults(const TFigureLook& look);

  // Writes figures of every sample of the results in format, in the
  // background; done runs on the session's thread once they are in place or
  // failed. The figures of a run join its other files.
  void WriteFigures(TFigureFormat format, const TFigureLook& look,
                    std::function<void(const TFigureOutcome&)> done);
  // Makes the figures' writer ahead of its first use (its chart takes a while).
  void PrepareFigureWriter();
  // Writes what automatic saving has queued (closing, a new run).
  void FinishSaving();
  bool WritingFigures() const { return Figures && Figures->Busy(); }
  bool SavingTable() const;
  // The window goes: no more message boxes are asked for.
  bool Closing = false;

 signals:
  // One stamped log line and its status-line form.
  void LogLineAdded(const QString& text, const QString& status);
  // A run's progress: percent of its tasks, and what it does.
  void RunProgress(float percent, const QString& activity);
  // A run ended (completed, cancelled, failed or refused); the results are in
  // Analysis(). Handlers show them; the results take their names after.
  void RunFinishing(const TRunOutcome& outcome);
  // After RunFinishing, once the run's files are in place.
  void RunEnded(TRunStatus status);
  void StabilityFinished(const TStabilityOutcome& outcome);
  // Automatic saving's figures are in place, or failed (the log says so).
  void FiguresWritten(const TFigureOutcome& outcome);
  // Automatic saving's filtered table is in place, or failed (the log says so).
  void FilteredTableWritten();
  // A figure set could not be written; the reason, for a message box.
  void SavingFailed(const QString& reason);

 private:
  friend class TSessionRunObserver;
  struct TShown {
    TAssembly Assembly;
    TNoiseSelection Selection;
  };
  // The columns the last completed run fitted, as its parse left them (the
  // configuration step may parse others before the next run).
  struct TShape {
    TImportChoices Import;
    std::vector<std::string> HeadersNum;
    std::vector<std::int32_t> NumColumns;
    std::vector<bool> MissingRows;
    char NumSeparator = '.';
  };

  void ShowRunEnd(const TRunOutcome& outcome);
  void ShowProgress(float percent, const QString& activity);
  void StabilityDone(const TStabilityOutcome& outcome);
  void KeepEarlierResults();
  void GiveBackEarlierResults();
  void PutResultsInPlace(bool completed);
  void ResultsNotSaved(const std::string& reason);
  // Destroys a run or check that ended, once its last call has returned.
  void EndRun();

  std::unique_ptr<TSessionLog> LogSink;
  std::unique_ptr<TAnalysis> State;
  std::unique_ptr<TBackgroundSaver> Saver;  // of the filtered table
  std::unique_ptr<TAutoFigures> Figures;
  std::unique_ptr<TSessionRunObserver> Observer;
  std::unique_ptr<TAnalysisRun> Run;
  std::unique_ptr<TStabilityCheck> Check;
  std::unique_ptr<TCommitSet> RunResults;  // the results the run wrote, waiting for their names
  std::unique_ptr<TKeptResults> Earlier;   // an earlier run's results while a run goes
  bool Finished = true;                    // of the run or the check
  bool KeptEarlier = false;
  bool Unsaved = false;
  TRunStatus LastStatus = TRunStatus::NotStarted;
  TPrepareOutcome Refused;
  TShown Shown;
  TShape Shape;
  std::optional<TShown> EarlierShown;
};

}  // namespace quillon
