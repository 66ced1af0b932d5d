/*
 * Condenses a run's outcome, the analysis it filled and, when given, the filtration's outcome into
 * one summary. The per-sample part joins the analysis's fit results with the outcome's chosen
 * tasks and noise levels by position, so both arguments must come from the same run, after its
 * completion. Nothing is changed in either.
 */
#include "run/RunSummary.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

std::vector<TSampleSummary> SampleSummaries(const TAnalysis& analysis, const TRunOutcome& outcome) {
  const auto& levels = outcome.Noise.SampleLevels;
  const auto& chosen = outcome.Assembly.ChosenTasks;
  std::vector<TSampleSummary> samples;
  for (std::size_t i = 0; i < analysis.FitResults.size(); ++i) {
    const TFitResult& fit = analysis.FitResults[i];
    TSampleSummary& sample = samples.emplace_back();
    sample.Name = fit.SampleName;
    sample.Values = fit.Nrow;
    sample.Components = fit.Kcomp;
    // chosen[i] is a position in FitQueue, not a sample number; with either index out of range,
    // Bic keeps its default.
    if (i < chosen.size() && chosen[i] < analysis.FitQueue.size())
      sample.Bic = analysis.FitQueue[chosen[i]].BIC;
    sample.Alpha = fit.alpha;
    sample.Mean = fit.mi;
    sample.Sigma = fit.sigma;
    for (int r = 0; r < fit.StoredIntersections(); ++r)
      sample.Intersections.push_back(fit.IStab[static_cast<std::size_t>(r)][0]);
    // NaN stands for no level, so Noise then stays as constructed.
    if (i < levels.size() && !std::isnan(levels[i])) sample.Noise = static_cast<float>(levels[i]);
  }
  return samples;
}

}  // namespace

TRunSummary SummariseRun(const TAnalysis& analysis, const TRunOutcome& outcome, const TNoiseChoice& asked,
                         const TFiltrationOutcome* filtration) {
  TRunSummary summary;
  summary.Samples = SampleSummaries(analysis, outcome);
  summary.Method = outcome.Noise.Method;
  // Without the Ran test, a selection that never ran could pass for a replaced method.
  summary.MethodReplaced = outcome.Noise.Ran && outcome.Noise.Method != asked.Method;
  if (summary.Method == TNoiseMethod::Manual) summary.ManualIndex = std::max(asked.ManualIndex, 0);
  if (!std::isnan(analysis.SelectedNoiseLevel)) summary.NoiseLevel = analysis.SelectedNoiseLevel;
  summary.Levels = outcome.Noise.Levels;
  summary.Warnings = outcome.Noise.Warnings;
  summary.Rows.In = analysis.ImportedTable.Rows;
  summary.Files = outcome.Assembly.SavedFiles;
  // The fit step saves two tables, so one saved file here means an incomplete set.
  const bool fitTablesWritten = outcome.Assembly.SavedFiles.size() >= 2;
  // Without a filtration AllTablesWritten keeps its default; one not Done leaves the counts alone
  // but still has its files listed.
  if (filtration != nullptr) {
    if (filtration->Done) {
      summary.Rows.Removed = filtration->Filtered;
      summary.Rows.Marked = filtration->Marked;
      summary.Rows.Out = filtration->RowsOut;
      summary.Rows.Unjudged = filtration->Unjudged;
    }
    summary.Files.insert(summary.Files.end(), filtration->SavedFiles.begin(), filtration->SavedFiles.end());
    summary.AllTablesWritten = fitTablesWritten && !filtration->SavedFiles.empty();
  }
  return summary;
}

}  // namespace quillon
