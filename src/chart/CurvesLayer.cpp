/*
 * Keeps the latest points of each curve and strokes them in pixels when the layer is painted.
 * SetPoints only stores them and asks for a repaint; PaintIn reads mapping, pens and visibility
 * afresh each time, so changes to these need no new points.
 */
#include "CurvesLayer.h"

#include <QLineF>
#include <QLineSeries>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include "SvgPaintDevice.h"

namespace quillon {

// Shown is sized from the member because the parameter has been moved from by then; this needs
// Series declared before Shown.
TCurvesLayer::TCurvesLayer(TMixtureChart& chart, std::vector<QLineSeries*> series)
    : TPlotLayer(chart, CurvesLayerDepth), Series(std::move(series)), Shown(Series.size()) {}

void TCurvesLayer::SetPoints(std::size_t curve, QList<QPointF> points) {
  Shown[curve] = std::move(points);
  update();
}

void TCurvesLayer::PaintIn(QPainter& painter, const TPlotMapping& map) {
  painter.setBrush(Qt::NoBrush);
  // A bitmap strokes short lines one by one far faster than the outline of a
  // whole curve; a vector picture takes the curve as one path.
  const bool bitmap = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
  QPolygonF line;
  QList<QLineF> segments;
  for (std::size_t c = 0; c < Shown.size(); ++c) {
    const QList<QPointF>& points = Shown[c];
    if (points.size() < 2 || !Series[c]->isVisible()) continue;
    line.resize(points.size());
    for (qsizetype i = 0; i < points.size(); ++i)
      line[i] = QPointF(map.PixelX(points[i].x()), map.PixelY(points[i].y()));
    const QPen pen = Series[c]->pen();
    painter.setPen(pen);
    BeginSvgGroup(painter, c == 0 ? "mixture" : "components");
    // Dashed pens stay with the polyline, as separate segments would each start the dash pattern
    // anew.
    if (bitmap && pen.style() == Qt::SolidLine) {
      segments.resize(line.size() - 1);
      for (qsizetype i = 1; i < line.size(); ++i) segments[i - 1] = QLineF(line[i - 1], line[i]);
      painter.drawLines(segments);
    } else {
      painter.drawPolyline(line);
    }
  }
}

}  // namespace quillon
