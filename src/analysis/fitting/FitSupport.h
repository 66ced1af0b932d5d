// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which fitted models are too thinly supported to be chosen. EM can shrink a
// component onto one value or a few: its deviation falls to the floor, its
// likelihood grows without bound and the BIC then prefers the model, although
// the component describes a single row rather than the table.
#include <string>
#include <vector>

#include "core/Records.h"

namespace quillon {

// The rows component j of a finished fit holds: its weight times the values fitted.
double ComponentSupport(const TSingleFitResults& task, std::size_t j);

// Whether a finished fit has a component holding fewer than minSupport rows.
// A spike that holds many rows (a mass of exact zeros) is no collapse and
// passes. minSupport 0 (or below) sets no fit aside.
bool IsDegenerateFit(const TSingleFitResults& task, int minSupport);

// The title of the column the decompositions table gains when some of its
// fits are degenerate ("yes" in their rows, "no" in the others). Without a
// degenerate fit the table keeps its usual columns, so its files stay as they were.
inline constexpr const char* DegenerateColumnTitle = "Degenerate";

// What the model choice set aside for one sample.
struct TSetAsideFits {
  std::string Sample;
  int Fits = 0;      // finished fits of the sample
  int SetAside = 0;  // of them degenerate
};

// The log lines that say, per sample with any, how many fits were set aside
// and why; with every fit of a sample degenerate, that its model was chosen
// among them all the same. Empty when nothing was set aside.
std::vector<std::string> SetAsideLines(const std::vector<TSetAsideFits>& samples, int minSupport);

}  // namespace quillon
