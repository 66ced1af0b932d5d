// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ranges of the chart's axes and the mapping from data units to the chart's
// pixels: plain values, shared by the chart, its layers and their tests.
#include <QRectF>

namespace quillon {

struct TAxisRange {
  double Min = 0;
  double Max = 0;
  friend bool operator==(const TAxisRange&, const TAxisRange&) = default;
};

// From data units to the chart's own coordinates, for the ranges shown now.
struct TPlotMapping {
  QRectF Plot;
  TAxisRange X, Y;
  double PixelX(double x) const;
  double PixelY(double y) const;
  // The way back, from the chart's pixels to data units.
  double DataX(double pixel) const;
  double DataY(double pixel) const;
  // The box between two corners in data units, normalised.
  QRectF Box(double x0, double y0, double x1, double y1) const;
};

}  // namespace quillon
