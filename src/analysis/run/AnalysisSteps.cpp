#include "run/AnalysisSteps.h"

#include <cmath>
#include <limits>

#include "fitting/FitData.h"
#include "table/TableExport.h"

namespace quillon {

namespace {

void WriteLog(TLogSink& log, const std::vector<std::string>& lines) {
  for (const auto& line : lines) log.AddLogLine(line);
}

}  // namespace

TAssembly AssembleFitResults(TAnalysis& analysis, const TFitSettings& settings,
                             const std::atomic<bool>& abort) {
  const int samples = FittedSampleCount(settings.FilterType, analysis.ImportedTable);
  TAssembly assembly = AssembleFitResults(analysis.FitDataSet, analysis.FitQueue, settings, samples,
                                          analysis.DecimalSeparator, abort);
  analysis.FitResults = std::move(assembly.FitResults);
  analysis.NoiseLevelTable = std::move(assembly.NoiseLevelTable);
  analysis.DecompositionsTable = std::move(assembly.DecompositionsTable);
  analysis.CurvePeak = assembly.CurvePeak;
  assembly.FitResults.clear();
  if (assembly.Complete && settings.AutoSave) {
    AutoSaveGridTable(analysis.NoiseLevelTable,
                      NoiseLevelTableFileName(settings.OutputFolder, settings.AnalysisName),
                      analysis.DecimSym, "Noise level table", analysis.Log, assembly.SavedFiles);
    AutoSaveGridTable(analysis.DecompositionsTable,
                      DecompositionsTableFileName(settings.OutputFolder, settings.AnalysisName),
                      analysis.DecimSym, "Decompositions table", analysis.Log, assembly.SavedFiles);
  }
  return assembly;
}

TNoiseSelection SelectNoiseLevel(TAnalysis& analysis, const TNoiseChoice& choice,
                                 const std::atomic<bool>& abort, std::optional<std::uint64_t> seed) {
  TNoiseSelection selection = SelectNoiseLevel(analysis.FitResults, analysis.Settings.FilterType, choice,
                                               abort, seed, analysis.DecimalSeparator);
  if (!selection.Ran) return selection;
  analysis.SelectedNoiseLevel = selection.Level;
  analysis.FitResults.front().Noise = std::isnan(selection.Level) ? std::numeric_limits<float>::quiet_NaN()
                                                                  : static_cast<float>(selection.Level);
  WriteLog(analysis.Log, selection.LogLines);
  return selection;
}

TFiltrationOutcome FilterRows(TAnalysis& analysis, double noiseLevel, TFiltrationMethod method,
                              const TFiltrationSettings& filtration) {
  const TFiltrationInput input{analysis.ImportedTable,  analysis.Import,
                               analysis.RowSummary,     analysis.Settings.FilterType,
                               analysis.Settings.Scale, analysis.DecimalSeparator};
  TFiltrationOutcome outcome = FilterRows(input, noiseLevel, method, filtration);
  WriteLog(analysis.Log, outcome.LogLines);
  if (!outcome.Done) return outcome;
  analysis.FilteredTable = std::move(outcome.Table);
  outcome.Table = TGridTable{};
  if (analysis.Settings.AutoSave)
    AutoSaveGridTable(analysis.FilteredTable,
                      FilteredTableFileName(analysis.Import.OutputFolder, analysis.Import.AnalysisName),
                      analysis.DecimSym, "Results table", analysis.Log, outcome.SavedFiles);
  return outcome;
}

}  // namespace quillon
