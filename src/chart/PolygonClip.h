#pragma once
// Clipping to a rectangle for painters whose output format cannot clip.
#include <QPolygonF>
#include <QRectF>
#include <vector>

namespace quillon {

// The parts of an open polyline inside clip (edges included), in order; a
// polyline that leaves and re-enters the rectangle comes back in pieces.
std::vector<QPolygonF> ClipPolyline(const QPolygonF& line, const QRectF& clip);

// A closed polygon cut to clip (Sutherland-Hodgman); empty when nothing of it
// lies inside. A concave polygon may keep zero-width edges along the border.
QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& clip);

}  // namespace quillon
