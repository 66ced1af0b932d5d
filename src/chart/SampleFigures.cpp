/*
 * Names and writes one figure per fitted sample and works out which levels its chart marks.
 * WriteSampleFigures draws each sample through the caller's show, then adds the chart to a commit
 * set, so the drawing must come before the saving within each step.
 */
#include "SampleFigures.h"

#include "table/TableExport.h"

namespace quillon {

std::string FigureCaption(const TAnalysis& analysis, int sample) {
  if (analysis.Settings.FilterType != TFilterType::IndividualSample)
    return SummarySampleLabel(analysis.Settings.FilterType);
  const auto& names = analysis.ImportedTable.HeadersNum;
  if (sample >= 0 && static_cast<std::size_t>(sample) < names.size()) return names[sample];
  // Reached when the table has no header for this sample; the index must then be valid in
  // FitResults.
  return analysis.FitResults[sample].SampleName;
}

std::string SampleFigureFileName(const TAnalysis& analysis, int sample, TFigureFormat format) {
  return FigureFileName(analysis.Settings.OutputFolder, analysis.Settings.AnalysisName,
                        FigureCaption(analysis, sample), format);
}

TChartLevels ChartLevelsOf(const TAnalysis& analysis, int sample) {
  TChartLevels levels;
  const TFitResults& results = analysis.FitResults;
  if (results.empty() || sample < 0 || static_cast<std::size_t>(sample) >= results.size()) return levels;
  // The first sample's record holds the level the selection chose for the table.
  levels.Table = results.front().Noise;
  const bool several = analysis.Settings.FilterType == TFilterType::IndividualSample && results.size() > 1;
  // A sample without an entry in SampleLevels keeps NaN, so no level of its own is marked.
  if (several && static_cast<std::size_t>(sample) < analysis.SampleLevels.size())
    levels.Own = analysis.SampleLevels[static_cast<std::size_t>(sample)];
  return levels;
}

TSampleFigures WriteSampleFigures(TMixtureChart& chart, const TAnalysis& analysis, TFigureFormat format,
                                  const std::function<void(int sample)>& show, int dpi, TCommitSet* into) {
  TSampleFigures outcome;
  TCommitSet own;
  TCommitSet& results = into != nullptr ? *into : own;
  for (int v = 0; v < static_cast<int>(analysis.FitResults.size()); ++v) {
    const std::string file = SampleFigureFileName(analysis, v, format);
    show(v);
    const std::string error = AddChartFigure(chart, file, format, results, dpi);
    if (!error.empty()) {
      outcome.Error = error;
      return outcome;
    }
    outcome.Files.push_back(file);
  }
  // Only the local set is committed here; a set passed in is left for its owner to commit. If the
  // commit fails, no file is reported as written.
  if (&results == &own && !own.Commit()) {
    outcome.Error = own.Error();
    outcome.Files.clear();
  }
  return outcome;
}

}  // namespace quillon
