#include <zlib.h>

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>
#include <cstring>

#include "ChartTesting.h"
#include "FigureFile.h"
#include "FigureTexts.h"
#include "MixtureChart.h"
#include "Screenshots.h"
#include "SmallFileSystem.h"
#include "TempFolder.h"
#include "core/AtomicFile.h"

using namespace quillon;

namespace {

struct TEmfRecord {
  quint32 Type;
  quint32 Size;
  qsizetype Offset;
};

constexpr quint32 EmrHeader = 1, EmrPolyline = 4, EmrEof = 14, EmrPolyPolygon = 8, EmrExtTextOutW = 84,
                  EmrPolyline16 = 87, EmrPolyPolygon16 = 91;

qint32 Int32At(const QByteArray& bytes, qsizetype offset) {
  qint32 value;
  std::memcpy(&value, bytes.constData() + offset, sizeof value);
  return value;
}

// A chart of a two-group sample at a known size, its noise level at 4.
void DrawExample(TMixtureChart& chart) {
  chart.SetPictureSize({800, 500});
  chart.SetComponentColours({0xFFFD5757, 0xFF87E7A2}, {true, false});
  chart.Draw(testing::TwoGroupResult(2000), 200.0, false);
}

struct TSvgPath {
  QString Stroke;
  double Width;  // of the stroke
  QList<QPointF> Points;
  QRectF Extent() const {
    QPolygonF polygon(Points);
    return polygon.boundingRect();
  }
};

// The stroked paths of an SVG file with their points (move and line commands).
QList<TSvgPath> StrokedPaths(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&file);
  QList<TSvgPath> paths;
  static const QRegularExpression number(R"([-+]?\d*\.?\d+(?:[eE][-+]?\d+)?)");
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("path")) continue;
    const QString stroke = xml.attributes().value("stroke").toString();
    if (stroke.isEmpty() || stroke == "none") continue;
    TSvgPath path{
        stroke.toUpper(), xml.attributes().value("stroke-width").toString().remove("px").toDouble(), {}};
    QList<double> values;
    for (auto it = number.globalMatch(xml.attributes().value("d").toString()); it.hasNext();)
      values << it.next().captured().toDouble();
    for (qsizetype i = 0; i + 1 < values.size(); i += 2) path.Points << QPointF(values[i], values[i + 1]);
    paths << path;
  }
  return paths;
}

// The stroke operators ("S") of a PDF's content streams.
int StrokeCount(const QByteArray& pdf) {
  int strokes = 0;
  for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at + 1)) {
    qsizetype start = at + 6;
    if (pdf.mid(start, 2) == "\r\n")
      start += 2;
    else if (pdf[start] == '\n')
      ++start;
    else
      continue;  // the end of "endstream"
    const qsizetype end = pdf.indexOf("endstream", start);
    if (end < 0) break;
    QByteArray text(64 << 20, Qt::Uninitialized);
    uLongf length = static_cast<uLongf>(text.size());
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &length,
                   reinterpret_cast<const Bytef*>(pdf.constData() + start),
                   static_cast<uLong>(end - start)) != Z_OK)
      continue;
    text.truncate(static_cast<qsizetype>(length));
    static const QRegularExpression stroke(R"((?<!\S)S(?!\S))");
    for (auto it = stroke.globalMatch(QString::fromLatin1(text)); it.hasNext(); it.next()) ++strokes;
    at = end;
  }
  return strokes;
}

}  // namespace

class FigureFileTest : public QObject {
  Q_OBJECT

