#pragma once
// Dashes as geometry, for picture formats whose readers each draw their
// stock dash styles with lengths of their own.
#include <QPolygonF>
#include <vector>

namespace quillon {

// The dashes of an open polyline under pattern (on, off, on, ... lengths in
// the polyline's units, repeated), counted from its first point: each dash
// a polyline of its own, bending with the line where it spans a corner.
// A pattern without a positive length leaves the line whole.
std::vector<QPolygonF> DashPolyline(const QPolygonF& line, const std::vector<double>& pattern);

}  // namespace quillon
