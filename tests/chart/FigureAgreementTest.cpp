// One chart saved in every format must show the same picture: each vector
// file is rasterised by an independent reader (rsvg-convert, pdftoppm,
// emf2svg-conv) and its ink compared with the PNG's. Rasterisers hint and
// smooth text and lines each their own way, so positions agree within a few
// pixels, not to the pixel; a text moved or resized by more, or a curve
// drawn elsewhere, fails.
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ChartTesting.h"
#include "FigureFile.h"
#include "FigureTexts.h"
#include "MixtureChart.h"
#include "Screenshots.h"
#include "TempFolder.h"

using namespace quillon;

namespace {

constexpr QSize FigureSize(800, 500);
constexpr QRgb RedComponent = 0xFFFD5757, GreenComponent = 0xFF87E7A2;

// Text may stand this many pixels apart between two rasterisers: hinting
// moves glyph edges by a pixel or two.
constexpr int TextTolerance = 3;
// Ink this close together is one text: the letters of a word, the words of
// a title; two tick labels stand much further apart.
constexpr int TextGap = 8;
// A curve's height in a pixel column may differ by this much, and only in
// a few columns by more (where a steep flank meets the column's edge).
constexpr double CurveTolerance = 2.0;
constexpr double CurveOutlierShare = 0.03;
// The pixels that count as a curve's: its core, not the smoothed edges
// where it mixes with the bars or another curve.
constexpr int CurveColourTolerance = 24;

void DrawExample(TMixtureChart& chart, TChartLook look) {
  chart.SetPictureSize(FigureSize);
  chart.SetLook(look);
  chart.SetComponentColours({RedComponent, GreenComponent}, {true, false});
  chart.Draw(testing::TwoGroupResult(2000), 200.0, false);
}

QImage OnWhite(const QImage& picture) {
  QImage image(picture.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.drawImage(0, 0, picture);
  return image;
}

int Distance(QRgb a, QRgb b) {
  return std::max(
      {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Two patches of ink of one text: side by side within gap pixels and on a
// common row (across), or one above the other and on a common column (a
// turned title).
bool Joined(const QRect& a, const QRect& b, bool across, int gap) {
  if (across)
    return a.top() <= b.bottom() && b.top() <= a.bottom() && a.adjusted(-gap, 0, gap, 0).intersects(b);
  return a.left() <= b.right() && b.left() <= a.right() && a.adjusted(0, -gap, 0, gap).intersects(b);
}

// The ink of region (pixels away from the background) as boxes: each
// connected patch of ink, then patches of one text joined, so a box is a
// line of text or, in a turned title's direction, a single character.
// Boxes of at most two pixels each way (the axes' tick marks, specks of
// smoothing) are left out.
std::vector<QRect> InkBoxes(const QImage& image, const QRect& region, QRgb background, bool across, int gap) {
  const int w = region.width(), h = region.height();
  std::vector<int> patch(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), -1);
  auto index = [&](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
  };
  auto ink = [&](int x, int y) {
    return Distance(image.pixel(region.left() + x, region.top() + y), background) > 60;
  };
  std::vector<QRect> boxes;
  std::vector<QPoint> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (patch[index(x, y)] >= 0 || !ink(x, y)) continue;
      QRect box(x, y, 1, 1);
      patch[index(x, y)] = static_cast<int>(boxes.size());
      stack.push_back({x, y});
      while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        box |= QRect(p, QSize(1, 1));
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = p.x() + dx, ny = p.y() + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || patch[index(nx, ny)] >= 0 || !ink(nx, ny)) continue;
            patch[index(nx, ny)] = static_cast<int>(boxes.size());
            stack.push_back({nx, ny});
          }
      }
      boxes.push_back(box.translated(region.topLeft()));
    }
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j)
        if (Joined(boxes[i], boxes[j], across, gap)) {
          boxes[i] |= boxes[j];
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
  }
  std::erase_if(boxes, [](const QRect& r) { return r.width() <= 2 && r.height() <= 2; });
  return boxes;
}

