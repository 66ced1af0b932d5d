// SPDX-License-Identifier: GPL-3.0-or-later
#include "SvgPaintDevice.h"

#include <QFontInfo>
#include <QLineF>
#include <QPainter>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ClippingPaintEngine.h"
#include "PolygonClip.h"

namespace quillon {

namespace {

constexpr double DotsPerInch = 96;
constexpr double MmPerPixel = 25.4 / DotsPerInch;

// Three decimals with trailing zeros cut: 12.500 becomes 12.5 and 100.000 becomes 100, where the
// decimal point stops the cutting. Values that would round to zero return early, which also avoids
// "-0".
QString Number(double value) {
  if (std::abs(value) < 5e-4) return "0";
  QString text = QString::number(value, 'f', 3);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  return text;
}

// Escapes angle brackets, ampersands and double quotes, so the result fits both element text and
// the double-quoted attributes used here.
QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

QString Colour(const QColor& colour) { return colour.name(QColor::HexRgb); }

QString Points(const QPolygonF& polygon) {
  QString text;
  text.reserve(polygon.size() * 14);
  for (const QPointF& p : polygon) {
    if (!text.isEmpty()) text += ' ';
    text += Number(p.x()) + ',' + Number(p.y());
  }
  return text;
}

}  // namespace

// Turns paint calls into SVG elements collected as text per group. Fills and texts are written at
// once, while a stroke waits in Pending in case the next one continues it. Whatever ends that wait
// must call Flush first, or elements would come out in a different order than they were painted.
// The document is put together only in end.
class TSvgPaintEngine : public TClippingPaintEngine {
 public:
  explicit TSvgPaintEngine(TSvgPaintDevice& device) : Device(device) {}

  // Everything is reset, so painting on the same device again starts a new document.
  bool begin(QPaintDevice*) override {
    Groups.clear();
    Order.clear();
    Pending.clear();
    Current = "figure";
    Transform = {};
    Clip.reset();
    return true;
  }

  bool end() override {
    // The last stroke may still be waiting and must reach its group before the groups are joined.
    Flush();
    const QSizeF size = Device.Size;
    QString out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
    // The size is given in millimetres and the viewBox in pixels, so all coordinates can stay in
    // pixels: 96 of them span 25.4 mm.
    out += QString(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%1mm\" height=\"%2mm\" "
               "viewBox=\"0 0 %3 %4\">\n")
               .arg(QString::number(size.width() * MmPerPixel, 'f', 2),
                    QString::number(size.height() * MmPerPixel, 'f', 2), Number(size.width()),
                    Number(size.height()));
    if (!Device.Title.isEmpty()) out += "<title>" + Escaped(Device.Title) + "</title>\n";
    // Order holds the groups by first use. The map sorts by id, which would change what is painted
    // over what.
    for (const QString& id : Order) {
      out += "<g id=\"" + Escaped(id) + "\">\n";
      out += Groups[id];
      out += "</g>\n";
    }
    out += "</svg>\n";
    Device.Document = out.toUtf8();
    return true;
  }

  Type type() const override { return QPaintEngine::User; }

