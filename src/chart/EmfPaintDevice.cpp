#include "EmfPaintDevice.h"

#include <QFontInfo>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "ClippingPaintEngine.h"
#include "DashedLine.h"
#include "PolygonClip.h"

// libEMF's headers come last: they declare the GDI names of another platform.
#include <libEMF/emf.h>

namespace quillon {

namespace {

constexpr int DotsPerInch = 96;
// Logical units per pixel: coordinates are integers, so curves keep
// sub-pixel detail.
constexpr int Units = 16;

COLORREF ColourRef(QColor c) { return RGB(c.red(), c.green(), c.blue()); }

// A family every Windows reader has, close in width to the font the chart
// was laid out with, so the text keeps its place there; a name of our own
// system ("Sans Serif") would be substituted at the reader's will.
std::u16string WindowsFamily(const QFont& font) {
  const QString family = QFontInfo(font).family();
  if (family.contains("Mono", Qt::CaseInsensitive)) return u"Courier New";
  if (family.startsWith("DejaVu Sans") || family.startsWith("Bitstream Vera Sans")) return u"Verdana";
  if (family.contains("Serif", Qt::CaseInsensitive) && !family.contains("Sans", Qt::CaseInsensitive))
    return u"Times New Roman";
  return u"Arial";
}

struct TOpaqueFill {
  QRectF Rect;
  QColor Colour;
};

}  // namespace

class TEmfPaintEngine : public TClippingPaintEngine {
 public:
  explicit TEmfPaintEngine(TEmfPaintDevice& device) : Device(device) {}
  ~TEmfPaintEngine() override {
    if (File) std::fclose(File);
    std::free(Buffer);
  }
  TEmfPaintEngine(const TEmfPaintEngine&) = delete;
  TEmfPaintEngine& operator=(const TEmfPaintEngine&) = delete;

  bool begin(QPaintDevice*) override {
    Device.Failure.clear();
    Device.Picture.clear();
    File = open_memstream(&Buffer, &BufferSize);
    if (!File) {
      Device.Failure = "There is no memory for the picture.";
      return false;
    }
    // The frame is in 0.01 mm; the picture keeps its size at 96 dots per inch.
    auto hundredths = [](double pixels) {
      return static_cast<LONG>(std::lround(pixels * 2540.0 / DotsPerInch));
    };
    const RECT frame{0, 0, hundredths(Device.ExactSize.width()), hundredths(Device.ExactSize.height())};
    try {
      Dc = CreateEnhMetaFileWithFILEA(0, File, &frame, "Quillon\0Mixture model chart\0\0");
    } catch (...) {
      Dc = 0;
    }
    if (!Dc) {
      CloseBuffer();
      Device.Failure = "The picture cannot be started.";
      return false;
    }
    // Logical units are the reference device's pixels (see StateDevice), so
    // pen widths and coordinates need no mapping to agree in every reader.
    SetMapMode(Dc, MM_TEXT);
    SetBkMode(Dc, TRANSPARENT);
    SetTextAlign(Dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    Clip.reset();
    Transform = {};
    Fills.clear();
    return true;
  }

  // libEMF writes the records out here, and reports a failed write by
  // throwing: it is caught, so a picture that did not come out whole is a
  // failure like any other, never the end of the program.
  bool end() override {
    if (!Dc) return false;
    try {
      Flush();
      for (HGDIOBJ object : {CurrentPen, CurrentBrush, CurrentFont})
        if (object) DeleteObject(object);
      CurrentPen = CurrentBrush = CurrentFont = 0;
      HENHMETAFILE meta = CloseEnhMetaFileWithFILE(Dc);
      Dc = 0;
      if (meta) DeleteEnhMetaFile(meta);
    } catch (const std::exception& failure) {
      Dc = 0;
      Device.Failure = QString("The picture could not be made: %1").arg(failure.what());
    } catch (...) {
      Dc = 0;
      Device.Failure = "The picture could not be made.";
    }
    const bool written = std::ferror(File) == 0;
    if (!CloseBuffer() || !written) Device.Failure = "There is no memory for the picture.";
    if (Device.Failure.isEmpty()) {
      Device.Picture = QByteArray(Buffer, static_cast<qsizetype>(BufferSize));
      StateDevice(Device.Picture);
    }
    std::free(std::exchange(Buffer, nullptr));
    BufferSize = 0;
    return Device.Failure.isEmpty();
  }

  Type type() const override { return QPaintEngine::User; }

  // The chart paints no pictures; a picture would need a bitmap record.
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QString text = item.text();
    if (text.isEmpty() || Pen.style() == Qt::NoPen) return;
    UpdateClip();
    const QPointF at = Transform.map(p);
    if (Clip && !Clip->contains(at)) return;
    const QLineF unit(Transform.map(QPointF(0, 0)), Transform.map(QPointF(1, 0)));
    const QFont font = item.font();
    const double pixels =
        (font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * DotsPerInch / 72.0) * unit.length();
    const int angle = static_cast<int>(std::lround(unit.angle() * 10)) % 3600;
    const std::u16string family = WindowsFamily(font);
    SelectFont(CreateFontW(-static_cast<int>(std::lround(pixels * Units)), 0, angle, angle, font.weight(),
                           font.italic(), font.underline(), font.strikeOut(), DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                           reinterpret_cast<LPCWSTR>(family.c_str())));
    Flush();
    SetTextColor(Dc, ColourRef(Blended(Pen.color(), QRectF(at, at))));
    const std::u16string chars = text.toStdU16String();
    ExtTextOutW(Dc, Logical(at.x()), Logical(at.y()), 0, nullptr, reinterpret_cast<LPCWSTR>(chars.c_str()),
                static_cast<UINT>(chars.size()), nullptr);
  }

