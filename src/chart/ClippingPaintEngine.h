#pragma once
// The common part of paint engines for formats that cannot clip: they get
// every primitive in device pixels together with the painter's clip
// rectangle and cut it themselves.
#include <QFont>
#include <QPaintEngine>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <optional>

namespace quillon {

class TClippingPaintEngine : public QPaintEngine {
 public:
  TClippingPaintEngine() : QPaintEngine(AllFeatures) {}

  void updateState(const QPaintEngineState& state) override;
  void drawPath(const QPainterPath& path) override;
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;

 protected:
  // Fills polygons given in device pixels; logicalBounds is the painted
  // object's box before the transform (for gradients relative to it).
  virtual void Fill(const QList<QPolygonF>& polygons, const QRectF& logicalBounds, Qt::FillRule rule) = 0;
  // Strokes a polyline given in device pixels with Pen.
  virtual void Stroke(const QPolygonF& line) = 0;
  // Reads the painter's clip into Clip (device pixels; none without one).
  // The chart clips to rectangles, so any other clip counts by its bounds.
  void UpdateClip();
  // The pen's width in device pixels.
  double PenWidth() const;

  QTransform Transform;
  QPen Pen;
  QBrush Brush;
  QFont Font;
  double Opacity = 1.0;
  std::optional<QRectF> Clip;
};

}  // namespace quillon
