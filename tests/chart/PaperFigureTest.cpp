// SPDX-License-Identifier: GPL-3.0-or-later
// Figures as a journal's reviewer judges them: the level labels off the
// data, levels told apart, a legend, editable SVG text, sizes exact on
// paper, colours that survive greyscale and colour-blind reading.
#include <QLineSeries>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <map>

#include "ChartTesting.h"
#include "FigureFile.h"
#include "FigureTexts.h"
#include "MixtureChart.h"
#include "OverviewFigure.h"
#include "Screenshots.h"
#include "core/FigureSize.h"

using namespace quillon;
using quillon::testing::TwoGroupResult;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

QLineSeries* Line(const TMixtureChart& chart, int position) {
  return qobject_cast<QLineSeries*>(chart.SeriesAt(position));
}

// A journal's column and its two columns, laid out as the command line does.
QSizeF LayoutOf(const TFigureSize& size, int dpi = 300) {
  const TLayoutSize layout = FigureLayoutSize(size, dpi);
  return {layout.Width, layout.Height};
}
const TFigureSize OneColumn{8.5, 6, TSizeUnit::Cm}, TwoColumns{17.5, 10, TSizeUnit::Cm};

void DrawPaper(TMixtureChart& chart, QSizeF size, bool markAll, TChartLevels levels = {4.0, NaN}) {
  chart.SetPictureSize(size);
  chart.SetLook(TChartLook::Paper);
  chart.SetComponentColours({0xFFFD5757, 0xFF87E7A2}, {true, false});
  chart.Draw(TwoGroupResult(2000, {3.6f, 3.9f, 4.0f, 4.3f, 5.0f, 7.5f}), 200.0, markAll, levels);
  chart.Settle();
}

struct TSvgElement {
  QString Name, Group;
  QXmlStreamAttributes Attributes;
  QString Text;
};

// The drawing elements of an SVG with the id of the group they stand in.
std::vector<TSvgElement> SvgElements(const QByteArray& svg, QXmlStreamAttributes* root = nullptr) {
  std::vector<TSvgElement> elements;
  QXmlStreamReader xml(svg);
  QString group;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QString name = xml.name().toString();
    if (name == "svg" && root) *root = xml.attributes();
    if (name == "g" && xml.attributes().hasAttribute("id")) group = xml.attributes().value("id").toString();
    if (name == "path" || name == "polyline" || name == "text") {
      TSvgElement element{name, group, xml.attributes(), {}};
      if (name == "text") element.Text = xml.readElementText();
      elements.push_back(element);
    }
  }
  return elements;
}

double Millimetres(const QString& length) {
  return length.endsWith("mm") ? QStringView(length).chopped(2).toDouble() : NaN;
}

