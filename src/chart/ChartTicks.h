// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where an axis puts its ticks and how many decimals their labels show:
// round steps (1, 2, 2.5 or 5 times a power of ten), chosen from the room
// the axis has. Plain arithmetic, without the chart.
#include <functional>

#include "PlotMapping.h"

namespace quillon {

// A step of 1, 2, 2.5 or 5 times a power of ten that divides span into at
// most about count parts; 1 for a span that is not a positive number.
double RoundStep(double span, int count);

// Decimals that show every multiple of step exactly (0.25 needs two, 25 and
// 5 none, so whole ticks never carry a ".0").
int StepDecimals(double step);

// The next round step below step (5 to 2.5, 2.5 to 2, 2 to 1, 1 to 0.5).
double FinerStep(double step);

// A step of about one tick per spacing pixels over range, on an axis of
// pixels. A small figure (a journal's column) has room for few ticks, and a
// step rounded up from so few could leave a single labelled tick: there the
// step grows finer, up to three ticks, while labelRoom(step), the pixels a
// tick label at that step needs along the axis, still fits between two.
double TickStep(TAxisRange range, double pixels, int spacing,
                const std::function<double(double step)>& labelRoom);

}  // namespace quillon
