#include "ClippedPaintDevice.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <algorithm>

#include "ClippingPaintEngine.h"
#include "PolygonClip.h"

namespace quillon {

class TClippedPaintEngine : public TClippingPaintEngine {
 public:
  explicit TClippedPaintEngine(QPaintDevice& target) : Target(target) {}

  bool begin(QPaintDevice*) override {
    Transform = {};
    Clip.reset();
    return Out.begin(&Target);
  }
  bool end() override {
    Flush();
    return Out.end();
  }
  Type type() const override { return QPaintEngine::User; }

  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
    Flush();
    Out.setTransform(Transform);
    Out.drawPixmap(r, pixmap, source);
  }

  // Text is drawn as the outlines of its glyphs, so the picture looks the
  // same where its font is missing; the text itself follows, invisible, for
  // searching, copying and readers of the file.
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    UpdateClip();
    if (Clip && !Clip->contains(Transform.map(p))) return;
    Flush();
    Out.setTransform(Transform);
    Out.setOpacity(Opacity);
    QFont font = item.font();
    if (font.pixelSize() <= 0) font.setPixelSize(std::max(1, qRound(font.pointSizeF() * 96.0 / 72.0)));
    QPainterPath glyphs;
    glyphs.addText(p, font, item.text());
    Out.fillPath(glyphs, Pen.brush().style() == Qt::SolidPattern ? Pen.brush() : QBrush(Pen.color()));
    Out.setFont(font);
    Out.setPen(Qt::transparent);
    Out.drawText(p, item.text());
  }

 protected:
  void Fill(const QList<QPolygonF>& polygons, const QRectF& logicalBounds, Qt::FillRule rule) override {
    Flush();
    Out.resetTransform();
    Out.setOpacity(Opacity);
    Out.setPen(Qt::NoPen);
    QBrush brush = Brush;
    // A gradient relative to the object would now be relative to each cut
    // piece: pin it to the object's box in device pixels instead.
    if (const QGradient* g = Brush.gradient();
        g && g->type() == QGradient::LinearGradient && g->coordinateMode() == QGradient::ObjectBoundingMode) {
      const auto* linear = static_cast<const QLinearGradient*>(g);
      const QRectF box = Transform.mapRect(logicalBounds);
      auto at = [&](QPointF f) { return box.topLeft() + QPointF(f.x() * box.width(), f.y() * box.height()); };
      QLinearGradient pinned(at(linear->start()), at(linear->finalStop()));
      pinned.setStops(linear->stops());
      brush = QBrush(pinned);
    }
    Out.setBrush(brush);
    for (const QPolygonF& polygon : polygons) {
      const QPolygonF cut = Clip ? ClipPolygon(polygon, *Clip) : polygon;
      if (!cut.isEmpty()) Out.drawPolygon(cut, rule);
    }
  }

  // A curve arrives one segment at a time; pieces that continue the previous
  // one in the same pen are joined, so a writer gets one polyline per curve
  // instead of thousands (an SVG shrinks from megabytes to kilobytes).
  void Stroke(const QPolygonF& line) override {
    QPen pen = Pen;
    pen.setWidthF(PenWidth());
    pen.setCosmetic(false);
    for (const QPolygonF& piece : Clip ? ClipPolyline(line, *Clip) : std::vector<QPolygonF>{line}) {
      if (piece.size() < 2) continue;
      if (Pending.size() > 1 && pen == PendingPen && Opacity == PendingOpacity &&
          Pending.last() == piece.first()) {
        Pending.append(piece.mid(1));
        continue;
      }
      Flush();
      Pending = piece;
      PendingPen = pen;
      PendingOpacity = Opacity;
    }
  }

 private:
  void Flush() {
    if (Pending.size() < 2) return;
    Out.resetTransform();
    Out.setOpacity(PendingOpacity);
    Out.setPen(PendingPen);
    Out.setBrush(Qt::NoBrush);
    Out.drawPolyline(Pending);
    Pending.clear();
  }

  QPolygonF Pending;
  QPen PendingPen;
  double PendingOpacity = 1.0;

  QPaintDevice& Target;
  QPainter Out;
};

TClippedPaintDevice::TClippedPaintDevice(QPaintDevice& target)
    : Target(target), Engine(std::make_unique<TClippedPaintEngine>(target)) {}

TClippedPaintDevice::~TClippedPaintDevice() = default;

QPaintEngine* TClippedPaintDevice::paintEngine() const { return Engine.get(); }

int TClippedPaintDevice::metric(PaintDeviceMetric metric) const {
  // Reached through QPaintDevice's own metric access of the target.
  switch (metric) {
    case PdmWidth:
      return Target.width();
    case PdmHeight:
      return Target.height();
    case PdmWidthMM:
      return Target.widthMM();
    case PdmHeightMM:
      return Target.heightMM();
    case PdmNumColors:
      return Target.colorCount();
    case PdmDepth:
      return Target.depth();
    case PdmDpiX:
      return Target.logicalDpiX();
    case PdmDpiY:
      return Target.logicalDpiY();
    case PdmPhysicalDpiX:
      return Target.physicalDpiX();
    case PdmPhysicalDpiY:
      return Target.physicalDpiY();
    case PdmDevicePixelRatio:
      return static_cast<int>(Target.devicePixelRatio());
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(Target.devicePixelRatioFScale());
  }
  return 0;
}

}  // namespace quillon
