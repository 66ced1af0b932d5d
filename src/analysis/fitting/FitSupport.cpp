// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitting/FitSupport.h"

namespace quillon {

double ComponentSupport(const TSingleFitResults& task, std::size_t j) {
  // A weight of 0.25 over 40 values gives 10. The result is not rounded, and j must be below the
  // size of alpha.
  return static_cast<double>(task.alpha[j]) * task.NRow;
}

bool IsDegenerateFit(const TSingleFitResults& task, int minSupport) {
  // A record without its row count says nothing about support.
  if (minSupport <= 0 || !task.IsDone || task.NRow <= 0) return false;
  // One thin component is enough. Support equal to minSupport passes: 10 rows are not fewer than
  // 10.
  for (std::size_t j = 0; j < task.alpha.size(); ++j)
    if (ComponentSupport(task, j) < minSupport) return true;
  return false;
}

std::vector<std::string> SetAsideLines(const std::vector<TSetAsideFits>& samples, int minSupport) {
  std::vector<std::string> lines;
  const std::string why = "a component holds fewer than " + std::to_string(minSupport) + " rows";
  for (const TSetAsideFits& sample : samples) {
    // Samples with nothing set aside are skipped first, so a sample with no finished fit (0 of 0)
    // does not reach the warning below.
    if (sample.SetAside == 0) continue;
    if (sample.SetAside == sample.Fits)
      lines.push_back("   Warning: every fit of " + sample.Sample + " (" + std::to_string(sample.Fits) +
                      ") is degenerate (" + why + "); its model was chosen among them");
    else
      lines.push_back("   Degenerate fits set aside for " + sample.Sample + ": " +
                      std::to_string(sample.SetAside) + " of " + std::to_string(sample.Fits) + " (" + why +
                      ")");
  }
  return lines;
}

}  // namespace quillon