QString BoxText(const QRect& r) {
  return QString("(%1,%2 %3x%4)").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

QString BoxesText(const std::vector<QRect>& boxes) {
  QStringList texts;
  for (const QRect& r : boxes) texts << BoxText(r);
  return texts.join(' ');
}

// Empty when every box has a box within tolerance in the other picture
// (startsOnly: its left and top edges), else which one has not.
QString CompareBoxes(const std::vector<QRect>& expected, const std::vector<QRect>& found, int tolerance,
                     bool startsOnly) {
  if (expected.size() != found.size())
    return QString("%1 boxes instead of %2: %3 against %4")
        .arg(found.size())
        .arg(expected.size())
        .arg(BoxesText(found), BoxesText(expected));
  for (const QRect& e : expected) {
    const auto near = std::find_if(found.begin(), found.end(), [&](const QRect& f) {
      return std::abs(e.left() - f.left()) <= tolerance && std::abs(e.top() - f.top()) <= tolerance &&
             (startsOnly || (std::abs(e.right() - f.right()) <= tolerance &&
                             std::abs(e.bottom() - f.bottom()) <= tolerance));
    });
    if (near == found.end())
      return QString("nothing near the box %1 among %2").arg(BoxText(e), BoxesText(found));
  }
  return {};
}

// The mean height of a curve's colour in each pixel column of the plot;
// none where the column does not show it (a dash's gap, another curve over it).
std::vector<std::optional<double>> CurveHeights(const QImage& image, const QRect& plot, QRgb colour) {
  std::vector<std::optional<double>> heights;
  for (int x = plot.left(); x <= plot.right(); ++x) {
    double sum = 0;
    int count = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
      if (Distance(image.pixel(x, y), colour) <= CurveColourTolerance) {
        sum += y;
        ++count;
      }
    heights.push_back(count ? std::optional<double>(sum / count) : std::nullopt);
  }
  return heights;
}

// Empty when the curve of colour runs where the expected picture has it.
QString CompareCurve(const QImage& expected, const QImage& found, const QRect& plot, QRgb colour) {
  const auto a = CurveHeights(expected, plot, colour), b = CurveHeights(found, plot, colour);
  int both = 0, only = 0, apart = 0;
  double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].has_value() != b[i].has_value()) {
      ++only;
      continue;
    }
    if (!a[i]) continue;
    ++both;
    const double d = std::abs(*a[i] - *b[i]);
    worst = std::max(worst, d);
    if (d > CurveTolerance) ++apart;
  }
  const auto columns = static_cast<double>(a.size());
  if (both < columns / 4) return QString("the curve shows in %1 columns only").arg(both);
  if (only > CurveOutlierShare * columns || apart > CurveOutlierShare * columns)
    return QString(
               "%1 columns show the curve in one picture only, %2 of %3 differ by more than %4 px "
               "(worst %5)")
        .arg(only)
        .arg(apart)
        .arg(both)
        .arg(CurveTolerance)
        .arg(worst);
  return {};
}

struct TRasterised {
  QImage Image;
  QSizeF NativeSize;  // the size the reader gives the picture by itself
};

QSizeF SvgSize(const QString& svg) {
  QXmlStreamReader xml(quillon::test::FileBytes(svg));
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("svg"))
      return {xml.attributes().value("width").toDouble(), xml.attributes().value("height").toDouble()};
  return {};
}

// The picture of a figure file as an independent reader draws it at the
// PNG's pixel size; none when the reader is not installed.
std::optional<TRasterised> Rasterised(const QString& file, TFigureFormat format, const QString& folder) {
  const QString png = folder + "/rasterised";
  auto svgToPng = [&](const QString& svg) {
    return quillon::test::ToolOutput("rsvg-convert",
                                     {"-w", QString::number(FigureSize.width()), "-h",
                                      QString::number(FigureSize.height()), "-o", png + ".png", svg})
        .has_value();
  };
  TRasterised result;
  switch (format) {
    case TFigureFormat::Svg:
      if (!svgToPng(file)) return std::nullopt;
      result.NativeSize = SvgSize(file);
      break;
    case TFigureFormat::Emf: {
      const QString svg = folder + "/converted.svg";
      if (!quillon::test::ToolOutput("emf2svg-conv", {"-i", file, "-o", svg}) || !svgToPng(svg))
        return std::nullopt;
      result.NativeSize = SvgSize(svg);
      break;
    }
    case TFigureFormat::Pdf:
      // At 96 dots per inch the page is the chart's size in pixels.
      if (!quillon::test::ToolOutput("pdftoppm", {"-r", "96", "-png", "-singlefile", file, png}))
        return std::nullopt;
      break;
    case TFigureFormat::Png:
      return std::nullopt;
  }
  result.Image = QImage(png + ".png");
  if (result.NativeSize.isEmpty()) result.NativeSize = result.Image.size();
  return result;
}

}  // namespace

class FigureAgreementTest : public QObject {
  Q_OBJECT