 private slots:
  void formatFollowsTheExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addRow("png") << "a.png" << int(TFigureFormat::Png);
    QTest::addRow("upper case svg") << "dir.x/a.SVG" << int(TFigureFormat::Svg);
    QTest::addRow("pdf") << "a b.pdf" << int(TFigureFormat::Pdf);
    QTest::addRow("emf") << "a.emf" << int(TFigureFormat::Emf);
    QTest::addRow("other") << "a.txt" << -1;
    QTest::addRow("none") << "a" << -1;
  }
  void formatFollowsTheExtension() {
    QFETCH(QString, name);
    QFETCH(int, format);
    const auto found = FigureFormatOfName(name);
    QCOMPARE(found ? int(*found) : -1, format);
  }

  void everyFormatWritesAReadableFile() {
    quillon::test::TTempFolder folder;
    TMixtureChart chart;
    DrawExample(chart);
    const QString base = QString::fromStdString(folder.File("figure"));
    for (TFigureFormat format :
         {TFigureFormat::Png, TFigureFormat::Svg, TFigureFormat::Pdf, TFigureFormat::Emf}) {
      const QString name = base + "." + FigureExtension(format);
      QCOMPARE(SaveChartFigure(chart, name, format), QString());
      QVERIFY2(QFileInfo(name).size() > 1000, qPrintable(name));
      QVERIFY(quillon::test::KeepScreenshotFile(name, "chart-figure." + FigureExtension(format)));
    }
    QCOMPARE(QImage(base + ".png").size(), QSize(800, 500));
    QVERIFY(QSvgRenderer(base + ".svg").isValid());
    // Curves come as whole polylines, not one element per segment.
    QFile svg(base + ".svg");
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().count("<polyline") < 100);
    QFile pdf(base + ".pdf");
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray pdfBytes = pdf.readAll();
    QVERIFY(pdfBytes.startsWith("%PDF"));
    // And in PDF as one stroked path each: a stroke per segment, each with
    // its own caps, shows as beads along the curve in a reader.
    QVERIFY2(StrokeCount(pdfBytes) < 200, qPrintable(QString::number(StrokeCount(pdfBytes))));
    // The screen keeps its white curves.
    QCOMPARE(chart.ColourAt(MixtureCurve).rgba(), ChartWhite);
  }

  void unwritableFileIsReported_data() {
    QTest::addColumn<int>("format");
    for (TFigureFormat format :
         {TFigureFormat::Png, TFigureFormat::Svg, TFigureFormat::Pdf, TFigureFormat::Emf})
      QTest::addRow("%s", qPrintable(FigureExtension(format))) << int(format);
  }
  void unwritableFileIsReported() {
    QFETCH(int, format);
    TMixtureChart chart;
    DrawExample(chart);
    const QString name = "/nonexistent-folder/figure." + FigureExtension(TFigureFormat(format));
    QVERIFY(!SaveChartFigure(chart, name, TFigureFormat(format)).isEmpty());
  }

  // A figure is drawn beside its name and takes it only with its set: a
  // disk that fills up keeps the earlier file of that name, whatever the
  // format, and the message names the file, not its temporary one.
  void figureTakesItsNameWholeOrNotAtAll_data() { unwritableFileIsReported_data(); }
  void figureTakesItsNameWholeOrNotAtAll() {
    QFETCH(int, format);
    quillon::test::TTempFolder folder;
    TMixtureChart chart;
    DrawExample(chart);
    const std::string name =
        folder.Write("figure." + FigureExtension(TFigureFormat(format)).toStdString(), "earlier");
    {
      const TDiskFullForTesting diskFull(100);
      TCommitSet results;
      QCOMPARE(AddChartFigure(chart, name, TFigureFormat(format), results),
               "Cannot write file " + name + ": No space left on device");
      QVERIFY(!results.Commit());
    }
    QCOMPARE(quillon::test::ReadBytes(name), std::string("earlier"));
    QCOMPARE(folder.Files().size(), std::size_t{1});
    TCommitSet results;
    QCOMPARE(AddChartFigure(chart, name, TFigureFormat(format), results), std::string());
    QVERIFY(results.Commit());
    QVERIFY(quillon::test::ReadBytes(name).size() > 1000);
    QCOMPARE(folder.Files().size(), std::size_t{1});
  }

  // A real full disk: the drawing libraries would report nothing of a short
  // write, and libEMF throws. Every format fails with the disk's reason, and
  // the earlier file stays with nothing else beside it.
  void fullDiskIsAFailureAndLeavesNothing_data() { unwritableFileIsReported_data(); }
  void fullDiskIsAFailureAndLeavesNothing() {
    QFETCH(int, format);
    quillon::test::TTempFolder folder;
    const quillon::test::TSmallFileSystem disk(folder.File("disk"), "64k");
    if (!disk.Mounted()) QSKIP("a small file system cannot be mounted here (needs root)");
    const std::string earlier =
        folder.Write("disk/figure." + FigureExtension(TFigureFormat(format)).toStdString(), "earlier");
    // One page of the disk stays free: less than any figure needs.
    folder.Write("disk/filler", std::string(56 * 1024, 'f'));
    TMixtureChart chart;
    DrawExample(chart);
    const QString error = SaveChartFigure(chart, QString::fromStdString(earlier), TFigureFormat(format));
    QCOMPARE(error, QString::fromStdString("Cannot write file " + earlier + ": No space left on device"));
    QCOMPARE(quillon::test::ReadBytes(earlier), std::string("earlier"));
    QCOMPARE(QDir(QString::fromStdString(folder.File("disk"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"figure." + FigureExtension(TFigureFormat(format)), "filler"}));
  }

  // A chart redrawn for another sample and saved at once, before the event
  // loop has run, shows that sample: its title, not the one laid out last.
  void pictureShowsTheSampleDrawnLast() {
    TMixtureChart chart;
    DrawExample(chart);
    QByteArray first;
    QCOMPARE(DrawChartFigure(chart, TFigureFormat::Png, first), QString());
    TFitResult other = testing::TwoGroupResult(2000);
    other.SampleName = "Another sample with a longer name";
    chart.Draw(other, 200.0, false);
    QByteArray second;
    QCOMPARE(DrawChartFigure(chart, TFigureFormat::Png, second), QString());
    TMixtureChart fresh;
    fresh.SetPictureSize({800, 500});
    fresh.SetComponentColours({0xFFFD5757, 0xFF87E7A2}, {true, false});
    fresh.Draw(other, 200.0, false);
    QCoreApplication::processEvents();
    QByteArray expected;
    QCOMPARE(DrawChartFigure(fresh, TFigureFormat::Png, expected), QString());
    QCOMPARE(fresh.Title(), QString("Another sample with a longer name - 2 components"));
    QVERIFY(QImage::fromData(second) == QImage::fromData(expected));
    // And the vector formats say it in their text, with the axis titles and
    // the noise marker's label.
    QByteArray svg;
    QCOMPARE(DrawChartFigure(chart, TFigureFormat::Svg, svg), QString());
    const QStringList texts = quillon::test::SvgTexts(svg);
    QCOMPARE(quillon::test::ChartTitleIn(texts), fresh.Title());
    for (const char* text : {"Average signal (log2)", "Number of rows", "4.00000"})
      QVERIFY2(texts.contains(text), qPrintable(texts.join(" | ")));
  }

  void emfHoldsCurvesAndMarkerAsVectors() {
    quillon::test::TTempFolder folder;
    TMixtureChart chart;
    DrawExample(chart);
    const QString name = QString::fromStdString(folder.File("figure.emf"));
    QCOMPARE(SaveChartFigure(chart, name, TFigureFormat::Emf), QString());

    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 88);
    QList<TEmfRecord> records;
    for (qsizetype offset = 0; offset + 8 <= bytes.size();) {
      const TEmfRecord record{quint32(Int32At(bytes, offset)), quint32(Int32At(bytes, offset + 4)), offset};
      QVERIFY2(record.Size >= 8 && record.Size % 4 == 0 && offset + record.Size <= bytes.size(),
               qPrintable(QString("record %1 at %2").arg(record.Type).arg(offset)));
      records << record;
      offset += record.Size;
    }
    QCOMPARE(records.front().Type, EmrHeader);
    QCOMPARE(records.back().Type, EmrEof);
    QCOMPARE(Int32At(bytes, 40), qint32(0x464D4520));  // " EMF"
    QCOMPARE(Int32At(bytes, 48), qint32(bytes.size()));
    QCOMPARE(Int32At(bytes, 52), qint32(records.size()));
    // The frame is the chart's size at 96 dots per inch, in 0.01 mm.
    QCOMPARE(Int32At(bytes, 32), qint32(std::lround(800 * 2540 / 96.0)));
    QCOMPARE(Int32At(bytes, 36), qint32(std::lround(500 * 2540 / 96.0)));
    int polylines = 0, fills = 0, texts = 0;
    for (const TEmfRecord& record : records) {
      polylines += record.Type == EmrPolyline || record.Type == EmrPolyline16;
      fills += record.Type == EmrPolyPolygon || record.Type == EmrPolyPolygon16;
      texts += record.Type == EmrExtTextOutW;
    }
    QVERIFY(polylines >= 4);  // mixture, two components, marker, axes and grid
    QVERIFY(fills >= 3);      // backgrounds and bars
    QVERIFY(texts >= 5);      // title and axis labels

    const QString converter = QStandardPaths::findExecutable("emf2svg-conv");
    if (converter.isEmpty()) QSKIP("emf2svg-conv is not installed");
    const QString svg = QString::fromStdString(folder.File("figure.svg"));
    QCOMPARE(QProcess::execute(converter, {"-i", name, "-o", svg}), 0);
    QVERIFY(quillon::test::KeepScreenshotFile(svg, "chart-figure-emf.svg"));
    const QList<TSvgPath> paths = StrokedPaths(svg);
    QVERIFY(!paths.isEmpty());
    QRectF all;
    for (const TSvgPath& path : paths) all = all.united(path.Extent());
    // The grey mixture spans the plot's width in one path of many points;
    // the grey marker is a column of dashes, each a line of its own (readers
    // differ on the lengths of the stock dash styles), over most of the
    // plot's height.
    // The signal component, solid in the pictures' sky blue.
    bool mixture = false, red = false;
    QRectF marker;
    int dashes = 0;
    for (const TSvgPath& path : paths) {
      const QRectF extent = path.Extent();
      if (path.Stroke == "#C8C8C8" && path.Points.size() > 1000 && extent.width() > 0.7 * all.width())
        mixture = true;
      if (path.Stroke == "#C8C8C8" && extent.width() < 1 && path.Points.size() == 2) {
        marker = marker.isNull() ? extent : marker.united(extent);
        ++dashes;
      }
      if (path.Stroke == "#56B4E9" && path.Points.size() > 100) {
        red = true;
        // 2 pixels of the chart's 800 in the reader's own units, which
        // follows the coordinates only where the file's units are the
        // device's.
        QCOMPARE(std::lround(path.Width / QSvgRenderer(svg).viewBoxF().width() * 800), 2L);
      }
    }
    QVERIFY(mixture);
    QVERIFY(dashes > 10);
    QVERIFY(marker.width() < 1 && marker.height() > 0.5 * all.height());
    QVERIFY(red);
  }

  void emfCurvesStayInThePlotWhenZoomed() {
    quillon::test::TTempFolder folder;
    TMixtureChart chart;
    DrawExample(chart);
    chart.ZoomIn();  // the first group's peak now rises above the plot
    const QString name = QString::fromStdString(folder.File("zoomed.emf"));
    QCOMPARE(SaveChartFigure(chart, name, TFigureFormat::Emf), QString());
    const QString converter = QStandardPaths::findExecutable("emf2svg-conv");
    if (converter.isEmpty()) QSKIP("emf2svg-conv is not installed");
    const QString svg = QString::fromStdString(folder.File("zoomed.svg"));
    QCOMPARE(QProcess::execute(converter, {"-i", name, "-o", svg}), 0);
    QVERIFY(quillon::test::KeepScreenshotFile(name, "chart-zoomed.emf"));
    // The plot area, in the converted picture's units, from the chart's own geometry.
    const QRectF plot = chart.chart()->plotArea();
    const QSizeF svgSize = QSvgRenderer(svg).defaultSize();
    const double scale = svgSize.width() / 800.0;
    const QRectF plotInSvg(plot.topLeft() * scale, plot.size() * scale);
    // The pictures' noise (dashed, so in pieces) and signal colours.
    QSet<QString> curves;
    for (const TSvgPath& path : StrokedPaths(svg)) {
      if (path.Stroke != "#F0E442" && path.Stroke != "#56B4E9") continue;
      curves << path.Stroke;
      QVERIFY2(plotInSvg.adjusted(-scale, -scale, scale, scale).contains(path.Extent()),
               qPrintable(path.Stroke));
    }
    QCOMPARE(curves.size(), 2);
  }

  // Qt's SVG writer ignores clipping; the figure must not show curves
  // outside the plot.
  void svgCurvesStayInThePlotWhenZoomed() {
    quillon::test::TTempFolder folder;
    TMixtureChart chart;
    DrawExample(chart);
    chart.ZoomIn();
    const QString name = QString::fromStdString(folder.File("zoomed.svg"));
    QCOMPARE(SaveChartFigure(chart, name, TFigureFormat::Svg), QString());
    QImage image(800, 500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    QSvgRenderer(name).render(&painter);
    painter.end();
    QVERIFY(quillon::test::KeepScreenshot(image, "chart-zoomed-svg.png"));
    const QRect plot = chart.chart()->plotArea().toAlignedRect().adjusted(-3, -3, 3, 3);
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (pixel != 0xFFF0E442 && pixel != 0xFF56B4E9) continue;
        QVERIFY2(plot.contains(x, y), qPrintable(QString("curve at %1, %2").arg(x).arg(y)));
        ++inside;
      }
    QVERIFY(inside > 100);
  }
};

QTEST_MAIN(FigureFileTest)
#include "FigureFileTest.moc"
