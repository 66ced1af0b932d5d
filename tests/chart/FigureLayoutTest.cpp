// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "FigureLayout.h"

using namespace quillon;

namespace {

// Every character 6 pixels wide, bold ones 7.
double Width(const QString& text, bool bold) { return text.size() * (bold ? 7.0 : 6.0); }

// Gives one string per placed label, so a merged label counts once and its levels appear joined,
// as in "7.01 / 7.05 / 7.09".
QStringList Texts(const std::vector<TPlacedLevelLabel>& placed) {
  QStringList texts;
  for (const TPlacedLevelLabel& label : placed) texts << LabelText(label);
  return texts;
}

}  // namespace

// addColumn and QFETCH carry the vector through Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<TLevelLabelText>)

class FigureLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // However crowded, every level is said once, no two labels overlap, and
  // all stay between the plot's edges in the rows above it.
  void labelsNeverOverlapAndNoneIsDropped_data() {
    QTest::addColumn<std::vector<TLevelLabelText>>("labels");
    QTest::addColumn<int>("rowsUsed");
    QTest::addColumn<int>("labelCount");
    QTest::addRow("apart") << std::vector<TLevelLabelText>{{50, "7.65"}, {200, "9.10"}} << 1 << 2;
    // Each text is 4 x 6 = 24 pixels wide but the levels are only 10 apart, so a second row keeps
    // both labels separate.
    QTest::addRow("close: a second row")
        << std::vector<TLevelLabelText>{{100, "7.65"}, {110, "7.71"}} << 2 << 2;
    QTest::addRow("the same level twice: one label")
        << std::vector<TLevelLabelText>{{100, "8.02"}, {100.4, "8.02"}} << 1 << 1;
    // Six texts of 24 pixels crowd into a span of 20. With two rows allowed, they end as one
    // merged label in each.
    QTest::addRow("six crowded: merged, not dropped")
        << std::vector<TLevelLabelText>{{100, "7.01"}, {104, "7.05"}, {108, "7.09"},
                                        {112, "7.13"}, {116, "7.17"}, {120, "7.21"}}
        << 2 << 2;
    // The first level lies left of the plot's edge at 10 and the second right on the edge at 300,
    // yet both boxes must end up inside.
    QTest::addRow("at the edges") << std::vector<TLevelLabelText>{{0, "1.00"}, {300, "9.99"}} << 1 << 2;
    QTest::addRow("none") << std::vector<TLevelLabelText>{} << 0 << 0;
  }
  void labelsNeverOverlapAndNoneIsDropped() {
    QFETCH(std::vector<TLevelLabelText>, labels);
    QFETCH(int, rowsUsed);
    QFETCH(int, labelCount);
    const double left = 10, right = 300, bottom = 40, row = 12;
    const auto placed = PlaceLevelLabels(labels, left, right, bottom, row, 2, 3, Width);
    QCOMPARE(RowsUsed(placed), rowsUsed);
    QCOMPARE(int(placed.size()), labelCount);
    const QString all = Texts(placed).join(' ');
    // A level may be only a part of a merged label, so its text is searched for in the joined
    // string rather than compared with whole labels.
    for (const TLevelLabelText& label : labels) QVERIFY2(all.contains(label.Text), qPrintable(all));
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const QRectF box = placed[i].Box;
      // The 1e-9 absorbs floating-point rounding when a box sits exactly on an edge.
      QVERIFY(box.left() >= left - 1e-9 && box.right() <= right + 1e-9);
      QVERIFY(box.bottom() <= bottom + 1e-9 && box.top() >= bottom - 2 * row - 1e-9);
      for (std::size_t j = 0; j < i; ++j)
        QVERIFY2(!box.intersects(placed[j].Box), qPrintable(Texts(placed).join(" | ")));
    }
  }

  // The chosen level stays bold inside a merged label, and a level met
  // twice is bold when either was chosen.
  void theChosenLevelStaysMarked() {
    // A single row forces the merge. 7.05 comes first as chosen and again as not chosen, and must
    // give one bold piece.
    const auto placed = PlaceLevelLabels({{100, "7.01"}, {101, "7.05", true}, {102, "7.09"}, {103, "7.05"}},
                                         0, 400, 40, 12, 1, 3, Width);
    QCOMPARE(placed.size(), std::size_t{1});
    QCOMPARE(placed[0].Pieces, (std::vector<TLabelPiece>{{"7.01", false}, {"7.05", true}, {"7.09", false}}));
    QCOMPARE(LabelText(placed[0]), QString("7.01 / 7.05 / 7.09"));
  }

  void titlesWrapBeforeTheyAreCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("fits") << "S1 - 3 components" << 200.0 << QStringList{"S1 - 3 components"};
    // The name has 32 characters, 192 of the 200 pixels; adding " -" would need 204, so the dash
    // starts the second line.
    QTest::addRow("two lines") << "GSM1234567_long_sample_name_rep1 - 6 components" << 200.0
                               << QStringList{"GSM1234567_long_sample_name_rep1", "- 6 components"};
    // 60 pixels hold ten characters. The ellipsis takes one of them, leaving nine letters on the
    // last line.
    QTest::addRow("a word too long breaks")
        << "abcdefghijklmnopqrstuvwxyz" << 60.0 << QStringList{"abcdefghij", "klmnopqrs…"};
    QTest::addRow("still too long: cut") << "aa bb cc dd ee ff gg" << 30.0 << QStringList{"aa bb", "cc d…"};
    // Empty text gives no line at all, not one blank line.
    QTest::addRow("empty") << "" << 100.0 << QStringList{};
  }
  void titlesWrapBeforeTheyAreCut() {
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    const QStringList got = WrapLines(text, width, 2, Width);
    QCOMPARE(got, lines);
    for (const QString& line : got) QVERIFY(Width(line, false) <= width);
  }

  // Entries fill a row, then wrap; rows are centred in the width.
  void legendEntriesWrapIntoCentredRows() {
    const QStringList texts{"noise", "signal", "mixture", "table level", "sample level"};
    const TLegendPlace wide = PlaceLegend(texts, 1000, 10, 20, 10, Width);
    QCOMPARE(wide.Entries.size(), std::size_t{5});
    QCOMPARE(wide.Size.height(), 10.0);
    QVERIFY(wide.Entries.front().left() > 0);
    // Equal space left of the first entry and right of the last shows that the row is centred.
    QVERIFY(std::abs((1000 - wide.Entries.back().right()) - wide.Entries.front().left()) < 1e-9);
    const TLegendPlace narrow = PlaceLegend(texts, 200, 10, 20, 10, Width);
    // The texts alone need 41 x 6 = 246 pixels, more than 200, so at least two rows of height 10
    // are required.
    QVERIFY(narrow.Size.height() >= 20);
    for (const QRectF& entry : narrow.Entries) QVERIFY(entry.left() >= 0 && entry.right() <= 200);
    // A legend without entries takes up no height.
    QCOMPARE(PlaceLegend({}, 200, 10, 20, 10, Width).Size.height(), 0.0);
  }
};

QTEST_MAIN(FigureLayoutTest)
#include "FigureLayoutTest.moc"
