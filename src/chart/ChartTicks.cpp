// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartTicks.h"

#include <algorithm>
#include <cmath>

namespace quillon {

double RoundStep(double span, int count) {
  if (!(span > 0) || !std::isfinite(span)) return 1.0;
  // A span of 70 in 8 parts gives raw 8.75 and power 1; no mantissa reaches that, so the step is
  // 10.
  const double raw = span / std::max(count, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double mantissa : {1.0, 2.0, 2.5, 5.0})
    if (mantissa * power >= raw * (1 - 1e-9)) return mantissa * power;
  return 10.0 * power;
}

int StepDecimals(double step) {
  if (!(step > 0) || !std::isfinite(step)) return 0;
  // For 0.25 the power is -1 and the mantissa 2.5, which needs one decimal more than the power
  // says: 2. The small addition keeps a logarithm just below a whole number from losing a power.
  const double power = std::floor(std::log10(step) + 1e-9);
  const double mantissa = step / std::pow(10.0, power);
  return std::max(0, -static_cast<int>(power) + (std::abs(mantissa - 2.5) < 1e-6 ? 1 : 0));
}

double FinerStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double mantissa = step / power;
  if (mantissa > 4) return 2.5 * power;
  if (mantissa > 2.2) return 2 * power;
  if (mantissa > 1.5) return power;
  return 0.5 * power;
}

double TickStep(TAxisRange range, double pixels, int spacing,
                const std::function<double(double step)>& labelRoom) {
  const double span = range.Max - range.Min;
  double step = RoundStep(span, std::max(2, static_cast<int>(pixels / std::max(spacing, 1))));
  if (!(span > 0) || !std::isfinite(span) || !(pixels > 0)) return step;
  // Where the labels fit, a span of 9 at step 5 holds 1.8 steps, so 2.5 is tried and gives 3.6,
  // which ends the loop.
  for (int finer = 0; finer < 4 && span / step < 3; ++finer) {
    const double next = FinerStep(step);
    if (pixels * next / span < labelRoom(next)) break;
    step = next;
  }
  return step;
}

}  // namespace quillon
