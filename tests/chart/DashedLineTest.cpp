/*
 * Checks DashPolyline from a table: each row pairs a line and a pattern of alternating dash and
 * gap lengths with the pieces expected, and one test body compares them.
 */
#include <QtTest>

#include "DashedLine.h"

using namespace quillon;

using TDashes = std::vector<QPolygonF>;
Q_DECLARE_METATYPE(QPolygonF)
Q_DECLARE_METATYPE(TDashes)
Q_DECLARE_METATYPE(std::vector<double>)

class DashedLineTest : public QObject {
  Q_OBJECT

 private slots:
  void dashesFollowThePatternFromTheFirstPoint_data() {
    QTest::addColumn<QPolygonF>("line");
    QTest::addColumn<std::vector<double>>("pattern");
    QTest::addColumn<TDashes>("dashes");
    const QPolygonF straight{{0, 0}, {30, 0}};
    // Dashes start every 8 + 4 = 12 units, at 0, 12 and 24; the last would reach 32 and is cut at
    // the line's end, 30.
    QTest::addRow("straight, ends in a dash")
        << straight << std::vector<double>{8, 4}
        << TDashes{{{0, 0}, {8, 0}}, {{12, 0}, {20, 0}}, {{24, 0}, {30, 0}}};
    // The next dash would start at 24, beyond the end at 22, so no empty piece may follow.
    QTest::addRow("straight, ends in a gap") << QPolygonF{{0, 0}, {22, 0}} << std::vector<double>{8, 4}
                                             << TDashes{{{0, 0}, {8, 0}}, {{12, 0}, {20, 0}}};
    // A dash spanning the corner bends with it; the pattern runs on.
    QTest::addRow("corner") << QPolygonF{{0, 0}, {10, 0}, {10, 10}} << std::vector<double>{6, 2}
                            << TDashes{{{0, 0}, {6, 0}}, {{8, 0}, {10, 0}, {10, 4}}, {{10, 6}, {10, 10}}};
    // The doubled point lies in the gap from 4 to 8 and adds no length, so the second dash still
    // starts at 8.
    QTest::addRow("repeated point") << QPolygonF{{0, 0}, {5, 0}, {5, 0}, {10, 0}} << std::vector<double>{4, 4}
                                    << TDashes{{{0, 0}, {4, 0}}, {{8, 0}, {10, 0}}};
    // A pattern of zero total length can never advance along the line, so the line is expected
    // back in one piece.
    QTest::addRow("no length: whole") << straight << std::vector<double>{0, 0} << TDashes{straight};
    QTest::addRow("no pattern: whole") << straight << std::vector<double>{} << TDashes{straight};
  }
  void dashesFollowThePatternFromTheFirstPoint() {
    QFETCH(QPolygonF, line);
    QFETCH(std::vector<double>, pattern);
    QFETCH(TDashes, dashes);
    // The order of the pieces and their points count too, so a superfluous vertex within a dash
    // fails.
    QCOMPARE(DashPolyline(line, pattern), dashes);
  }
};

QTEST_MAIN(DashedLineTest)
#include "DashedLineTest.moc"
