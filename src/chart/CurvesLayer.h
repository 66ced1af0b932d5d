#pragma once
// The mixture and component curves, painted by the chart itself as one
// polyline each from the points it hands over. Qt Charts strokes a whole
// outline of every line series for hit testing whenever its points change,
// and paints it segment by segment, each a path of its own in PDF and SVG
// (overlapping caps that a reader shows as beads along the curve); a
// polyline is one path, laid out only when painted.
#include <QList>
#include <QPointF>
#include <vector>

#include "PlotLayer.h"

QT_BEGIN_NAMESPACE
class QLineSeries;
QT_END_NAMESPACE

namespace quillon {

class TCurvesLayer : public TPlotLayer {
 public:
  // Curve c is painted with the pen of series[c], while that is visible.
  TCurvesLayer(TMixtureChart& chart, std::vector<QLineSeries*> series);

  void SetPoints(std::size_t curve, QList<QPointF> points);
  const QList<QPointF>& Points(std::size_t curve) const { return Shown[curve]; }

 protected:
  void PaintIn(QPainter& painter, const TPlotMapping& map) override;

 private:
  std::vector<QLineSeries*> Series;
  std::vector<QList<QPointF>> Shown;
};

}  // namespace quillon
