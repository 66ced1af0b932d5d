/*
 * Turns paths and polygons into device pixels and passes them to the derived engine's Fill and
 * Stroke. The painter's state is copied as it changes, while the clip is refreshed at the start of
 * each drawing call here. Filling comes before stroking, so the outline lies on top.
 */
#include "ClippingPaintEngine.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

namespace quillon {

void TClippingPaintEngine::updateState(const QPaintEngineState& state) {
  const DirtyFlags dirty = state.state();
  if (dirty & DirtyTransform) Transform = state.transform();
  if (dirty & DirtyPen) Pen = state.pen();
  if (dirty & DirtyBrush) Brush = state.brush();
  if (dirty & DirtyOpacity) Opacity = state.opacity();
  if (dirty & DirtyFont) Font = state.font();
  // The clip is read from the painter at each drawing call: it knows how
  // saved and restored states combine.
}

void TClippingPaintEngine::UpdateClip() {
  const QPainter* p = painter();
  if (p && p->hasClipping())
    Clip = p->combinedTransform().mapRect(p->clipBoundingRect());
  else
    Clip.reset();
}

double TClippingPaintEngine::PenWidth() const {
  double width = Pen.widthF();
  if (width <= 0) width = 1;
  // The scale is the length of a mapped horizontal unit: a pen of 2 under a doubling transform
  // becomes 4, and a purely vertical stretch leaves it alone.
  if (!Pen.isCosmetic()) width *= QLineF(Transform.map(QPointF(0, 0)), Transform.map(QPointF(1, 0))).length();
  return width;
}

void TClippingPaintEngine::drawPath(const QPainterPath& path) {
  UpdateClip();
  if (Brush.style() != Qt::NoBrush)
    Fill(path.toFillPolygons(Transform), path.boundingRect(), path.fillRule());
  if (Pen.style() != Qt::NoPen)
    for (const QPolygonF& line : path.toSubpathPolygons(Transform)) Stroke(line);
}

void TClippingPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
  UpdateClip();
  QPolygonF logical(count);
  for (int i = 0; i < count; ++i) logical[i] = points[i];
  QPolygonF polygon = Transform.map(logical);
  if (mode == PolylineMode) {
    if (Pen.style() != Qt::NoPen) Stroke(polygon);
    return;
  }
  if (Brush.style() != Qt::NoBrush)
    Fill({polygon}, logical.boundingRect(), mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
  // Repeating the first point closes the outline. The count is tested because first() needs a
  // point to return.
  if (Pen.style() != Qt::NoPen && count > 0) Stroke(polygon << polygon.first());
}

}  // namespace quillon