 private slots:
  void vectorFormatsShowThePngsPicture_data() {
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("format");
    for (TChartLook look : {TChartLook::Screen, TChartLook::Paper})
      for (TFigureFormat format : {TFigureFormat::Svg, TFigureFormat::Pdf, TFigureFormat::Emf})
        QTest::addRow("%s %s", look == TChartLook::Screen ? "screen" : "paper",
                      qPrintable(FigureExtension(format)))
            << int(look) << int(format);
  }
  void vectorFormatsShowThePngsPicture() {
    QFETCH(int, look);
    QFETCH(int, format);
    const auto vector = TFigureFormat(format);
    quillon::test::TTempFolder folder;
    TMixtureChart chart;
    DrawExample(chart, TChartLook(look));
    const QString png = QString::fromStdString(folder.File("figure.png"));
    const QString file =
        QString::fromStdString(folder.File("figure." + FigureExtension(vector).toStdString()));
    QCOMPARE(SaveChartFigure(chart, png, TFigureFormat::Png), QString());
    QCOMPARE(SaveChartFigure(chart, file, vector), QString());
    const std::optional<TRasterised> drawn = Rasterised(file, vector, QString::fromStdString(folder.Str()));
    if (!drawn) QSKIP("the reader of the format is not installed");
    const QImage expected = OnWhite(QImage(png));
    const QImage found = OnWhite(drawn->Image);
    QCOMPARE(found.size(), expected.size());
    // The reader's own size of the picture has the chart's proportions.
    QVERIFY2(std::abs(drawn->NativeSize.width() / drawn->NativeSize.height() - 800.0 / 500.0) < 0.005,
             qPrintable(QString("%1 x %2").arg(drawn->NativeSize.width()).arg(drawn->NativeSize.height())));
    QVERIFY(quillon::test::KeepScreenshot(
        found, QString("agreement-%1.png").arg(QString(QTest::currentDataTag()).replace(" ", "-"))));

    const QRect plot = chart.chart()->plotArea().toAlignedRect();
    const QRgb background = expected.pixel(plot.left() / 2, plot.top() / 2);
    // The chart's own ground, inside any margin it leaves clear.
    QRect chartRect;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x)
        if (Distance(expected.pixel(x, y), background) <= 8) chartRect |= QRect(x, y, 1, 1);
    const int margin = 4;  // the axis lines and tick marks along the plot
    struct TRegion {
      const char* Name;
      QRect Rect;
      bool Across;
    };
    std::vector<TRegion> regions{
        {"title", QRect(chartRect.topLeft(), QPoint(chartRect.right(), plot.top() - margin)), true},
        {"value axis", QRect(QPoint(plot.left() - 8, plot.bottom() + margin), chartRect.bottomRight()),
         true}};
    // emf2svg-conv moves turned text along the page by most of its size.
    if (vector != TFigureFormat::Emf)
      regions.push_back(
          {"count axis",
           QRect(QPoint(chartRect.left(), plot.top() - 10), QPoint(plot.left() - margin, plot.bottom() + 10)),
           false});
    // The EMF names a family that the converter's system replaces by one
    // of other widths, and the SVG's texts are text the reader sets with its
    // own glyph metrics: there only where each text begins counts.
    const bool startsOnly = vector == TFigureFormat::Emf || vector == TFigureFormat::Svg;
    for (const TRegion& region : regions) {
      const auto e = InkBoxes(expected, region.Rect, background, region.Across, TextGap);
      const auto f = InkBoxes(found, region.Rect, background, region.Across, TextGap);
      QVERIFY2(!e.empty(), region.Name);
      const QString difference = CompareBoxes(e, f, TextTolerance, startsOnly);
      // Known fault: the paper look's legend, under the value axis, sets its
      // entries wider apart in the vector formats than in the PNG.
      if (QString(QTest::currentDataTag()).startsWith("paper") && QString(region.Name) == "value axis")
        QEXPECT_FAIL("", "the legend's entries are spaced apart in the vector formats", Continue);
      QVERIFY2(difference.isEmpty(), qPrintable(QString("%1: %2").arg(region.Name, difference)));
    }
    const QRect inside = plot.adjusted(3, 3, -3, -3);
    // The components, in the pictures' colours: the mixture runs under them
    // in most columns here.
    for (QRgb colour :
         {ColoursOf(TChartLook(look)).PictureNoise, ColoursOf(TChartLook(look)).PictureSignal}) {
      const QString difference = CompareCurve(expected, found, inside, colour);
      QVERIFY2(difference.isEmpty(), qPrintable(QString("curve %1: %2").arg(colour, 0, 16).arg(difference)));
    }
  }

  // A PNG at a finer resolution is the same picture enlarged, lines
  // included, as the vector formats are: a curve three times as long and
  // three times as thick covers about nine times the pixels.
  void finerPngIsThePictureEnlarged() {
    TMixtureChart chart;
    DrawExample(chart, TChartLook::Screen);
    auto curvePixels = [&](int dpi) {
      QByteArray bytes;
      if (!DrawChartFigure(chart, TFigureFormat::Png, bytes, dpi).isEmpty()) return -1;
      const QImage image = QImage::fromData(bytes);
      int count = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          count += Distance(image.pixel(x, y), ColoursOf(TChartLook::Screen).PictureSignal) <= 60;
      return count;
    };
    const int at96 = curvePixels(96), at288 = curvePixels(288);
    QVERIFY(at96 > 500);
    const double ratio = double(at288) / at96;
    QVERIFY2(ratio > 7 && ratio < 11, qPrintable(QString::number(ratio)));
  }
};

QTEST_MAIN(FigureAgreementTest)
#include "FigureAgreementTest.moc"
