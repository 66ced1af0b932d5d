#pragma once
// Choosing one mixture per sample once every task of a run has finished.
#include <atomic>
#include <string>
#include <vector>

#include "run/Analysis.h"

namespace quillon {

// What the pages show after the assembly.
struct TAssembly {
  bool Complete = false;                      // false when the stop flag cut it short
  std::vector<std::string> ChartItems;        // the chart's sample list
  std::vector<std::string> ManualLevelItems;  // the manual noise level list
  int ManualSelected = -1;                    // its selected entry
  std::vector<std::string> SavedFiles;        // written by automatic saving
  std::vector<std::size_t> ChosenTasks;       // per sample, the FitQueue index of its model
};

// Reads analysis.FitDataSet, FitQueue (every task done) and
// DecompositionsTable; fills FitResults, NoiseLevelTable and CurvePeak, logs,
// and with settings.AutoSave writes the two tables to settings.OutputFolder.
TAssembly AssembleFitResults(TAnalysis& analysis, const TFitSettings& settings,
                             const std::atomic<bool>& abort);

}  // namespace quillon
