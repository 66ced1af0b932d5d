#include <QAreaSeries>
#include <QLineSeries>
#include <QValueAxis>
#include <QtTest>
#include <cmath>
#include <limits>

#include "ChartTesting.h"
#include "MixtureChart.h"
#include "SampleFigures.h"
#include "Screenshots.h"
#include "core/AnalysisLog.h"

using namespace quillon;
using quillon::testing::TwoGroupResult;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

QLineSeries* Line(const TMixtureChart& chart, int position) {
  return qobject_cast<QLineSeries*>(chart.SeriesAt(position));
}

}  // namespace

class MixtureChartTest : public QObject {
  Q_OBJECT

 private slots:
  void fixedSeriesKeepTheirPositionsAndLooks() {
    TMixtureChart chart;
    QCOMPARE(chart.SeriesCount(), int(FixedSeriesCount));
    QCOMPARE(chart.Title(), QString("N/A"));
    for (int position = 0; position < FixedSeriesCount; ++position)
      QCOMPARE(chart.SeriesAt(position)->name(), QString("Series%1").arg(position + 1));
    QVERIFY(qobject_cast<QAreaSeries*>(chart.SeriesAt(HistogramBars)));
    QCOMPARE(chart.ColourAt(HistogramBars).rgba(), ChartBarColour);
    QVERIFY(!chart.SeriesAt(HistogramPoints)->isVisible());
    QCOMPARE(Line(chart, MixtureCurve)->pen().color().rgba(), ChartWhite);
    QCOMPARE(Line(chart, MixtureCurve)->pen().widthF(), 2.0);
    QCOMPARE(Line(chart, NoiseMarker)->pen().color().rgba(), ChartWhite);
    QCOMPARE(Line(chart, NoiseMarker)->pen().style(), Qt::DashLine);

    TFitResult r = TwoGroupResult(400);
    chart.Draw(r, 50.0, false);
    QCOMPARE(chart.Title(), QString("Sample A - 2 components"));
    QCOMPARE(chart.PointsAt(HistogramPoints).size(), 20);
    QCOMPARE(chart.PointsAt(HistogramBars).size(), 4 * 20);
    QCOMPARE(chart.PointsAt(MixtureCurve).size(), ChartGridPoints);
    QCOMPARE(chart.PointsAt(FirstComponentCurve).size(), ChartGridPoints);
    QCOMPARE(chart.PointsAt(FirstComponentCurve + 1).size(), ChartGridPoints);
    for (int k = 2; k < MaxChartComponents; ++k) QVERIFY(chart.PointsAt(FirstComponentCurve + k).isEmpty());
    // The mixture is the sum of its components at every grid point.
    const QList<QPointF> sum = chart.PointsAt(MixtureCurve), a = chart.PointsAt(FirstComponentCurve),
                         b = chart.PointsAt(FirstComponentCurve + 1);
    for (int j : {0, 2500, 5000, 9999})
      QVERIFY(std::abs(sum[j].y() - a[j].y() - b[j].y()) < 1e-6 * (1 + sum[j].y()));
    // The grid starts at the smallest value, one step short of the largest.
    QCOMPARE(float(sum.front().x()), r.Histogram.Smallest);
    QVERIFY(sum.back().x() < r.Histogram.Largest);
    // Bars stand at their bin centres on the value axis, 80 % of the spacing wide.
    const QList<QPointF> centres = chart.PointsAt(HistogramPoints), bars = chart.PointsAt(HistogramBars);
    const double spacing = centres[1].x() - centres[0].x();
    QVERIFY(std::abs((bars[2].x() - bars[1].x()) - 0.8 * spacing) < 1e-5);
    QVERIFY(std::abs((bars[1].x() + bars[2].x()) / 2 - centres[0].x()) < 1e-5);
    QCOMPARE(bars[1].y(), centres[0].y());
    // The left axis reaches 1.1 times the highest bar.
    double peak = 0;
    for (const QPointF& p : centres) peak = std::max(peak, p.y());
    QCOMPARE(chart.YRange(), (TAxisRange{0, 1.1 * peak}));
  }