 private:
  bool CloseBuffer() {
    const bool closed = std::fclose(std::exchange(File, nullptr)) == 0;
    if (!closed) {
      std::free(std::exchange(Buffer, nullptr));
      BufferSize = 0;
    }
    return closed;
  }

  // libEMF states its own reference device, a screen of 3.2 pixels per
  // millimetre, and the drawing would need a mapping mode from our finer
  // units to it. Readers scale coordinates by that mapping but not all scale
  // pen widths, so lines came out 16 times too thick in some. The header
  // states instead a device whose pixels are the logical units (Units per
  // pixel at 96 dots per inch), and the bounds in those pixels.
  void StateDevice(QByteArray& bytes) const {
    constexpr int HeaderWithMicrometres = 108;
    if (bytes.size() < HeaderWithMicrometres) return;
    auto put = [&](qsizetype offset, std::int32_t value) { std::memcpy(bytes.data() + offset, &value, 4); };
    std::int32_t headerSize;
    std::memcpy(&headerSize, bytes.constData() + 4, 4);
    const int w = Device.PixelSize.width(), h = Device.PixelSize.height();
    put(8, 0);  // rclBounds, inclusive
    put(12, 0);
    put(16, w * Units - 1);
    put(20, h * Units - 1);
    // A device of ten inches square at Units * 96 dots per inch.
    constexpr std::int32_t DeviceMm = 254, DevicePixels = 10 * DotsPerInch * Units;
    put(72, DevicePixels);
    put(76, DevicePixels);
    put(80, DeviceMm);
    put(84, DeviceMm);
    if (headerSize >= HeaderWithMicrometres) {
      put(100, DeviceMm * 1000);
      put(104, DeviceMm * 1000);
    }
  }

  static int Logical(double pixels) { return static_cast<int>(std::lround(pixels * Units)); }

  // The colour as seen over the last opaque fill beneath the area; formats
  // without transparency get the mixed colour itself.
  QColor Blended(QColor colour, const QRectF& area) const {
    const double alpha = colour.alphaF() * Opacity;
    if (alpha >= 1.0) return colour;
    QColor under = Qt::white;
    for (auto it = Fills.rbegin(); it != Fills.rend(); ++it)
      if (it->Rect.contains(area)) {
        under = it->Colour;
        break;
      }
    auto mix = [&](double top, double bottom) {
      return static_cast<int>(std::lround(top * alpha + bottom * (1 - alpha)));
    };
    return QColor(mix(colour.red(), under.red()), mix(colour.green(), under.green()),
                  mix(colour.blue(), under.blue()));
  }