  // The chart paints no pictures.
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QString text = item.text();
    if (text.trimmed().isEmpty() || Pen.style() == Qt::NoPen || Pen.color().alpha() == 0) return;
    UpdateClip();
    const QPointF at = Transform.map(p);
    // A text is kept or left out whole, judged by its starting point; it is not cut at the clip's
    // edge.
    if (Clip && !Clip->contains(at)) return;
    const QFont font = item.font();
    // Qt reports a pixel size of -1 for a font set in points, so the points are converted: 9 pt
    // gives 12 pixels, written below as 9 pt again.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * DotsPerInch / 72.0;
    // QFontInfo names the family actually in use, which may differ from the one asked for.
    QString attributes = QString("font-family=\"%1\" font-size=\"%2pt\" font-weight=\"%3\"")
                             .arg(Escaped(QFontInfo(font).family()), Number(pixels * 72.0 / DotsPerInch),
                                  font.bold() ? QString("bold") : QString("normal"));
    if (font.italic()) attributes += " font-style=\"italic\"";
    // Readers measure glyphs a little differently; the length the chart was
    // laid out with keeps a centred title centred and a label over its line.
    if (item.width() > 0)
      attributes += " textLength=\"" + Number(item.width()) + "\" lengthAdjust=\"spacing\"";
    attributes += " fill=\"" + Colour(Pen.color()) + "\"" + OpacityAttribute("fill-opacity", Pen.color());
    // The painter's transform (a rotated axis title) goes on the element, so
    // an editor turns the text with it.
    QString place = "x=\"" + Number(at.x()) + "\" y=\"" + Number(at.y()) + "\"";
    // For a plain shift the mapped point is enough. Otherwise x and y must stay unmapped, because
    // the matrix moves them; the mapped point would be transformed twice.
    if (Transform.type() > QTransform::TxTranslate)
      place = "x=\"" + Number(p.x()) + "\" y=\"" + Number(p.y()) + "\"" +
              QString(" transform=\"matrix(%1 %2 %3 %4 %5 %6)\"")
                  .arg(Number(Transform.m11()), Number(Transform.m12()), Number(Transform.m21()),
                       Number(Transform.m22()), Number(Transform.dx()), Number(Transform.dy()));
    // One arg call fills all three places, so a "%1" within the text itself stays as it is.
    Write(QString("<text %1 %2 xml:space=\"preserve\">%3</text>\n").arg(place, attributes, Escaped(text)));
  }

  // A group comes into being only when something is written to it, so an id that gets no elements
  // leaves no empty group behind.
  void SetGroup(const QString& id) {
    if (id != Current) Flush();
    Current = id;
  }

 protected:
  // The pieces of one fill make one path.
  void Fill(const QList<QPolygonF>& polygons, const QRectF&, Qt::FillRule rule) override {
    QColor colour = Brush.color();
    if (Brush.style() == Qt::NoBrush || colour.alpha() == 0) return;
    QString d;
    for (const QPolygonF& polygon : polygons) {
      const QPolygonF cut = Clip ? ClipPolygon(polygon, *Clip) : polygon;
      // What is left of a polygon outside the clip has no area to fill.
      if (cut.size() < 3) continue;
      // The first point follows M, the others L, and Z closes the outline, as in "M0,0L10,0
      // 10,5Z".
      d += 'M' + Points(QPolygonF(cut.begin(), cut.begin() + 1));
      d += 'L' + Points(QPolygonF(cut.begin() + 1, cut.end())) + 'Z';
    }
    if (d.isEmpty()) return;
    // SVG fills by the nonzero rule unless told otherwise, which matches Qt's winding fill, so
    // only the even-odd rule is written out.
    Write(QString("<path d=\"%1\" fill=\"%2\"%3%4 stroke=\"none\"/>\n")
              .arg(d, Colour(colour), OpacityAttribute("fill-opacity", colour),
                   rule == Qt::WindingFill ? QString() : QString(" fill-rule=\"evenodd\"")));
  }

  // A line Qt Charts draws arrives a segment at a time; pieces that
  // continue the previous one in the same pen are joined, so a curve or a
  // marker is one <polyline>.
  void Stroke(const QPolygonF& line) override {
    if (Pen.color().alpha() == 0) return;
    QPen pen = Pen;
    // The width goes into the copy, so comparing pens below also compares the widths drawn.
    pen.setWidthF(PenWidth());
    for (const QPolygonF& piece : Clip ? ClipPolyline(line, *Clip) : std::vector<QPolygonF>{line}) {
      if (piece.size() < 2) continue;
      // Joining needs the same pen, opacity and group and an exactly equal end point: a-b followed
      // by b-c becomes a, b, c, with the shared point kept once.
      if (Pending.size() > 1 && pen == PendingPen && Opacity == PendingOpacity && Current == PendingGroup &&
          Pending.last() == piece.first()) {
        Pending.append(piece.mid(1));
        continue;
      }
      Flush();
      Pending = piece;
      PendingPen = pen;
      PendingOpacity = Opacity;
      PendingGroup = Current;
    }
  }

