// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlotMapping.h"

namespace quillon {

// A range without width puts every value at the left edge instead of dividing by zero. With the
// plot 200 pixels wide from 50 and a range of 0..10, 2.5 lands at 100.
double TPlotMapping::PixelX(double x) const {
  const double width = X.Max - X.Min;
  return Plot.left() + (width > 0 ? (x - X.Min) / width : 0.0) * Plot.width();
}

// Pixels grow downwards and data upwards, so heights are measured from the bottom edge.
double TPlotMapping::PixelY(double y) const {
  const double height = Y.Max - Y.Min;
  return Plot.bottom() - (height > 0 ? (y - Y.Min) / height : 0.0) * Plot.height();
}

double TPlotMapping::DataX(double pixel) const {
  return Plot.width() > 0 ? X.Min + (pixel - Plot.left()) / Plot.width() * (X.Max - X.Min) : X.Min;
}

double TPlotMapping::DataY(double pixel) const {
  return Plot.height() > 0 ? Y.Min + (Plot.bottom() - pixel) / Plot.height() * (Y.Max - Y.Min) : Y.Min;
}

QRectF TPlotMapping::Box(double x0, double y0, double x1, double y1) const {
  return QRectF(QPointF(PixelX(x0), PixelY(y0)), QPointF(PixelX(x1), PixelY(y1))).normalized();
}

}  // namespace quillon
