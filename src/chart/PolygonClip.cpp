/*
 * Cuts polylines and polygons to a rectangle by arithmetic alone. An open line is cut segment by
 * segment, and the results are chained into one piece until the line leaves the rectangle. A
 * closed polygon passes the four edges in turn, each working on the outline the edge before it
 * left.
 */
#include "PolygonClip.h"

#include <functional>
#include <utility>

namespace quillon {

namespace {

// Liang-Barsky: the part of the segment a-b inside clip as parameters t0 <= t1.
bool ClipSegment(QPointF a, QPointF b, const QRectF& clip, double& t0, double& t1) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  // One entry per side: left, right, top, bottom. A negative p means the segment heads inwards
  // across that side and can raise t0; a positive p means outwards and can lower t1. From x = 0 to
  // 10 with a clip of 2..8, t0 becomes 0.2 and t1 0.8.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - clip.left(), clip.right() - a.x(), a.y() - clip.top(), clip.bottom() - a.y()};
  t0 = 0;
  t1 = 1;
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side: wholly outside it, or not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  return true;
}

QPointF At(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

}  // namespace

std::vector<QPolygonF> ClipPolyline(const QPolygonF& line, const QRectF& clip) {
  std::vector<QPolygonF> pieces;
  if (line.size() == 1) {
    if (clip.contains(line[0])) pieces.push_back(line);
    return pieces;
  }
  QPolygonF current;
  for (qsizetype i = 0; i + 1 < line.size(); ++i) {
    const QPointF a = line[i], b = line[i + 1];
    double t0 = 0, t1 = 1;
    if (!ClipSegment(a, b, clip, t0, t1)) {
      if (!current.isEmpty()) pieces.push_back(std::exchange(current, {}));
      continue;
    }
    if (current.isEmpty() || t0 > 0) {
      if (!current.isEmpty()) pieces.push_back(std::exchange(current, {}));
      current << At(a, b, t0);
    }
    current << At(a, b, t1);
    // An end before b means the line has left the rectangle, so the piece is complete.
    if (t1 < 1) pieces.push_back(std::exchange(current, {}));
  }
  if (!current.isEmpty()) pieces.push_back(current);
  return pieces;
}

QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& clip) {
  using TInside = std::function<bool(QPointF)>;
  using TCross = std::function<QPointF(QPointF, QPointF)>;
  // The division holds because a crossing is asked for only when a and b lie on different sides of
  // the edge, so their coordinates differ.
  auto crossX = [](double x) {
    return [x](QPointF a, QPointF b) { return At(a, b, (x - a.x()) / (b.x() - a.x())); };
  };
  auto crossY = [](double y) {
    return [y](QPointF a, QPointF b) { return At(a, b, (y - a.y()) / (b.y() - a.y())); };
  };
  const std::pair<TInside, TCross> edges[] = {
      {[&](QPointF p) { return p.x() >= clip.left(); }, crossX(clip.left())},
      {[&](QPointF p) { return p.x() <= clip.right(); }, crossX(clip.right())},
      {[&](QPointF p) { return p.y() >= clip.top(); }, crossY(clip.top())},
      {[&](QPointF p) { return p.y() <= clip.bottom(); }, crossY(clip.bottom())},
  };
  QPolygonF out = polygon;
  // A repeated closing point is dropped, as the loop below joins the last point to the first
  // itself.
  if (out.size() > 1 && out.first() == out.last()) out.removeLast();
  for (const auto& [inside, cross] : edges) {
    if (out.isEmpty()) break;
    const QPolygonF in = std::exchange(out, {});
    for (qsizetype i = 0; i < in.size(); ++i) {
      const QPointF cur = in[i], prev = in[(i + in.size() - 1) % in.size()];
      if (inside(cur)) {
        if (!inside(prev)) out << cross(prev, cur);
        out << cur;
      } else if (inside(prev)) {
        out << cross(prev, cur);
      }
    }
  }
  return out.size() >= 3 ? out : QPolygonF{};
}

}  // namespace quillon
