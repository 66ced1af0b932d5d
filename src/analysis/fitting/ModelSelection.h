#pragma once
// Choosing one mixture per sample once every task of a run has finished.
#include <atomic>
#include <string>
#include <vector>

#include "core/AnalysisSettings.h"
#include "core/Records.h"
#include "fitting/FitSupport.h"
#include "table/GridTable.h"

namespace quillon {

// What the pages show after the assembly.
struct TAssembly {
  bool Complete = false;                      // false when the stop flag cut it short
  std::vector<std::string> ChartItems;        // the chart's sample list
  std::vector<std::string> ManualLevelItems;  // the manual noise level list
  int ManualSelected = -1;                    // its selected entry
  std::vector<std::string> SavedFiles;        // written by automatic saving
  std::vector<std::size_t> ChosenTasks;       // per sample, the FitQueue index of its model
  // Per sample, the fits the choice set aside as degenerate (see FitSupport.h).
  std::vector<TSetAsideFits> SetAside;
  // The chosen model of every sample and the two fit tables; whoever holds
  // the analysis moves them there.
  TFitResults FitResults;
  TGridTable NoiseLevelTable;
  TGridTable DecompositionsTable;
  double CurvePeak = 1.0;  // the last sample's highest expected bin count
};

// Chooses each of the first sampleCount samples' model among the finished
// tasks of queue (fitted to fitData) and builds the noise level and
// decompositions tables, number texts with decimalSeparator. Fits with a
// component below settings.MinSupport rows take no part in the choice unless
// every fit of the sample has one.
TAssembly AssembleFitResults(const TFitDataSet& fitData, const TFitQueue& queue, const TFitSettings& settings,
                             int sampleCount, char decimalSeparator, const std::atomic<bool>& abort);

}  // namespace quillon