  void SelectFont(HFONT font) {
    SelectObject(Dc, font);
    if (CurrentFont) DeleteObject(CurrentFont);
    CurrentFont = font;
  }

  void SelectPen(HPEN pen, bool stock = false) {
    SelectObject(Dc, pen);
    if (CurrentPen) DeleteObject(CurrentPen);
    CurrentPen = stock ? 0 : pen;
  }

  void SelectBrush(HBRUSH brush) {
    SelectObject(Dc, brush);
    if (CurrentBrush) DeleteObject(CurrentBrush);
    CurrentBrush = brush;
  }

  // Strokes a device-space polyline. The chart draws a curve as one line
  // per segment; segments that continue each other with the same pen are
  // joined into one polyline, written when something else is drawn.
  void Stroke(const QPolygonF& line) override {
    if (line.isEmpty()) return;
    const QColor colour = Blended(Pen.brush().style() == Qt::SolidPattern ? Pen.brush().color() : Pen.color(),
                                  line.boundingRect());
    double width = Pen.widthF();
    if (width <= 0) width = 1;
    if (!Pen.isCosmetic())
      width *= QLineF(Transform.map(QPointF(0, 0)), Transform.map(QPointF(1, 0))).length();
    // Dashes are drawn as pieces of line: the stock dash styles leave their
    // lengths to the reader, and readers differ (libEMF writes no lengths of
    // our own). Their ends are capped as Qt caps them.
    std::vector<double> dashes;
    if (Pen.style() != Qt::SolidLine)
      for (const qreal length : Pen.dashPattern()) dashes.push_back(length * width);
    DWORD style = PS_GEOMETRIC | PS_SOLID | PS_JOIN_ROUND;
    if (dashes.empty() || Pen.capStyle() == Qt::FlatCap)
      style |= PS_ENDCAP_FLAT;
    else
      style |= Pen.capStyle() == Qt::RoundCap ? PS_ENDCAP_ROUND : PS_ENDCAP_SQUARE;
    const TStrokeKey key{style, static_cast<DWORD>((std::max)(1L, std::lround(width * Units))),
                         ColourRef(colour), Clip, std::move(dashes)};
    if (!Pending.isEmpty() && key == PendingKey && Pending.last() == line.first()) {
      Pending.append(line.mid(1));
      return;
    }
    Flush();
    Pending = line;
    PendingKey = key;
  }

  void Flush() {
    if (Pending.isEmpty()) return;
    const QPolygonF line = std::exchange(Pending, {});
    const LOGBRUSH brush{BS_SOLID, PendingKey.Colour, 0};
    SelectPen(ExtCreatePen(PendingKey.Style, PendingKey.Width, &brush, 0, nullptr));
    std::vector<QPolygonF> pieces;
    for (const QPolygonF& dash : DashPolyline(line, PendingKey.Dashes)) {
      if (!PendingKey.Clip) {
        pieces.push_back(dash);
        continue;
      }
      for (QPolygonF& cut : ClipPolyline(dash, *PendingKey.Clip)) pieces.push_back(std::move(cut));
    }
    for (const QPolygonF& piece : pieces) {
      if (piece.size() < 2) continue;
      std::vector<POINT> points;
      points.reserve(piece.size());
      for (const QPointF& p : piece) points.push_back({Logical(p.x()), Logical(p.y())});
      Polyline(Dc, points.data(), static_cast<INT>(points.size()));
    }
  }

