/*
 * Cuts a polyline into dashes in one walk along it, carrying the current pattern entry and its
 * unused length across corners.
 */
#include "DashedLine.h"

#include <QLineF>
#include <algorithm>

namespace quillon {

std::vector<QPolygonF> DashPolyline(const QPolygonF& line, const std::vector<double>& pattern) {
  double period = 0;
  for (const double length : pattern) period += std::max(0.0, length);
  if (line.size() < 2 || !(period > 0)) return {line};
  std::vector<QPolygonF> dashes;
  std::size_t part = 0;      // the pattern's entry being walked: even on, odd off
  double left = pattern[0];  // of that entry
  QPolygonF dash;
  auto on = [&] { return part % 2 == 0; };
  if (on()) dash << line.front();
  for (qsizetype i = 1; i < line.size(); ++i) {
    const QLineF segment(line[i - 1], line[i]);
    const double length = segment.length();
    double at = 0;  // walked along this segment
    // With pattern 4, 2 a segment of length 10 closes a dash at 4 and opens one at 6; the last 4
    // does not exceed left, so the loop stops.
    while (length - at > left) {
      at += left;
      const QPointF p = segment.pointAt(at / length);
      if (on()) {
        dash << p;
        if (dash.size() >= 2) dashes.push_back(dash);
        dash.clear();
      } else {
        dash << p;
      }
      part = (part + 1) % pattern.size();
      left = std::max(0.0, pattern[part]);
    }
    left -= length - at;
    if (on()) dash << line[i];
  }
  // A dash still open at the line's end is kept, even if cut short.
  if (on() && dash.size() >= 2) dashes.push_back(dash);
  return dashes;
}

}  // namespace quillon
