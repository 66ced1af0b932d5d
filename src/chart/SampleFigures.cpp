#include "SampleFigures.h"

#include "MixtureChart.h"
#include "table/TableExport.h"

namespace quillon {

std::string FigureCaption(const TAnalysis& analysis, int sample) {
  if (analysis.Settings.FilterType != TFilterType::IndividualSample)
    return SummarySampleLabel(analysis.Settings.FilterType);
  const auto& names = analysis.ImportedTable.HeadersNum;
  if (sample >= 0 && static_cast<std::size_t>(sample) < names.size()) return names[sample];
  return analysis.FitResults[sample].SampleName;
}

TSampleFigures WriteSampleFigures(TMixtureChart& chart, const TAnalysis& analysis, TFigureFormat format,
                                  const std::function<void(int sample)>& show) {
  TSampleFigures outcome;
  // The figures join the run's other results where a front end collects
  // them; else they are put in place together here, all or none.
  TCommitSet own;
  TCommitSet& results = analysis.ResultFiles != nullptr ? *analysis.ResultFiles : own;
  const std::string extension = "." + FigureExtension(format).toStdString();
  for (int v = 0; v < static_cast<int>(analysis.FitResults.size()); ++v) {
    std::string file = FigureFileName(analysis.Settings.OutputFolder, analysis.Settings.AnalysisName,
                                      FigureCaption(analysis, v));
    file.replace(file.size() - 4, 4, extension);  // the name ends in ".emf"
    show(v);
    const std::string error = AddChartFigure(chart, file, format, results);
    if (!error.empty()) {
      outcome.Error = error;
      return outcome;
    }
    outcome.Files.push_back(file);
  }
  if (&results == &own && !own.Commit()) {
    outcome.Error = own.Error();
    outcome.Files.clear();
  }
  return outcome;
}

}  // namespace quillon
