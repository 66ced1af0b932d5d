#pragma once
// The histogram's bars, painted as rectangles: Qt's fill of one outline
// around hundreds of bars costs ten times as much and made every redraw lag.
#include <QColor>
#include <QRectF>
#include <vector>

#include "PlotLayer.h"

namespace quillon {

class THistogramBarsLayer : public TPlotLayer {
 public:
  explicit THistogramBarsLayer(TMixtureChart& chart) : TPlotLayer(chart, BarsLayerDepth) {}

  // Each bar from (left, 0) to (right, count), in data units.
  void SetBars(std::vector<QRectF> bars);
  const std::vector<QRectF>& Bars() const { return BarBoxes; }
  // One colour for all, or each bar its own from palette(bar).
  void SetColours(QColor colour, bool perBar);

 protected:
  void PaintIn(QPainter& painter, const TPlotMapping& map) override;

 private:
  std::vector<QRectF> BarBoxes;
  QColor Colour;
  bool PerBar = false;
};

}  // namespace quillon
