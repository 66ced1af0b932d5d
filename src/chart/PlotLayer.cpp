/*
 * Gives chart layers their common frame: an item that is a child of the chart, and a paint step
 * that builds the mapping from the current ranges and passes it to PaintIn.
 */
#include "PlotLayer.h"

#include <QPainter>

#include "MixtureChart.h"

namespace quillon {

TPlotLayer::TPlotLayer(TMixtureChart& chart, double depth) : QGraphicsItem(chart.chart()), Chart(chart) {
  setZValue(depth);
}

QRectF TPlotLayer::boundingRect() const { return Chart.chart()->rect(); }

void TPlotLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const TPlotMapping map{Chart.chart()->plotArea(), Chart.XRange(), Chart.YRange()};
  if (map.Plot.width() <= 0 || map.Plot.height() <= 0) return;
  painter->save();
  // Intersecting keeps a clip the painter already has.
  painter->setClipRect(map.Plot, Qt::IntersectClip);
  PaintIn(*painter, map);
  painter->restore();
}

}  // namespace quillon