  // Fills device-space polygons. A linear gradient of hard steps across the
  // object's width (per-bar colours) is filled strip by strip, each in its
  // stop colour; other gradients take the colour of their middle.
  void Fill(const QList<QPolygonF>& polygons, const QRectF& logicalBounds, Qt::FillRule rule) override {
    if (polygons.isEmpty()) return;
    const QRectF all = Clip ? *Clip : QRectF(-1e9, -1e9, 2e9, 2e9);
    const QGradient* gradient = Brush.gradient();
    if (gradient && gradient->type() == QGradient::LinearGradient &&
        gradient->coordinateMode() == QGradient::ObjectBoundingMode) {
      const auto* linear = static_cast<const QLinearGradient*>(gradient);
      if (linear->start().y() == linear->finalStop().y()) {
        const QRectF bounds = Transform.mapRect(logicalBounds);
        const QGradientStops stops = gradient->stops();
        for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
          if (stops[i].second != stops[i + 1].second) continue;
          const double x0 = bounds.left() + stops[i].first * bounds.width();
          const double x1 = bounds.left() + stops[i + 1].first * bounds.width();
          const QRectF strip(QPointF(x0, all.top()), QPointF(x1, all.bottom()));
          FillIn(polygons, strip.intersected(all), stops[i].second, rule);
        }
        return;
      }
    }
    QColor colour = Brush.color();
    if (gradient && !gradient->stops().isEmpty())
      colour = gradient->stops()[gradient->stops().size() / 2].second;
    FillIn(polygons, all, colour, rule);
  }

  void FillIn(const QList<QPolygonF>& polygons, const QRectF& clip, QColor colour, Qt::FillRule rule) {
    Flush();
    std::vector<POINT> points;
    std::vector<INT> counts;
    QRectF bounds;
    for (const QPolygonF& polygon : polygons) {
      const QPolygonF cut = ClipPolygon(polygon, clip);
      if (cut.isEmpty()) continue;
      bounds = bounds.united(cut.boundingRect());
      for (const QPointF& p : cut) points.push_back({Logical(p.x()), Logical(p.y())});
      counts.push_back(static_cast<INT>(cut.size()));
    }
    if (counts.empty()) return;
    const QColor shown = Blended(colour, bounds);
    if (colour.alphaF() * Opacity >= 1.0) Fills.push_back({bounds, colour});
    SelectPen(static_cast<HPEN>(GetStockObject(NULL_PEN)), true);
    SelectBrush(CreateSolidBrush(ColourRef(shown)));
    SetPolyFillMode(Dc, rule == Qt::WindingFill ? WINDING : ALTERNATE);
    PolyPolygon(Dc, points.data(), counts.data(), static_cast<UINT>(counts.size()));
  }

  struct TStrokeKey {
    DWORD Style = 0;
    DWORD Width = 0;
    COLORREF Colour = 0;
    std::optional<QRectF> Clip;
    std::vector<double> Dashes;  // on, off, ... in pixels; empty: solid
    bool operator==(const TStrokeKey&) const = default;
  };

  TEmfPaintDevice& Device;
  QPolygonF Pending;
  TStrokeKey PendingKey;
  std::FILE* File = nullptr;
  char* Buffer = nullptr;  // the memory stream's, valid once it is closed
  std::size_t BufferSize = 0;
  HDC Dc = 0;
  HGDIOBJ CurrentPen = 0, CurrentBrush = 0, CurrentFont = 0;
  std::vector<TOpaqueFill> Fills;
};

TEmfPaintDevice::TEmfPaintDevice(QSizeF size)
    : PixelSize(size.toSize().expandedTo({1, 1})),
      ExactSize(size.expandedTo({1, 1})),
      Engine(std::make_unique<TEmfPaintEngine>(*this)) {}

TEmfPaintDevice::~TEmfPaintDevice() = default;

QPaintEngine* TEmfPaintDevice::paintEngine() const { return Engine.get(); }

QString TEmfPaintDevice::Error() const { return Failure; }

int TEmfPaintDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return PixelSize.width();
    case PdmHeight:
      return PixelSize.height();
    case PdmWidthMM:
      return PixelSize.width() * 254 / (DotsPerInch * 10);
    case PdmHeightMM:
      return PixelSize.height() * 254 / (DotsPerInch * 10);
    case PdmNumColors:
      return 1 << 24;
    case PdmDepth:
      return 24;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return DotsPerInch;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
  }
  return 0;
}

}  // namespace quillon
