#include "PlotLayer.h"

#include <QPainter>

#include "MixtureChart.h"

namespace quillon {

double TPlotMapping::PixelX(double x) const {
  const double width = X.Max - X.Min;
  return Plot.left() + (width > 0 ? (x - X.Min) / width : 0.0) * Plot.width();
}

double TPlotMapping::PixelY(double y) const {
  const double height = Y.Max - Y.Min;
  return Plot.bottom() - (height > 0 ? (y - Y.Min) / height : 0.0) * Plot.height();
}

QRectF TPlotMapping::Box(double x0, double y0, double x1, double y1) const {
  return QRectF(QPointF(PixelX(x0), PixelY(y0)), QPointF(PixelX(x1), PixelY(y1))).normalized();
}

TPlotLayer::TPlotLayer(TMixtureChart& chart, double depth) : QGraphicsItem(chart.chart()), Chart(chart) {
  setZValue(depth);
}

QRectF TPlotLayer::boundingRect() const { return Chart.chart()->rect(); }

void TPlotLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const TPlotMapping map{Chart.chart()->plotArea(), Chart.XRange(), Chart.YRange()};
  if (map.Plot.width() <= 0 || map.Plot.height() <= 0) return;
  painter->save();
  painter->setClipRect(map.Plot, Qt::IntersectClip);
  PaintIn(*painter, map);
  painter->restore();
}

}  // namespace quillon