// The PDF's page in millimetres, from its media box.
QSizeF PdfPage(const QByteArray& pdf) {
  static const QRegularExpression box(
      R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
  const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
  if (!m.hasMatch()) return {};
  const double points = 25.4 / 72;
  return {(m.captured(3).toDouble() - m.captured(1).toDouble()) * points,
          (m.captured(4).toDouble() - m.captured(2).toDouble()) * points};
}

// The EMF header's frame (0.01 mm) as millimetres.
QSizeF EmfFrame(const QByteArray& emf) {
  qint32 frame[4];
  if (emf.size() < 40) return {};
  std::memcpy(frame, emf.constData() + 24, sizeof frame);
  return {(frame[2] - frame[0]) / 100.0, (frame[3] - frame[1]) / 100.0};
}

double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class PaperFigureTest : public QObject {
  Q_OBJECT

 private slots:
  // Labels stand in rows above the plot, never over a bar, whatever the
  // size and however many marks; every mark keeps a label.
  void labelsStandAboveTheData_data() {
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("markAll");
    QTest::addRow("one column") << LayoutOf(OneColumn) << false;
    QTest::addRow("one column, every intersection") << LayoutOf(OneColumn) << true;
    QTest::addRow("two columns, every intersection") << LayoutOf(TwoColumns) << true;
    QTest::addRow("screen size, every intersection") << QSizeF(800, 500) << true;
  }
  void labelsStandAboveTheData() {
    QFETCH(QSizeF, size);
    QFETCH(bool, markAll);
    TMixtureChart chart;
    DrawPaper(chart, size, markAll);
    const QRectF plot = chart.chart()->plotArea();
    const TPlotMapping map{plot, chart.XRange(), chart.YRange()};
    const QList<QPointF> bars = chart.PointsAt(HistogramBars);
    const std::vector<TMarkerLabelBox> labels = chart.MarkerLabelBoxes();
    QVERIFY(!labels.empty());
    QString all;
    for (const TMarkerLabelBox& label : labels) {
      all += label.Text + " ";
      QVERIFY2(QRectF(QPointF(0, 0), size).contains(label.Box), qPrintable(label.Text));
      // In data units: the box's lower edge is higher than every bar it spans.
      const double lowest = map.DataY(label.Box.bottom());
      for (qsizetype b = 0; b + 3 < bars.size(); b += 4) {
        const double left = bars[b].x(), right = bars[b + 2].x(), top = bars[b + 1].y();
        if (right < map.DataX(label.Box.left()) || left > map.DataX(label.Box.right())) continue;
        QVERIFY2(lowest > top, qPrintable(QString("%1 over a bar of %2").arg(label.Text).arg(top)));
      }
    }
    // Every level's number is said somewhere.
    for (const TMarkerLabel& mark : chart.MarkerLabels())
      QVERIFY2(all.contains(chart.LevelText(mark.X)), qPrintable(all));
    if (markAll) QVERIFY2(all.count(chart.LevelText(4.0)) == 1, qPrintable(all));
  }

  // The table's level and a sample's own level differ in line and in words.
  void tableAndSampleLevelsAreToldApart() {
    TMixtureChart chart;
    DrawPaper(chart, LayoutOf(TwoColumns), false, {3.5, 4.25});
    QCOMPARE(Line(chart, NoiseMarker)->pen().style(), Qt::DashLine);
    QCOMPARE(Line(chart, FixedSeriesCount)->pen().style(), Qt::DotLine);
    QStringList texts;
    for (const TMarkerLabelBox& label : chart.MarkerLabelBoxes()) texts << label.Text;
    texts.sort();
    QCOMPARE(texts, (QStringList{"sample level 4.25", "table level 3.50"}));
    QStringList legend;
    for (const TLegendEntry& entry : chart.LegendEntries()) legend << entry.Text;
    QVERIFY2(legend.contains("table level") && legend.contains("sample level"), qPrintable(legend.join(',')));
    // A table level alone needs no words.
    chart.SetLevels({3.5, NaN}, 200);
    QCOMPARE(chart.MarkerLabelBoxes().size(), std::size_t{1});
    QCOMPARE(chart.MarkerLabelBoxes().front().Text, QString("3.50"));
  }

  void labelDecimalsFollowTheLookUnlessAsked() {
    TMixtureChart chart;
    QCOMPARE(chart.LevelText(4.0), QString("4.00000"));
    chart.SetLook(TChartLook::Paper);
    QCOMPARE(chart.LevelText(4.0), QString("4.00"));
    chart.SetLabelDecimals(0);
    QCOMPARE(chart.LevelText(4.4), QString("4"));
    chart.SetLook(TChartLook::Screen);
    QCOMPARE(chart.LevelText(4.4), QString("4"));
    chart.SetLabelDecimals(-1);
    QCOMPARE(chart.LevelText(4.4), QString("4.40000"));
  }

  // Among all intersections the chosen level is solid and its label bold.
  void markAllDrawsTheChosenLevelApart() {
    TMixtureChart chart;
    DrawPaper(chart, LayoutOf(TwoColumns), true);
    int solid = 0;
    for (int position = FixedSeriesCount; position < chart.SeriesCount(); ++position)
      if (Line(chart, position)->pen().style() == Qt::SolidLine) {
        ++solid;
        QCOMPARE(Line(chart, position)->at(1).x(), 4.0);
      }
    QVERIFY(solid >= 1);
    int bold = 0;
    for (const TMarkerLabelBox& label : chart.MarkerLabelBoxes())
      for (const TLabelPiece& piece : label.Pieces)
        if (piece.Chosen) {
          ++bold;
          QCOMPARE(piece.Text, QString("4.00"));
        }
    QCOMPARE(bold, 1);
  }

  // On paper a legend names each kind of line, under the axes; the screen
  // shows one only when asked.
  void legendNamesTheLinesBelowTheData() {
    TMixtureChart chart;
    DrawPaper(chart, LayoutOf(OneColumn), false);
    QStringList texts;
    for (const TLegendEntry& entry : chart.LegendEntries()) texts << entry.Text;
    QCOMPARE(texts, (QStringList{"noise", "signal", "mixture", "level"}));
    const QRectF legend = chart.LegendBox(), plot = chart.chart()->plotArea();
    QVERIFY(!legend.isEmpty());
    QVERIFY2(legend.top() > plot.bottom(), qPrintable(QString("%1 %2").arg(legend.top()).arg(plot.bottom())));
    QVERIFY(legend.bottom() <= chart.LayoutSize().height() + 1e-9);
    chart.SetLegendVisible(false);
    QVERIFY(chart.LegendBox().isEmpty());
    chart.SetLook(TChartLook::Screen);
    chart.SetLegendVisible(std::nullopt);
    QVERIFY(chart.LegendBox().isEmpty());
    chart.SetLegendVisible(true);
    QVERIFY(!chart.LegendBox().isEmpty());
  }

  // A title can go; a long one takes two lines before anything is cut.
  void titlesGoOrWrap() {
    TMixtureChart chart;
    TFitResult r = TwoGroupResult(400);
    r.SampleName = "GSM1234567 liver tissue day 3 replicate number 2";  // 46 characters and more
    chart.SetPictureSize(LayoutOf(OneColumn));
    chart.Draw(r, 50, false);
    chart.Settle();
    const QStringList lines = chart.TitleLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.join(' '), chart.Title());
    chart.SetFigureTitle(QString());
    QVERIFY(chart.TitleLines().isEmpty());
    chart.SetFigureTitle(QString("Liver"));
    QCOMPARE(chart.TitleLines(), QStringList{"Liver"});
  }

  // Noise and signal stay apart without colour: by their dashes, and by
  // their brightness in every look's pictures.
  void noiseAndSignalDifferInGreyscale_data() {
    QTest::addColumn<int>("look");
    QTest::addRow("screen") << int(TChartLook::Screen);
    QTest::addRow("paper") << int(TChartLook::Paper);
  }
  void noiseAndSignalDifferInGreyscale() {
    QFETCH(int, look);
    TMixtureChart chart;
    chart.SetLook(TChartLook(look));
    chart.SetComponentColours({0xFFFD5757, 0xFF87E7A2}, {true, false});
    chart.Draw(TwoGroupResult(400), 50, false);
    QPen noise, signal;
    chart.WithExportColours([&] {
      noise = Line(chart, FirstComponentCurve)->pen();
      signal = Line(chart, FirstComponentCurve + 1)->pen();
    });
    QVERIFY(noise.style() != signal.style());
    const double contrast = Contrast(noise.color(), signal.color());
    QVERIFY2(contrast >= 1.5, qPrintable(QString::number(contrast)));
    const QColor ground = QColor::fromRgba(ColoursOf(TChartLook(look)).PlotBackground);
    QVERIFY(Contrast(noise.color(), ground) >= 1.5 && Contrast(signal.color(), ground) >= 1.5);
    // On screen noise components are dashed too.
    QCOMPARE(Line(chart, FirstComponentCurve)->pen().style(), Qt::DashLine);
  }

  // A picture is the look's ground to its edges: no clear border.
  void picturesHaveNoClearBorder() {
    TMixtureChart chart;
    chart.SetPictureSize({400, 300});
    chart.Draw(TwoGroupResult(400), 50, false);
    const QImage picture = chart.Picture(96);
    for (const QPoint corner : {QPoint(0, 0), QPoint(picture.width() - 1, picture.height() - 1)})
      QCOMPARE(qAlpha(picture.pixel(corner)), 255);
  }

  // The SVG an editor opens: real texts of the asked size and family,
  // named groups, the bars as one path, the size in millimetres.
  void svgIsEditable() {
    TMixtureChart chart;
    DrawPaper(chart, LayoutOf(OneColumn), false);
    QByteArray bytes;
    QCOMPARE(DrawChartFigure(chart, TFigureFormat::Svg, bytes, 300), QString());
    QVERIFY(QSvgRenderer(bytes).isValid());
    QXmlStreamAttributes root;
    const std::vector<TSvgElement> elements = SvgElements(bytes, &root);
    QCOMPARE(root.value("width").toString(), QString("85.00mm"));
    QCOMPARE(root.value("height").toString(), QString("60.00mm"));
    std::map<QString, int> perGroup;
    QStringList texts;
    for (const TSvgElement& e : elements) {
      ++perGroup[e.Group + "/" + e.Name];
      if (e.Name != "text") continue;
      texts << e.Text;
      QVERIFY(!e.Attributes.value("font-family").isEmpty());
      QVERIFY(!e.Attributes.value("font-weight").isEmpty());
      const QString size = e.Attributes.value("font-size").toString();
      QVERIFY2(size == "8pt" || size == "10pt", qPrintable(e.Text + " " + size));
    }
    for (const char* group : {"bars", "components", "mixture", "level", "axes", "legend"})
      QVERIFY2(std::any_of(perGroup.begin(), perGroup.end(),
                           [&](const auto& entry) { return entry.first.startsWith(QString(group) + "/"); }),
               group);
    QCOMPARE(perGroup["bars/path"], 1);
    QVERIFY(perGroup["bars/polyline"] + perGroup["bars/text"] == 0);
    for (const QString& text : {chart.Title(), QString("Number of rows"), QString("4.00"), QString("signal")})
      QVERIFY2(texts.contains(text), qPrintable(texts.join(" | ")));
    // The mixture is one line, not a segment per grid point.
    QCOMPARE(perGroup["mixture/polyline"], 1);
  }

  // SVG, PDF and EMF state the asked size to the hundredth of a millimetre.
  void vectorFiguresKeepTheAskedSize_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("unit");
    QTest::addRow("one column") << 8.5 << 6.0 << int(TSizeUnit::Cm);
    QTest::addRow("two columns") << 17.5 << 10.0 << int(TSizeUnit::Cm);
    QTest::addRow("inches") << 3.5 << 2.5 << int(TSizeUnit::In);
  }
  void vectorFiguresKeepTheAskedSize() {
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, unit);
    const TFigureSize size{width, height, TSizeUnit(unit)};
    const TFigureSize mm = FigureSizeIn(size, TSizeUnit::Cm, 300);
    const QSizeF asked(mm.Width * 10, mm.Height * 10);
    TMixtureChart chart;
    DrawPaper(chart, LayoutOf(size), false);
    auto near = [](QSizeF got, QSizeF want) {
      return std::abs(got.width() - want.width()) <= 0.005 + 1e-9 &&
             std::abs(got.height() - want.height()) <= 0.005 + 1e-9;
    };
    QByteArray bytes;
    QCOMPARE(DrawChartFigure(chart, TFigureFormat::Svg, bytes, 300), QString());
    QXmlStreamAttributes root;
    SvgElements(bytes, &root);
    const QSizeF svg(Millimetres(root.value("width").toString()),
                     Millimetres(root.value("height").toString()));
    QVERIFY2(near(svg, asked), qPrintable(QString("%1 x %2").arg(svg.width()).arg(svg.height())));
    QCOMPARE(DrawChartFigure(chart, TFigureFormat::Pdf, bytes, 300), QString());
    const QSizeF pdf = PdfPage(bytes);
    QVERIFY2(near(pdf, asked), qPrintable(QString("%1 x %2").arg(pdf.width()).arg(pdf.height())));
    QCOMPARE(DrawChartFigure(chart, TFigureFormat::Emf, bytes, 300), QString());
    const QSizeF emf = EmfFrame(bytes);
    QVERIFY2(near(emf, asked), qPrintable(QString("%1 x %2").arg(emf.width()).arg(emf.height())));
  }

  void panelGrids_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addRow("one") << 1 << 1 << 1;
    QTest::addRow("three") << 3 << 2 << 2;
    QTest::addRow("eight") << 8 << 3 << 3;
    QTest::addRow("twenty") << 20 << 4 << 5;
    QTest::addRow("none") << 0 << 1 << 1;
  }
  void panelGrids() {
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(int, rows);
    const TPanelGrid grid = PanelGrid(count);
    QCOMPARE(grid.Columns, columns);
    QCOMPARE(grid.Rows, rows);
  }

  // The overview puts a panel per sample on one page, every panel on the
  // same axes, in every format; the chart is left as it was laid out.
  void overviewHasAPanelPerSampleOnSharedAxes() {
    const std::vector<TFitResult> samples{TwoGroupResult(400), TwoGroupResult(900), TwoGroupResult(2000)};
    TMixtureChart chart;
    chart.SetLook(TChartLook::Paper);
    chart.SetPictureSize({300, 200});
    auto show = [&](int v) { chart.Draw(samples[static_cast<std::size_t>(v)], 200, false); };
    for (TFigureFormat format :
         {TFigureFormat::Png, TFigureFormat::Svg, TFigureFormat::Pdf, TFigureFormat::Emf}) {
      QByteArray bytes;
      QCOMPARE(DrawOverviewFigure(chart, 3, show, format, bytes, 96), QString());
      QVERIFY(bytes.size() > 1000);
      if (format == TFigureFormat::Png) {
        QCOMPARE(QImage::fromData(bytes).size(), QSize(600, 400));
        QVERIFY(quillon::test::KeepScreenshot(QImage::fromData(bytes), "figure-overview.png"));
      }
      if (format == TFigureFormat::Svg) {
        int titles = 0;
        for (const TSvgElement& e : SvgElements(bytes))
          if (e.Name == "text" && e.Text.endsWith(" - 2 components")) ++titles;
        QCOMPARE(titles, 3);
      }
    }
    QCOMPARE(chart.LayoutSize(), QSizeF(300, 200));
    QByteArray none;
    QVERIFY(!DrawOverviewFigure(chart, 0, show, TFigureFormat::Png, none, 96).isEmpty());
    QVERIFY(none.isEmpty());
  }
};

QTEST_MAIN(PaperFigureTest)
#include "PaperFigureTest.moc"