  void binCountFollowsTheSampleSize_data() {
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("bins");
    QTest::addRow("10000") << 10000 << 100;
    QTest::addRow("6") << 6 << 2;
    QTest::addRow("7") << 7 << 3;
    QTest::addRow("1") << 1 << 1;
  }
  void binCountFollowsTheSampleSize() {
    QFETCH(int, values);
    QFETCH(int, bins);
    TMixtureChart chart;
    chart.Draw(TwoGroupResult(values), 10.0, false);
    QCOMPARE(chart.PointsAt(HistogramPoints).size(), bins);
  }

  void markersFollowTheChoice_data() {
    QTest::addColumn<bool>("markAll");
    QTest::addColumn<double>("noise");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("markerPoints");
    QTest::addRow("noise level") << false << 4.0 << 14 << 2;
    QTest::addRow("no level") << false << NaN << 14 << 0;
    QTest::addRow("level at 0 is still a level") << false << 0.0 << 14 << 2;
    // Five intersections: five labelled lines, two of them raised with a foot each.
    QTest::addRow("all intersections") << true << 4.0 << 21 << 0;
  }
  void markersFollowTheChoice() {
    QFETCH(bool, markAll);
    QFETCH(double, noise);
    QFETCH(int, series);
    QFETCH(int, markerPoints);
    TMixtureChart chart;
    const float top = 80.0f;
    chart.Draw(TwoGroupResult(400, {1, 2, 3, 4, 5}, float(noise)), top, markAll);
    QCOMPARE(chart.SeriesCount(), series);
    QCOMPARE(chart.PointsAt(NoiseMarker).size(), markerPoints);
    if (markerPoints) {
      QCOMPARE(chart.PointsAt(NoiseMarker), (QList<QPointF>{{noise, 0.0}, {noise, top}}));
      QCOMPARE(chart.MarkerLabels(), (std::vector<TMarkerLabel>{{noise, 0.0, true}}));
    }
    if (!markAll) return;
    // Drawn from the last intersection down; labels alternate between the
    // foot and 8 %; the chosen level (the noise level) is solid.
    for (int position = FixedSeriesCount; position < chart.SeriesCount(); ++position) {
      const QLineSeries* line = Line(chart, position);
      QCOMPARE(line->pen().style(), line->at(0).x() == noise ? Qt::SolidLine : Qt::DashLine);
      QCOMPARE(line->pen().color().rgba(), ChartWhite);
      QVERIFY(line->at(1).y() == double(top) || line->at(1).y() == 0.08 * top);
    }
    const double raised = 0.08 * top;
    QCOMPARE(chart.MarkerLabels(), (std::vector<TMarkerLabel>{{5, 0, false},
                                                              {4, raised, false, false, true},
                                                              {3, 0, false},
                                                              {2, raised, false},
                                                              {1, 0, false}}));
    // A redraw without marking removes every added series.
    chart.Draw(TwoGroupResult(400), top, false);
    QCOMPARE(chart.SeriesCount(), int(FixedSeriesCount));
  }

  // With several individual samples every sample's chart marks the level
  // applied to the table (the noise marker, labelled at its foot) and the
  // sample's own level (a raised intersection mark).
  void tableLevelAndOwnLevel() {
    TMixtureChart chart;
    const double top = 80;
    chart.Draw(TwoGroupResult(400), top, false, {3.5, 4.0});
    QCOMPARE(chart.PointsAt(NoiseMarker), (QList<QPointF>{{3.5, 0.0}, {3.5, top}}));
    QCOMPARE(chart.SeriesCount(), FixedSeriesCount + 2);
    QCOMPARE(chart.PointsAt(FixedSeriesCount), (QList<QPointF>{{4.0, 0.08 * top}, {4.0, top}}));
    QCOMPARE(chart.PointsAt(FixedSeriesCount + 1), (QList<QPointF>{{4.0, 0.0}, {4.0, 0.08 * top}}));
    // A new selection moves both; without an own level its mark goes.
    chart.SetLevels({5.0, NaN}, top);
    QCOMPARE(chart.PointsAt(NoiseMarker), (QList<QPointF>{{5.0, 0.0}, {5.0, top}}));
    QCOMPARE(chart.SeriesCount(), int(FixedSeriesCount));
    // The sample that sets the table's level: a second line and label of
    // the same number would say nothing more.
    chart.SetLevels({3.25, 3.25 + 1e-7}, top);
    QCOMPARE(chart.SeriesCount(), int(FixedSeriesCount));
    QCOMPARE(chart.MarkerLabels(), (std::vector<TMarkerLabel>{{3.25, 0, true}}));
    // "Mark all intersections" marks them alone, and a selection keeps them.
    chart.Draw(TwoGroupResult(400, {1, 2, 3}), top, true, {3.5, 4.0});
    QCOMPARE(chart.SeriesCount(), FixedSeriesCount + 4);
    chart.SetLevels({3.5, 4.0}, top);
    QCOMPARE(chart.SeriesCount(), FixedSeriesCount + 4);
  }

