// SPDX-License-Identifier: GPL-3.0-or-later
#include "CurveThinning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon {

// One pass: the slopes from the anchor that stay close to every point passed
// over narrow to a cone, and a point outside it becomes the next anchor. The
// flat tails of the components shrink to their ends, and every kept stroke
// costs Qt a join to lay out and a segment to paint.
QList<QPointF> SimplifiedCurve(const QList<QPointF>& points, double pixelsPerX, double pixelsPerY,
                               double tolerance) {
  if (points.size() <= 2 || !(pixelsPerX > 0) || !(pixelsPerY > 0)) return points;
  auto pixel = [&](const QPointF& p) { return QPointF(p.x() * pixelsPerX, p.y() * pixelsPerY); };
  QList<QPointF> kept;
  kept.append(points.front());
  QPointF anchor = pixel(points.front());
  double low = -std::numeric_limits<double>::infinity(), high = std::numeric_limits<double>::infinity();
  for (qsizetype i = 1; i < points.size(); ++i) {
    const QPointF p = pixel(points[i]);
    const double dx = p.x() - anchor.x();
    const double slope = dx > 0 ? (p.y() - anchor.y()) / dx : 0.0;
    if (dx > 0 && slope >= low && slope <= high) {
      low = std::max(low, (p.y() - tolerance - anchor.y()) / dx);
      high = std::min(high, (p.y() + tolerance - anchor.y()) / dx);
      continue;
    }
    // The point before this one ends the stroke and anchors the next.
    const qsizetype end = i - 1;
    if (kept.back() != points[end]) kept.append(points[end]);
    anchor = pixel(points[end]);
    const double dxEnd = p.x() - anchor.x();
    low = -std::numeric_limits<double>::infinity();
    high = std::numeric_limits<double>::infinity();
    if (dxEnd > 0) {
      low = (p.y() - tolerance - anchor.y()) / dxEnd;
      high = (p.y() + tolerance - anchor.y()) / dxEnd;
    } else {
      kept.append(points[i]);
      anchor = p;
    }
  }
  if (kept.back() != points.back()) kept.append(points.back());
  return kept;
}

QList<QPointF> ThinnedCurve(const QList<QPointF>& all, TAxisRange x, TAxisRange y, QSizeF plot) {
  const int columns = std::max(1, static_cast<int>(plot.width()));
  if (all.size() <= 4 * static_cast<qsizetype>(columns) || !(x.Max > x.Min)) return all;
  const double columnWidth = (x.Max - x.Min) / columns;
  const double pixelsPerY = y.Max > y.Min ? plot.height() / (y.Max - y.Min) : 0.0;
  // The grid ascends: the visible slice, with one point beyond each end so
  // the curve runs to the plot's border.
  auto first =
      std::lower_bound(all.begin(), all.end(), x.Min, [](const QPointF& p, double v) { return p.x() < v; });
  auto last = std::upper_bound(first, all.end(), x.Max, [](double v, const QPointF& p) { return v < p.x(); });
  if (first != all.begin()) --first;
  if (last != all.end()) ++last;
  QList<QPointF> shown;
  shown.reserve(4 * columns + 4);
  for (auto it = first; it != last;) {
    const auto column = std::floor((it->x() - x.Min) / columnWidth);
    auto end = it;
    auto low = it, high = it;
    while (end != last && std::floor((end->x() - x.Min) / columnWidth) == column) {
      if (end->y() < low->y()) low = end;
      if (end->y() > high->y()) high = end;
      ++end;
    }
    // First, lowest, highest and last of the column, in their own order.
    auto keep = {it, std::min(low, high), std::max(low, high), end - 1};
    auto previous = last;
    for (auto point : keep)
      if (point != previous) {
        shown.append(*point);
        previous = point;
      }
    it = end;
  }
  return SimplifiedCurve(shown, 1.0 / columnWidth, pixelsPerY, CurveTolerance);
}

}  // namespace quillon
