// The band of a method's levels over many seeds behind the noise marker: on
// screen and in every figure format, in both looks, within its range only,
// under the marker and its label, through redraws until cleared.
#include <QImage>
#include <QtTest>

#include "ChartTesting.h"
#include "FigureFile.h"
#include "FigureTexts.h"
#include "MixtureChart.h"
#include "Screenshots.h"
#include "TempFolder.h"

using namespace quillon;

namespace {

// Levels split between 3.6–3.7 (60 % of the seeds) and 4.4 (40 %).
TLevelBand SplitBand() {
  TLevelBand band;
  band.Low = 3.6;
  band.High = 4.4;
  band.Groups = {{3.6, 3.7, "60 %"}, {4.4, 4.4, "40 %"}};
  return band;
}

void DrawSample(TMixtureChart& chart, TChartLook look) {
  chart.SetPictureSize({800, 500});
  chart.SetLook(look);
  chart.Draw(testing::TwoGroupResult(2000), 400.0, false);
  chart.SetComponentColours({0xFFFD5757, 0xFF87E7A2}, {true, false});
}

// The pixel columns in which two pictures of one size differ.
QList<int> ChangedColumns(const QImage& a, const QImage& b) {
  QList<int> columns;
  for (int x = 0; x < a.width(); ++x)
    for (int y = 0; y < a.height(); ++y)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        columns << x;
        break;
      }
  return columns;
}

}  // namespace

class LevelBandTest : public QObject {
  Q_OBJECT

 private slots:
  void bandStaysWithinItsRange_data() {
    QTest::addColumn<int>("look");
    QTest::addRow("screen") << int(TChartLook::Screen);
    QTest::addRow("paper") << int(TChartLook::Paper);
  }
  // Only the columns between the lowest and the highest level change, and the
  // marker label at the foot of the line is drawn over the band.
  void bandStaysWithinItsRange() {
    QFETCH(int, look);
    TMixtureChart chart;
    DrawSample(chart, TChartLook(look));
    const QImage without = chart.Picture();
    chart.SetLevelBand(SplitBand());
    const QImage with = chart.Picture();
    const QList<int> changed = ChangedColumns(without, with);
    QVERIFY(!changed.isEmpty());
    const double low = chart.chart()->mapToPosition({3.6, 0}, chart.chart()->series().value(NoiseMarker)).x();
    const double high =
        chart.chart()->mapToPosition({4.4, 0}, chart.chart()->series().value(NoiseMarker)).x();
    // A share text may stand beside the band by its width.
    QVERIFY2(changed.constFirst() >= low - 40 && changed.constLast() <= high + 50,
             qPrintable(QString("%1..%2 for %3..%4")
                            .arg(changed.constFirst())
                            .arg(changed.constLast())
                            .arg(low)
                            .arg(high)));
    // Inside the band, away from its texts, every column between the levels is tinted.
    QVERIFY(changed.size() >= static_cast<int>(high - low) - 2);

    // Redraws keep it; an empty band and Clear remove it.
    chart.Draw(testing::TwoGroupResult(2000), 400.0, false);
    QCOMPARE(chart.LevelBand().Groups, SplitBand().Groups);
    chart.SetLevelBand({});
    QVERIFY(ChangedColumns(without, chart.Picture()).isEmpty());
    chart.SetLevelBand(SplitBand());
    chart.Clear();
    QVERIFY(chart.LevelBand().Empty());
  }

  // The share texts reach every vector format beside the marker's label;
  // a format whose reader is not installed is skipped.
  void sharesReachEveryFigureFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("look");
    for (TFigureFormat format : {TFigureFormat::Svg, TFigureFormat::Pdf, TFigureFormat::Emf})
      for (TChartLook look : {TChartLook::Screen, TChartLook::Paper})
        QTest::addRow("%s %s", qPrintable(FigureExtension(format)),
                      look == TChartLook::Paper ? "paper" : "screen")
            << int(format) << int(look);
  }
  void sharesReachEveryFigureFormat() {
    QFETCH(int, format);
    QFETCH(int, look);
    test::TTempFolder folder;
    TMixtureChart chart;
    DrawSample(chart, TChartLook(look));
    chart.SetLevelBand(SplitBand());
    const QString name =
        QString::fromStdString(folder.File("band")) + "." + FigureExtension(TFigureFormat(format));
    QCOMPARE(SaveChartFigure(chart, name, TFigureFormat(format)), QString());
    const auto texts = test::FigureTexts(name);
    if (!texts) QSKIP("no reader for this format is installed");
    for (const QString& text : {QString("60 %"), QString("40 %"), chart.LevelText(4.0)})
      QVERIFY2(texts->join('|').contains(text), qPrintable(text + " in " + texts->join('|')));
  }

  void screenshotsOfTheBand() {
    QUILLON_SCREENSHOTS_ONLY();
    for (TChartLook look : {TChartLook::Screen, TChartLook::Paper}) {
      TMixtureChart chart;
      DrawSample(chart, look);
      chart.SetLevelBand(SplitBand());
      QVERIFY(chart.Picture().save(test::ScreenshotPath(
          QString("level-band-%1.png").arg(look == TChartLook::Paper ? "paper" : "screen"))));
    }
  }
};

QTEST_MAIN(LevelBandTest)
#include "LevelBandTest.moc"