  void levelsOfEachSample_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("sample");
    QTest::addColumn<double>("table");
    QTest::addColumn<double>("own");
    const int is = int(TFilterType::IndividualSample), s = int(TFilterType::Signal);
    QTest::addRow("one summarised sample") << s << 1 << 0 << 3.0 << NaN;
    QTest::addRow("one individual sample") << is << 1 << 0 << 3.0 << NaN;
    QTest::addRow("first of three") << is << 3 << 0 << 3.0 << 5.0;
    QTest::addRow("third of three") << is << 3 << 2 << 3.0 << 3.0;
    QTest::addRow("outside") << is << 3 << 3 << NaN << NaN;
  }
  void levelsOfEachSample() {
    QFETCH(int, filter);
    QFETCH(int, samples);
    QFETCH(int, sample);
    QFETCH(double, table);
    QFETCH(double, own);
    TRecordingLog log;
    TAnalysis analysis(log);
    analysis.Settings.FilterType = TFilterType(filter);
    for (int k = 0; k < samples; ++k) analysis.FitResults.push_back(TwoGroupResult(20));
    analysis.FitResults[0].Noise = 3.0f;  // the lowest, as the selection puts it
    analysis.SampleLevels = {5.0, 4.0, 3.0};
    analysis.SampleLevels.resize(std::size_t(samples));
    const TChartLevels levels = ChartLevelsOf(analysis, sample);
    QCOMPARE(std::isnan(levels.Table), std::isnan(table));
    if (!std::isnan(table)) QCOMPARE(levels.Table, table);
    QCOMPARE(std::isnan(levels.Own), std::isnan(own));
    if (!std::isnan(own)) QCOMPARE(levels.Own, own);
  }

  // Ticks at multiples of 1, 2, 2.5 or 5 times a power of ten, labelled
  // with the decimals they need, on ranges the data leave odd. A figure
  // for a journal's column (8.5 x 6 cm) still gets three ticks or more.
  void ticksAreRound_data() {
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("format");
    const QSizeF screen(800, 500), column(321.3, 226.8);
    QTest::addRow("counts to 295.9") << screen << 0.0 << 295.9 << 50.0 << "%.0f";
    QTest::addRow("values 2.512 to 8.013") << screen << 2.512 << 8.013 << 1.0 << "%.0f";
    QTest::addRow("narrow") << screen << 0.1 << 0.35 << 0.05 << "%.2f";
    QTest::addRow("quarter steps") << screen << 0.0 << 1.9 << 0.25 << "%.2f";
    QTest::addRow("counts to 190") << screen << 0.0 << 190.0 << 25.0 << "%.0f";
    QTest::addRow("column, values 2.4 to 13.6") << column << 2.4 << 13.6 << 2.5 << "%.1f";
  }
  void ticksAreRound() {
    QFETCH(QSizeF, size);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(QString, format);
    TMixtureChart chart;
    chart.SetPictureSize(size);
    chart.SetRanges({min, max}, {min, max});
    chart.Settle();
    auto* axis = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).constFirst());
    QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(axis->tickAnchor(), 0.0);
    QCOMPARE(axis->tickInterval(), step);
    QCOMPARE(axis->labelFormat(), format);
  }

  // "Mark all intersections" with marks close together: on a chart of the
  // usual size and on one for a journal's column, no label covers another,
  // every label stands above the plot, and every mark's number is shown.
  void labelsOfCloseMarksStayApart_data() {
    QTest::addColumn<QSizeF>("size");
    QTest::addRow("usual") << QSizeF(800, 500);
    QTest::addRow("column") << QSizeF(321.3, 226.8);
  }
  void labelsOfCloseMarksStayApart() {
    QFETCH(QSizeF, size);
    TMixtureChart chart;
    chart.SetPictureSize(size);
    chart.Draw(TwoGroupResult(2000, {3.6f, 3.9f, 4.3f, 5.0f, 7.5f}), 180, true);
    chart.Settle();
    const std::vector<TMarkerLabelBox> labels = chart.MarkerLabelBoxes();
    QVERIFY(!labels.empty() && labels.size() <= std::size_t{5});
    const QRectF plot = chart.chart()->plotArea();
    QString all;
    for (const TMarkerLabelBox& label : labels) all += label.Text + " ";
    for (const TMarkerLabel& mark : chart.MarkerLabels())
      QVERIFY2(all.contains(chart.LevelText(mark.X)), qPrintable(all));
    for (std::size_t i = 0; i < labels.size(); ++i) {
      QVERIFY2(labels[i].Box.bottom() <= plot.top() && labels[i].Box.left() >= plot.left() &&
                   labels[i].Box.right() <= plot.right() && labels[i].Box.top() >= 0,
               qPrintable(labels[i].Text));
      for (std::size_t j = 0; j < i; ++j)
        QVERIFY2(!labels[i].Box.intersects(labels[j].Box), qPrintable(labels[i].Text + " " + labels[j].Text));
    }
  }

  // A figure for a journal's column keeps its text at the points asked
  // for; its margins shrink so the plot keeps most of the room.
  void smallFigureGivesItsRoomToThePlot() {
    TMixtureChart chart;
    chart.SetPictureSize({321.3, 226.8});
    chart.Draw(TwoGroupResult(400), 50, false);
    chart.Settle();
    const QRectF plot = chart.chart()->plotArea();
    // The title and the label row take their room above the plot.
    QVERIFY2(plot.width() > 0.7 * 321.3 && plot.height() > 0.5 * 226.8,
             qPrintable(QString("%1 x %2").arg(plot.width()).arg(plot.height())));
    // A chart of the usual size keeps Qt's margins.
    chart.SetPictureSize({800, 500});
    chart.Settle();
    const QMargins margins = chart.chart()->margins();
    QCOMPARE(QMargins(margins.left(), 20, margins.right(), margins.bottom()), QMargins(20, 20, 20, 20));
  }

  // The axis lays out a label per tick the moment its range changes: at
  // that moment the step must already suit the range (a step left from a
  // range a million times narrower froze the window for seconds).
  void aRangeChangeNeverMeetsAStepOfAnotherScale_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addRow("a million times wider") << 1.0 << 1e6;
    QTest::addRow("a million times narrower") << 1e6 << 1.0;
    QTest::addRow("a little wider") << 100.0 << 130.0;
  }
  void aRangeChangeNeverMeetsAStepOfAnotherScale() {
    QFETCH(double, from);
    QFETCH(double, to);
    TMixtureChart chart;
    chart.SetPictureSize({800, 500});
    chart.SetRanges({0, from}, {0, from});
    chart.Settle();
    double mostTicks = 0;
    for (QAbstractAxis* axis : chart.chart()->axes()) {
      auto* values = qobject_cast<QValueAxis*>(axis);
      connect(values, &QValueAxis::rangeChanged, &chart, [&, values](double min, double max) {
        mostTicks = std::max(mostTicks, (max - min) / values->tickInterval());
      });
    }
    chart.SetRanges({0, to}, {0, to});
    QVERIFY2(mostTicks > 0 && mostTicks <= 20, qPrintable(QString::number(mostTicks)));
  }

  // On screen the curves are thinned to a few points per pixel column and
  // straight runs are cut to their ends; the line drawn must still pass
  // within half a pixel of every grid point in view, also after zooming and
  // panning, while far fewer points reach the series.
  void thinnedCurvesKeepToTheGrid_data() {
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<double>("pan");
    QTest::addRow("as drawn") << 0 << 0.0;
    QTest::addRow("zoomed in") << 2 << 0.0;
    QTest::addRow("zoomed in and panned") << 2 << 150.0;
  }
  void thinnedCurvesKeepToTheGrid() {
    QFETCH(int, zoomSteps);
    QFETCH(double, pan);
    TMixtureChart chart;
    chart.SetPictureSize({600, 400});
    chart.Draw(TwoGroupResult(2000), 200.0, false);
    chart.Settle();
    for (int step = 0; step < zoomSteps; ++step) chart.ZoomIn();
    if (pan != 0) chart.PanBy({pan, 0});
    chart.Settle();
    const QRectF plot = chart.chart()->plotArea();
    const TAxisRange x = chart.XRange(), y = chart.YRange();
    auto pixel = [&](QPointF p) {
      return QPointF((p.x() - x.Min) / (x.Max - x.Min) * plot.width(),
                     (p.y() - y.Min) / (y.Max - y.Min) * plot.height());
    };
    for (const int position : {int(MixtureCurve), int(FirstComponentCurve), FirstComponentCurve + 1}) {
      const QList<QPointF> all = chart.PointsAt(position), shown = chart.ShownPointsAt(position);
      QVERIFY(shown.size() >= 2);
      QVERIFY2(shown.size() < plot.width(), qPrintable(QString::number(shown.size())));
      qsizetype segment = 0;
      for (const QPointF& grid : all) {
        if (grid.x() < x.Min || grid.x() > x.Max) continue;
        const QPointF p = pixel(grid);
        while (segment + 2 < shown.size() && shown[segment + 1].x() < grid.x()) ++segment;
        // The nearest of the segments around this grid point's column.
        double nearest = std::numeric_limits<double>::infinity();
        for (qsizetype s = std::max<qsizetype>(0, segment - 4); s + 1 < shown.size() && s <= segment + 4;
             ++s) {
          const QPointF a = pixel(shown[s]), b = pixel(shown[s + 1]), ab = b - a;
          const double length = QPointF::dotProduct(ab, ab);
          const double t = length > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length, 0.0, 1.0) : 0.0;
          const QPointF d = p - (a + t * ab);
          nearest = std::min(nearest, std::hypot(d.x(), d.y()));
        }
        QVERIFY2(nearest <= 0.5,
                 qPrintable(QString("curve %1 at %2: %3 px").arg(position).arg(grid.x()).arg(nearest)));
      }
    }
  }

  void axisTitlesNameWhatWasFitted() {
    TMixtureChart chart;
    TFitResult r = TwoGroupResult(100);
    QCOMPARE(chart.CountAxisTitle(), QString("Number of rows"));
    chart.SetValueMeaning(TFilterType::Signal, TScale::Linear);
    chart.Draw(r, 10.0, false);
    QCOMPARE(chart.ValueAxisTitle(), QString("Average signal (log2)"));
    chart.SetValueMeaning(TFilterType::IndividualSample, TScale::Linear);
    QCOMPARE(chart.ValueAxisTitle(), QString("Sample A (log2)"));
    chart.SetValueMeaning(TFilterType::IndividualSample, TScale::Logarithmic);
    QCOMPARE(chart.ValueAxisTitle(), QString("Sample A (log scale)"));
    chart.SetLanguage(1);
    QCOMPARE(chart.ValueAxisTitle(), QString("Sample A (skala log.)"));
    QCOMPARE(chart.CountAxisTitle(), QString("Liczba wierszy"));
    chart.SetValueMeaning(TFilterType::Variance, TScale::Linear);
    QCOMPARE(chart.ValueAxisTitle(), QString::fromUtf8("Wariancja sygnału (log2)"));
    chart.SetLanguage(0);
    QCOMPARE(chart.ValueAxisTitle(), QString("Signal variance (log2)"));
  }

  // Paper: a white ground; in every look noise components are dashed so
  // that they stay apart from signal components in greyscale; the screen
  // look is whole again after.
  void paperLookTellsCurvesApartWithoutColour() {
    TMixtureChart chart;
    chart.SetComponentColours({0xFFFD5757, 0xFF87E7A2}, {true, false});
    chart.Draw(TwoGroupResult(400), 50.0, false);
    QCOMPARE(Line(chart, FirstComponentCurve)->pen().style(), Qt::DashLine);
    chart.SetLook(TChartLook::Paper);
    QCOMPARE(chart.chart()->backgroundBrush().color().rgba(), QRgb(0xFFFFFFFF));
    QCOMPARE(Line(chart, FirstComponentCurve)->pen().style(), Qt::DashLine);
    QCOMPARE(Line(chart, FirstComponentCurve + 1)->pen().style(), Qt::SolidLine);
    QVERIFY(QColor(chart.ColourAt(MixtureCurve)).lightness() < 64);
    chart.SetLook(TChartLook::Screen);
    QCOMPARE(Line(chart, FirstComponentCurve)->pen().style(), Qt::DashLine);
    QCOMPARE(Line(chart, FirstComponentCurve + 1)->pen().style(), Qt::SolidLine);
    QCOMPARE(chart.ColourAt(MixtureCurve).rgba(), ChartWhite);
    QCOMPARE(chart.ColourAt(FirstComponentCurve).rgba(), QRgb(0xFFFD5757));
  }

  void zoomStepsAndReset() {
    TMixtureChart chart;
    chart.SetRanges({0, 100}, {0, 100});
    chart.ZoomIn();
    QCOMPARE(chart.XRange(), (TAxisRange{20, 80}));
    QCOMPARE(chart.YRange(), (TAxisRange{20, 80}));
    chart.ZoomOut();
    QCOMPARE(chart.XRange(), (TAxisRange{8, 92}));
    chart.ZoomIn();
    chart.ResetZoom();
    QCOMPARE(chart.XRange(), (TAxisRange{0, 100}));
    QCOMPARE(chart.YRange(), (TAxisRange{0, 100}));
  }

  void panStaysWithinTheData() {
    TMixtureChart chart;
    chart.SetPictureSize({800, 500});
    TFitResult r = TwoGroupResult(400);
    chart.Draw(r, 50.0, false);
    const TAxisRange full = chart.XRange();
    chart.PanBy({-300, 0});  // the whole data is in view: nothing to pan to
    QCOMPARE(chart.XRange(), full);
    chart.ZoomIn();
    const double width = chart.XRange().Max - chart.XRange().Min;
    chart.PanBy({-100000, 0});
    QCOMPARE(chart.XRange().Max, full.Max);
    QVERIFY(std::abs(chart.XRange().Max - chart.XRange().Min - width) < 1e-9);
    chart.PanBy({100000, 0});
    QCOMPARE(chart.XRange().Min, full.Min);
  }

  void clearEmptiesTheChart() {
    TMixtureChart chart;
    chart.Draw(TwoGroupResult(400, {1, 2, 3}), 50.0, true);
    chart.Clear();
    QCOMPARE(chart.Title(), QString("   "));
    QCOMPARE(chart.SeriesCount(), int(FixedSeriesCount));
    for (int position = 0; position < FixedSeriesCount; ++position)
      QVERIFY(chart.PointsAt(position).isEmpty());
  }

  void pictureShowsGreyWhileTheScreenStaysWhite() {
    TMixtureChart chart;
    chart.SetPictureSize({800, 500});
    chart.Draw(TwoGroupResult(2000), 200.0, false);
    const QImage picture = chart.Picture();
    QCOMPARE(picture.size(), QSize(800, 500));
    int grey = 0, white = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y);
        grey += pixel == ChartExportGrey;
        white += pixel == ChartWhite;
      }
    QVERIFY(grey > 100);
    QCOMPARE(white, 0);
    QCOMPARE(chart.ColourAt(MixtureCurve).rgba(), ChartWhite);
    QCOMPARE(chart.ColourAt(NoiseMarker).rgba(), ChartWhite);
    QVERIFY(quillon::test::KeepScreenshot(picture, "chart-picture.png"));
  }

  void componentColoursSurviveRedraws() {
    TMixtureChart chart;
    chart.SetComponentColours({0xFFFD5757, 0xFF87E7A2});
    chart.Draw(TwoGroupResult(400), 50.0, false);
    QCOMPARE(chart.ColourAt(FirstComponentCurve).rgba(), QRgb(0xFFFD5757));
    QCOMPARE(chart.ColourAt(FirstComponentCurve + 1).rgba(), QRgb(0xFF87E7A2));
  }
};

QTEST_MAIN(MixtureChartTest)
#include "MixtureChartTest.moc"
