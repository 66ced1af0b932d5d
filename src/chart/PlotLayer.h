#pragma once
// Pictures the chart paints itself inside its plot area, in data units,
// stacked between the grid and the series: the histogram bars at the
// bottom, then anything that stands behind the markers and curves (a band
// of levels, say). Each layer is a graphics item of the chart, so the
// screen, the bitmaps and every vector format draw it like the series.
#include <QGraphicsItem>
#include <QPointF>
#include <QRectF>

#include "PlotMapping.h"

namespace quillon {

class TMixtureChart;

// Depths of the layers among the chart's items: Qt Charts puts the grid at
// 2, the axes at 3 and every series at 4; a deeper layer is painted first.
// The curves lie just under the series, where the markers are.
inline constexpr double BarsLayerDepth = 3.5;
inline constexpr double BehindMarkerLayerDepth = 3.75;
inline constexpr double CurvesLayerDepth = 3.9;

class TPlotLayer : public QGraphicsItem {
 public:
  // Joins chart's picture at depth; the chart owns the item.
  TPlotLayer(TMixtureChart& chart, double depth);

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) final;
  // To be called when the plot area's size changes.
  void Resized() { prepareGeometryChange(); }

 protected:
  // Paints in the chart's coordinates, clipped to the plot area.
  virtual void PaintIn(QPainter& painter, const TPlotMapping& map) = 0;
  TMixtureChart& Chart;
};

}  // namespace quillon
