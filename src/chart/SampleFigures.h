#pragma once
// One figure per fitted sample, as automatic saving writes them.
#include <functional>
#include <string>
#include <vector>

#include "FigureFile.h"
#include "MixtureChart.h"
#include "run/Analysis.h"

namespace quillon {

struct TSampleFigures {
  std::vector<std::string> Files;  // written, in sample order
  std::string Error;               // the first failure; saving stops there
};

// The caption of sample v in figure names: the summarised sample's label, or
// the column name for individual samples.
std::string FigureCaption(const TAnalysis& analysis, int sample);

// Where automatic saving puts sample's figure: folder + name + " (" +
// caption + ")." + extension, with the folder and analysis name of the last run.
std::string SampleFigureFileName(const TAnalysis& analysis, int sample, TFigureFormat format);

// The markers of sample's chart: the level applied to the table, and with
// several individual samples the sample's own level beside it.
TChartLevels ChartLevelsOf(const TAnalysis& analysis, int sample);

// For every sample v in order: show(v) draws it on chart, then the chart is
// saved as folder + name + " (" + caption + ")." + extension, with the folder
// and analysis name of the last run. The chart is left showing the last one.
// The figures join results where a front end collects a run's files; without
// it they are put in place together here, all or none.
TSampleFigures WriteSampleFigures(TMixtureChart& chart, const TAnalysis& analysis, TFigureFormat format,
                                  const std::function<void(int sample)>& show, int dpi = 96,
                                  TCommitSet* results = nullptr);

}  // namespace quillon