 private:
  void Flush() {
    if (Pending.size() < 2) return;
    // Taking the line out leaves Pending empty, so another Flush writes nothing twice.
    const QPolygonF line = std::exchange(Pending, {});
    const QPen& pen = PendingPen;
    const QColor colour = pen.color();
    const double width = pen.widthF();
    // Colour alpha and painter opacity multiply: 0.5 and 0.5 give 0.25. The opacity is the one
    // stored with the stroke, as the painter's may have changed since.
    QString style = QString("fill=\"none\" stroke=\"%1\"%2 stroke-width=\"%3\"")
                        .arg(Colour(colour), OpacityText("stroke-opacity", colour.alphaF() * PendingOpacity),
                             Number(width));
    style += pen.capStyle() == Qt::FlatCap    ? " stroke-linecap=\"butt\""
             : pen.capStyle() == Qt::RoundCap ? " stroke-linecap=\"round\""
                                              : " stroke-linecap=\"square\"";
    style += pen.joinStyle() == Qt::RoundJoin   ? " stroke-linejoin=\"round\""
             : pen.joinStyle() == Qt::BevelJoin ? " stroke-linejoin=\"bevel\""
                                                : " stroke-linejoin=\"miter\"";
    if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen) {
      QStringList dashes;
      // Qt counts dash lengths in pen widths, SVG in user units: a pattern of 4 and 2 with a width
      // of 2 becomes "8 4".
      for (const double length : pen.dashPattern()) dashes << Number(length * width);
      if (!dashes.isEmpty()) style += " stroke-dasharray=\"" + dashes.join(' ') + "\"";
    }
    Group(PendingGroup) += "<polyline points=\"" + Points(line) + "\" " + style + "/>\n";
  }

  static QString OpacityText(const char* name, double opacity) {
    // Full opacity is SVG's default and needs no attribute.
    if (opacity >= 0.999) return {};
    return QString(" %1=\"%2\"").arg(QString::fromLatin1(name), Number(opacity));
  }
  QString OpacityAttribute(const char* name, const QColor& colour) const {
    return OpacityText(name, colour.alphaF() * Opacity);
  }

  void Write(const QString& element) {
    // The waiting stroke was painted earlier, so it has to be written before this element.
    Flush();
    Group(Current) += element;
  }

  // The text of group id, made (and put in order) at its first use.
  QString& Group(const QString& id) {
    auto [at, made] = Groups.try_emplace(id);
    if (made) Order.push_back(id);
    return at->second;
  }

  TSvgPaintDevice& Device;
  QPolygonF Pending;
  QPen PendingPen;
  double PendingOpacity = 1.0;
  QString PendingGroup;
  QString Current = "figure";
  std::map<QString, QString> Groups;
  std::vector<QString> Order;
};

TSvgPaintDevice::TSvgPaintDevice(QSizeF size, QString title)
    : Size(size.expandedTo({1, 1})),
      Title(std::move(title)),
      Engine(std::make_unique<TSvgPaintEngine>(*this)) {}

// Defined here, where the engine is a complete type and can be deleted.
TSvgPaintDevice::~TSvgPaintDevice() = default;

QPaintEngine* TSvgPaintDevice::paintEngine() const { return Engine.get(); }

int TSvgPaintDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      // Rounded up so that whole pixels cover a fractional size: 100.2 reports 101.
      return static_cast<int>(std::ceil(Size.width()));
    case PdmHeight:
      return static_cast<int>(std::ceil(Size.height()));
    case PdmWidthMM:
      return static_cast<int>(std::lround(Size.width() * MmPerPixel));
    case PdmHeightMM:
      return static_cast<int>(std::lround(Size.height() * MmPerPixel));
    case PdmNumColors:
      return 0xFFFFFF;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return static_cast<int>(DotsPerInch);
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
  }
  return 0;
}

void BeginSvgGroup(QPainter& painter, const QString& id) {
  // On any other paint device the cast gives null and the call does nothing, so drawing code can
  // name its groups whatever the output format.
  auto* device = dynamic_cast<TSvgPaintDevice*>(painter.device());
  if (device) device->Engine->SetGroup(id);
}

}  // namespace quillon
