/*
 * Connects the fitting, noise level and filtration functions to the state held in TAnalysis: the
 * steps read their input from it, store what comes back and write the log lines.
 * AssembleFitResults comes first, as the noise selection works on the fit results it stores;
 * FilterRows then takes a level from its caller. Selection and filtration both call
 * RestoreFiltrationValues before they judge rows. Saving is kept apart from computing, and files
 * are written only for completed steps with AutoSave on.
 */
#include "run/AnalysisSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fitting/FitData.h"
#include "table/TableExport.h"

namespace quillon {

namespace {

void WriteLog(TLogSink& log, const std::vector<std::string>& lines) {
  for (const auto& line : lines) log.AddLogLine(line);
}

// What filtration reads of the analysis: the imported table, the import
// choices and the last run's summaries.
TFiltrationInput FiltrationInput(const TAnalysis& analysis, const std::atomic<bool>* stop) {
  // The values are matched by position, so their order must follow that of TFiltrationInput.
  return {analysis.ImportedTable,
          analysis.Import,
          analysis.RowSummary,
          analysis.Settings.FilterType,
          analysis.Settings.Scale,
          analysis.DecimalSeparator,
          stop};
}

}  // namespace

// Refills the table's numeric values when they are empty, using the settings of the last run. A
// second call returns at once, because Nums is then filled.
void RestoreFiltrationValues(TAnalysis& analysis, const TFiltrationSettings& filtration) {
  TGridTable& table = analysis.ImportedTable;
  const TFilterType type = analysis.Settings.FilterType;
  const bool individual = type == TFilterType::IndividualSample;
  // Individual samples need the values whatever the filtration, other filter types only for the
  // t-test. Rows is checked to be positive before the cast, which would turn a negative count into
  // a huge one.
  if ((!individual && !filtration.TTest) || !table.Nums.empty() || analysis.FitResults.empty() ||
      table.Rows <= 0 || table.Data.RowCount() < static_cast<std::size_t>(table.Rows))
    return;
  // Parsed beside the table (the copy shares its cells), so that a parse
  // that fails, or finds other columns or rows left out than the run did,
  // changes nothing; the filtration then reports the missing values. The
  // table was reported when the run started, so nothing is logged here.
  TGridTable parsed;
  parsed.Data = table.Data;
  parsed.Rows = table.Rows;
  parsed.Cols = table.Cols;
  parsed.Headers = table.Headers;
  TRecordingLog quiet;
  if (!PrepareNumericTable(parsed, analysis.Import.DataColumns, false, analysis.DecimalSeparator, quiet,
                           analysis.Import.Missing)
           .Ok ||
      parsed.HeadersNum != table.HeadersNum || parsed.MissingRows != table.MissingRows)
    return;
  // Called for what it does to parsed; fitData and rowSummary are dropped. Scale and prior count
  // must be those of the run, or the restored values would not match its fit.
  if (!individual) {  // the run read each sample's values as they are
    TFitDataSet fitData;
    TTab1d rowSummary;
    const std::atomic<bool> notStopped{false};
    BuildFitData(parsed, type, analysis.Settings.Scale, 1, fitData, rowSummary, notStopped,
                 analysis.Settings.PriorCount);
  }
  // The only change to the table; every earlier return leaves it as it was.
  table.Nums = std::move(parsed.Nums);
}

TAssembly AssembleFitResults(TAnalysis& analysis, const TFitSettings& settings,
                             const std::atomic<bool>& abort, TCommitSet* results) {
  const int samples = FittedSampleCount(settings.FilterType, analysis.ImportedTable);
  TAssembly assembly = AssembleFitResults(analysis.FitDataSet, analysis.FitQueue, settings, samples,
                                          analysis.DecimalSeparator, abort);
  // Logged for an incomplete assembly too, whereas saving needs a complete one.
  WriteLog(analysis.Log, SetAsideLines(assembly.SetAside, settings.MinSupport));
  if (assembly.Complete && settings.AutoSave)
    SaveFitTables(assembly, settings, analysis.DecimSym, analysis.Log, results);
  // Must follow the saving, since it moves the tables out of the assembly. It also runs for an
  // incomplete assembly, so the stored results are replaced either way.
  return KeepFitResults(analysis, std::move(assembly));
}

void SaveFitTables(TAssembly& assembly, const TFitSettings& settings, TDecimalSymbol symbol, TLogSink& log,
                   TCommitSet* results) {
  AutoSaveGridTable(assembly.NoiseLevelTable,
                    NoiseLevelTableFileName(settings.OutputFolder, settings.AnalysisName), symbol,
                    "Noise level table", log, assembly.SavedFiles, results);
  AutoSaveGridTable(assembly.DecompositionsTable,
                    DecompositionsTableFileName(settings.OutputFolder, settings.AnalysisName), symbol,
                    "Decompositions table", log, assembly.SavedFiles, results);
}

// Takes the assembly by value and hands it back without its results and tables, which now live in
// the analysis; the rest, such as SavedFiles and Complete, is still there for the caller.
TAssembly KeepFitResults(TAnalysis& analysis, TAssembly assembly) {
  analysis.FitResults = std::move(assembly.FitResults);
  analysis.NoiseLevelTable = std::move(assembly.NoiseLevelTable);
  analysis.DecompositionsTable = std::move(assembly.DecompositionsTable);
  analysis.CurvePeak = assembly.CurvePeak;
  // A moved-from container has unspecified contents, so it is emptied explicitly.
  assembly.FitResults.clear();
  return assembly;
}

TNoiseSelection SelectNoiseLevel(TAnalysis& analysis, const TNoiseChoice& choice,
                                 const std::atomic<bool>& abort, std::optional<std::uint64_t> seed,
                                 const TFiltrationSettings& filtration, const std::atomic<bool>* countStop) {
  TNoiseSelection selection = SelectNoiseLevel(analysis.FitResults, analysis.Settings.FilterType, choice,
                                               abort, seed, analysis.DecimalSeparator);
  // A selection that did not run changes and logs nothing. As Ran is false without results,
  // front() further down has an entry to write to.
  if (!selection.Ran) return selection;
  RestoreFiltrationValues(analysis, filtration);
  // The values have to be restored before this count, and the count made before the warning, which
  // draws on the Kept numbers.
  CountKeptRows(selection.Levels, FiltrationInput(analysis, countStop), choice.Filtration, filtration);
  const std::string note =
      LevelsNote(selection.Levels, std::max(analysis.ImportedTable.Rows, 0), analysis.DecimalSeparator);
  if (!note.empty()) selection.LogLines.push_back(note);
  if (!std::isnan(selection.Level)) {
    std::optional<int> kept;
    // Reuses the count already made for the chosen level, so that the rows need not be judged
    // twice.
    for (const TMethodLevel& entry : selection.Levels)
      if (entry.Method == selection.Method && entry.Level == selection.Level) kept = entry.Kept;
    // Reached with "Manual", which has no entry in Levels, with several individual samples, where
    // Levels is empty, or when the count above gave nothing. If no rows come back either, kept
    // stays unset and no warning is given.
    if (!kept) {
      const std::vector<bool> rows =
          KeptRows(FiltrationInput(analysis, countStop), selection.Level, choice.Filtration, filtration);
      if (!rows.empty()) kept = static_cast<int>(std::count(rows.begin(), rows.end(), true));
    }
    const std::string warning =
        kept ? ExtremeResultWarning(*kept, std::max(analysis.ImportedTable.Rows, 0), selection.Method,
                                    selection.Levels, analysis.DecimalSeparator)
             : "";
    if (!warning.empty()) {
      selection.Warnings.push_back(warning);
      selection.LogLines.push_back("   " + warning);
    }
  }
  // The level is kept as a double here but as a float in the first result. A level such as 0.1
  // differs slightly between the two, so they should not be compared for equality.
  analysis.SelectedNoiseLevel = selection.Level;
  analysis.SampleLevels = selection.SampleLevels;
  analysis.FitResults.front().Noise = std::isnan(selection.Level) ? std::numeric_limits<float>::quiet_NaN()
                                                                  : static_cast<float>(selection.Level);
  // Written last, so that the note and the warning added above are in the log as well.
  WriteLog(analysis.Log, selection.LogLines);
  return selection;
}

TFiltrationOutcome FilterRows(TAnalysis& analysis, double noiseLevel, TFiltrationMethod method,
                              const TFiltrationSettings& filtration, TCommitSet* results,
                              const std::atomic<bool>* stop) {
  TFiltrationOutcome outcome = FilterRowsUnsaved(analysis, noiseLevel, method, filtration, stop);
  if (outcome.Done && analysis.Settings.AutoSave)
    SaveFilteredTable(analysis.FilteredTable, analysis.Import, analysis.DecimSym, analysis.Log,
                      outcome.SavedFiles, results);
  return outcome;
}

TFiltrationOutcome FilterRowsUnsaved(TAnalysis& analysis, double noiseLevel, TFiltrationMethod method,
                                     const TFiltrationSettings& filtration, const std::atomic<bool>* stop) {
  RestoreFiltrationValues(analysis, filtration);
  TFiltrationOutcome outcome = FilterRows(FiltrationInput(analysis, stop), noiseLevel, method, filtration);
  // The lines are logged before Done is checked, so an unfinished filtration still leaves its
  // messages, while the previous FilteredTable stays in place.
  WriteLog(analysis.Log, outcome.LogLines);
  if (!outcome.Done) return outcome;
  analysis.FilteredTable = std::move(outcome.Table);
  // Leaves the outcome with a plain empty table instead of a moved-from one; callers find the rows
  // in analysis.FilteredTable.
  outcome.Table = TGridTable{};
  return outcome;
}

void SaveFilteredTable(const TGridTable& table, const TImportChoices& import, TDecimalSymbol symbol,
                       TLogSink& log, std::vector<std::string>& savedFiles, TCommitSet* results) {
  // Folder and name come from the import choices, while the fit tables take theirs from the fit
  // settings.
  AutoSaveGridTable(table, FilteredTableFileName(import.OutputFolder, import.AnalysisName), symbol,
                    "Results table", log, savedFiles, results);
}

}  // namespace quillon
