// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "CurveThinning.h"

using namespace quillon;

namespace {

// The farthest, in pixels, any grid point within [x.Min, x.Max] lies from
// the line through the kept points.
double FarthestMiss(const QList<QPointF>& all, const QList<QPointF>& kept, TAxisRange x, TAxisRange y,
                    QSizeF plot) {
  auto pixel = [&](QPointF p) {
    return QPointF((p.x() - x.Min) / (x.Max - x.Min) * plot.width(),
                   (p.y() - y.Min) / (y.Max - y.Min) * plot.height());
  };
  double worst = 0;
  for (const QPointF& grid : all) {
    if (grid.x() < x.Min || grid.x() > x.Max) continue;
    const QPointF p = pixel(grid);
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype s = 0; s + 1 < kept.size(); ++s) {
      const QPointF a = pixel(kept[s]), b = pixel(kept[s + 1]), ab = b - a;
      const double length = QPointF::dotProduct(ab, ab);
      const double t = length > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length, 0.0, 1.0) : 0.0;
      const QPointF d = p - (a + t * ab);
      nearest = std::min(nearest, std::hypot(d.x(), d.y()));
    }
    worst = std::max(worst, nearest);
  }
  return worst;
}

QList<QPointF> Bumps(int n) {
  QList<QPointF> points;
  for (int i = 0; i < n; ++i) {
    const double x = 10.0 * i / n;
    points.append({x, 100 * std::exp(-(x - 3) * (x - 3)) + 40 * std::exp(-4 * (x - 7) * (x - 7))});
  }
  return points;
}

}  // namespace

class CurveThinningTest : public QObject {
  Q_OBJECT

 private slots:
  // Few points per column stay whole; tiny and degenerate inputs come back
  // as they are instead of dividing by nothing.
  void smallAndDegenerateCurvesComeBackWhole_data() {
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<double>("xMax");
    QTest::addColumn<double>("width");
    QTest::addRow("empty") << QList<QPointF>{} << 1.0 << 300.0;
    QTest::addRow("one point") << QList<QPointF>{{0.5, 1}} << 1.0 << 300.0;
    QTest::addRow("four per column") << Bumps(1200) << 10.0 << 300.0;
    QTest::addRow("no x span") << Bumps(10000) << 0.0 << 300.0;
  }
  void smallAndDegenerateCurvesComeBackWhole() {
    QFETCH(QList<QPointF>, points);
    QFETCH(double, xMax);
    QFETCH(double, width);
    QCOMPARE(ThinnedCurve(points, {0, xMax}, {0, 110}, {width, 200}), points);
  }

  // A straight line keeps its ends only; so does a flat tail.
  void straightRunsShrinkToTheirEnds() {
    QList<QPointF> line;
    for (int i = 0; i <= 100; ++i) line.append({i * 0.1, 2 + 0.5 * i});
    QCOMPARE(SimplifiedCurve(line, 10, 10, CurveTolerance), (QList<QPointF>{line.front(), line.back()}));
  }

  // Thinned for a plot, zoomed or not, the line passes within half a pixel
  // of every grid point in view with far fewer points than columns.
  void thinnedCurvesKeepToTheGrid_data() {
    QTest::addColumn<double>("xMin");
    QTest::addColumn<double>("xMax");
    QTest::addRow("whole") << 0.0 << 10.0;
    QTest::addRow("zoomed") << 2.0 << 4.5;
    QTest::addRow("beyond the data") << -5.0 << 20.0;
  }
  void thinnedCurvesKeepToTheGrid() {
    QFETCH(double, xMin);
    QFETCH(double, xMax);
    const QList<QPointF> all = Bumps(10000);
    const QSizeF plot(320, 180);
    const TAxisRange x{xMin, xMax}, y{0, 110};
    const QList<QPointF> kept = ThinnedCurve(all, x, y, plot);
    QVERIFY2(kept.size() >= 2 && kept.size() < plot.width(), qPrintable(QString::number(kept.size())));
    QVERIFY(std::is_sorted(kept.begin(), kept.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); }));
    const double miss = FarthestMiss(all, kept, x, y, plot);
    QVERIFY2(miss <= 0.5, qPrintable(QString::number(miss)));
  }
};

QTEST_MAIN(CurveThinningTest)
#include "CurveThinningTest.moc"
