// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>
#include <cmath>
#include <limits>

#include "ChartTicks.h"

using namespace quillon;

// Checks the choice of axis tick steps, from a span and a count or from an axis length in pixels
// and the room a label takes. Qt Test runs a slot once per row of the slot with the same name plus
// _data, so column names and types must match the QFETCH calls. The slots share no state and can
// run in any order.
class ChartTicksTest : public QObject {
  Q_OBJECT

 private slots:
  void roundStepsAndTheirDecimals_data() {
    QTest::addColumn<double>("span");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    // Here 295.9 / 6 is about 49.3, and the round step expected for it is 50.
    QTest::addRow("counts") << 295.9 << 6 << 50.0 << 0;
    QTest::addRow("quarter") << 1.9 << 8 << 0.25 << 2;
    QTest::addRow("two and a half") << 11.2 << 5 << 2.5 << 1;
    QTest::addRow("twenty-five: whole") << 190.0 << 8 << 25.0 << 0;
    QTest::addRow("five: whole, no .0") << 20.0 << 4 << 5.0 << 0;
    QTest::addRow("tenths") << 0.7 << 7 << 0.1 << 1;
    QTest::addRow("exactly a power of ten") << 100.0 << 1 << 100.0 << 0;
    QTest::addRow("tiny") << 3e-7 << 3 << 1e-7 << 7;
    // Zero, negative and non-finite spans all expect a step of 1 without decimals.
    QTest::addRow("no span") << 0.0 << 5 << 1.0 << 0;
    QTest::addRow("negative span") << -4.0 << 5 << 1.0 << 0;
    QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 5 << 1.0 << 0;
    QTest::addRow("infinite") << std::numeric_limits<double>::infinity() << 5 << 1.0 << 0;
    QTest::addRow("no count") << 10.0 << 0 << 10.0 << 0;
  }
  void roundStepsAndTheirDecimals() {
    QFETCH(double, span);
    QFETCH(int, count);
    QFETCH(double, step);
    QFETCH(int, decimals);
    const double got = RoundStep(span, count);
    // The tolerance scales with the step, so 1e-7 is held as tightly as 50.
    QVERIFY2(std::abs(got - step) <= 1e-12 * step, qPrintable(QString::number(got, 'g', 17)));
    // Takes the computed step, so its rounding error must not add decimals.
    QCOMPARE(StepDecimals(got), decimals);
  }

  // Each finer step is round, smaller, and the sequence goes through every
  // mantissa in turn.
  void finerStepsWalkDownTheRoundOnes() {
    double step = 50;
    const std::vector<double> expected{25, 20, 10, 5, 2.5, 2, 1, 0.5, 0.25};
    for (const double next : expected) {
      // Each result feeds the next call, so a wrong step also spoils those after it.
      step = FinerStep(step);
      QVERIFY2(std::abs(step - next) < 1e-9, qPrintable(QString::number(step)));
    }
  }

  // A narrow axis (a journal's column) gets finer steps while the labels
  // fit, to three ticks at most; labels that never fit leave the round step.
  void smallAxesGetAtLeastThreeTicksWhereTheLabelsFit_data() {
    QTest::addColumn<double>("pixels");
    QTest::addColumn<double>("room");
    QTest::addColumn<double>("step");
    QTest::addRow("wide") << 800.0 << 20.0 << 2.0;
    // On 200 pixels for 14 units, steps of 2.5 lie about 36 pixels apart, enough for labels of 20.
    QTest::addRow("column, labels fit") << 200.0 << 20.0 << 2.5;
    // Even steps of 10 lie only about 143 pixels apart, less than the 150 needed.
    QTest::addRow("column, labels too wide") << 200.0 << 150.0 << 10.0;
    QTest::addRow("no pixels") << 0.0 << 20.0 << 10.0;
  }
  void smallAxesGetAtLeastThreeTicksWhereTheLabelsFit() {
    QFETCH(double, pixels);
    QFETCH(double, room);
    QFETCH(double, step);
    const double got = TickStep({0, 14}, pixels, 90, [&](double) { return room; });
    QCOMPARE(got, step);
  }
};

QTEST_MAIN(ChartTicksTest)
#include "ChartTicksTest.moc"
