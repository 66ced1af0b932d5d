#pragma once
// What a finished run amounts to, for a front end's summary and its last log
// line: the chosen model of every sample, the level and how it was chosen,
// the row counts and the files written.
#include <optional>
#include <string>
#include <vector>

#include "noise/Filtration.h"
#include "run/RunDriver.h"

namespace quillon {

// The chosen model of one fitted sample.
struct TSampleSummary {
  std::string Name;
  int Values = 0;  // how many values were fitted
  int Components = 0;
  std::optional<float> Bic;
  std::vector<float> Alpha, Mean, Sigma;  // ascending mean
  std::vector<float> Intersections;       // positions, ascending
  std::optional<float> Noise;             // the sample's selected level
};

struct TRowCounts {
  int In = 0;
  std::optional<int> Removed, Marked, Out;  // unset when no filtration ran
  std::optional<int> Unjudged;              // rows kept without a verdict for a missing value
};

struct TRunSummary {
  std::vector<TSampleSummary> Samples;
  // The method that picked the level; differs from the one asked for with
  // several individual samples, which always take "First".
  TNoiseMethod Method = TNoiseMethod::KMeans;
  bool MethodReplaced = false;
  std::optional<int> ManualIndex;    // the entry taken, with the manual method
  std::optional<double> NoiseLevel;  // the level the filtration compared with
  // The automatic methods' levels on the same models and the rows the chosen
  // filtration keeps at each; empty with several individual samples.
  std::vector<TMethodLevel> Levels;
  TRowCounts Rows;
  // "Warning: ..." texts about the result (a level that keeps no row or every row).
  std::vector<std::string> Warnings;
  std::vector<std::string> Files;  // result files written, in writing order
  // With automatic saving: the noise level, decompositions and filtered
  // tables were all written.
  bool AllTablesWritten = false;
};

// Sums up a completed run of analysis and, when one ran, its filtration.
// asked is the noise choice the run was started with.
TRunSummary SummariseRun(const TAnalysis& analysis, const TRunOutcome& outcome, const TNoiseChoice& asked,
                         const TFiltrationOutcome* filtration);

}  // namespace quillon
