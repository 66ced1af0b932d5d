// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Thinning a curve of many grid points to what a plot of a given size can
// show: a few points per pixel column, and straight runs cut to their ends.
// The line drawn through the kept points stays within a quarter of a pixel
// of every grid point in view.
#include <QList>
#include <QPointF>
#include <QSizeF>

#include "PlotMapping.h"

namespace quillon {

// How far, in pixels, a thinned curve may run from its grid points.
inline constexpr double CurveTolerance = 0.25;

// Drops the points a straight line from the last kept one passes within
// tolerance (vertically, in pixels) of; the first and last points stay.
QList<QPointF> SimplifiedCurve(const QList<QPointF>& points, double pixelsPerX, double pixelsPerY,
                               double tolerance);

// The points of a curve on an ascending grid (x increasing) that a plot of
// plot pixels shows over the ranges x and y: the visible slice with one
// point beyond each end, of each pixel column its first, lowest, highest and
// last point, then simplified. A curve of at most four points per column is
// returned whole.
QList<QPointF> ThinnedCurve(const QList<QPointF>& all, TAxisRange x, TAxisRange y, QSizeF plot);

}  // namespace quillon
