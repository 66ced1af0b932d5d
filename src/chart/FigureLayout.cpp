// SPDX-License-Identifier: GPL-3.0-or-later
#include "FigureLayout.h"

#include <algorithm>

namespace quillon {

namespace {

// Pure geometry for the texts around a plot: each function turns strings and a width callback into
// boxes or lines, and keeps no state between calls. Level labels are sorted by column, optionally
// merged by text, put in the first row with room and, when all rows are full, joined in row 0.
// Joined pieces are measured here with a non-bold LabelJoint between them, the same joint
// LabelText puts in the string. Title wrapping and the legend layout work independently of the
// labels.
double PiecesWidth(const std::vector<TLabelPiece>& pieces, const TTextWidth& widthOf) {
  double width = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    width += widthOf(pieces[i].Text, pieces[i].Chosen) + (i > 0 ? widthOf(LabelJoint, false) : 0.0);
  return width;
}

struct TGroup {
  double X = 0;  // the mean of its lines' columns
  int Lines = 0;
  std::vector<TLabelPiece> Pieces;
  QRectF Box;
};

}  // namespace

std::vector<TPlacedLevelLabel> PlaceLevelLabels(std::vector<TLevelLabelText> labels, double left,
                                                double right, double bottom, double rowHeight, int rows,
                                                double padding, const TTextWidth& widthOf, bool mergeEqual) {
  // Placement compares a label only with the last group of a row, so labels must arrive in
  // ascending X. Sorting first also means merged equal texts keep the leftmost column.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const TLevelLabelText& a, const TLevelLabelText& b) { return a.X < b.X; });
  // One label per text: a level met twice (two crossings at the same
  // printed level) is said once, bold if either is the chosen one.
  std::vector<TLevelLabelText> unique;
  for (const TLevelLabelText& label : labels) {
    auto same = std::find_if(unique.begin(), unique.end(),
                             [&](const TLevelLabelText& u) { return mergeEqual && u.Text == label.Text; });
    if (same == unique.end())
      unique.push_back(label);
    else
      same->Chosen = same->Chosen || label.Chosen;
  }
  rows = std::max(rows, 1);
  auto boxOf = [&](TGroup& group, int row) {
    const double width = PiecesWidth(group.Pieces, widthOf) + 2 * padding;
    // Centred, then pushed inside the edges: with left 0, right 100, width 30 and X 95, the box
    // starts at 70, not 80. The inner max keeps clamp's bounds ordered when the label is wider
    // than the plot; it then starts at left and overhangs on the right.
    const double x = std::clamp(group.X - width / 2, left, std::max(left, right - width));
    group.Box = QRectF(x, bottom - (row + 1) * rowHeight, width, rowHeight);
  };
  std::vector<std::vector<TGroup>> placed(static_cast<std::size_t>(rows));
  for (const TLevelLabelText& label : unique) {
    TGroup group{label.X, 1, {{label.Text, label.Chosen}}, {}};
    bool done = false;
    for (int row = 0; row < rows && !done; ++row) {
      boxOf(group, row);
      auto& line = placed[static_cast<std::size_t>(row)];
      if (line.empty() || line.back().Box.right() + padding <= group.Box.left()) {
        line.push_back(group);
        done = true;
      }
    }
    if (done) continue;
    // No row has room: the label joins its neighbour's next to the plot,
    // and the joined label joins the one before it while they overlap.
    auto& first = placed.front();
    // An empty row accepts any label, so one that was refused everywhere proves that row 0 has a
    // last group.
    TGroup& last = first.back();
    // Weighted by line count, and computed before Lines changes: a group of two at mean 15 joined
    // by a line at 30 moves to 20.
    last.X = (last.X * last.Lines + label.X) / (last.Lines + 1);
    ++last.Lines;
    last.Pieces.push_back({label.Text, label.Chosen});
    boxOf(last, 0);
    // The joined box is wider and recentred, so it may now reach its left neighbour. Each pass
    // removes one group, which ends the loop.
    while (first.size() > 1 && first[first.size() - 2].Box.right() + padding > first.back().Box.left()) {
      // Copied because pop_back destroys the original.
      TGroup tail = first.back();
      first.pop_back();
      TGroup& before = first.back();
      before.X = (before.X * before.Lines + tail.X * tail.Lines) / (before.Lines + tail.Lines);
      before.Lines += tail.Lines;
      before.Pieces.insert(before.Pieces.end(), tail.Pieces.begin(), tail.Pieces.end());
      boxOf(before, 0);
    }
  }
  std::vector<TPlacedLevelLabel> out;
  for (int row = 0; row < rows; ++row)
    for (const TGroup& group : placed[static_cast<std::size_t>(row)])
      out.push_back({group.Box, group.Pieces, row});
  return out;
}

int RowsUsed(const std::vector<TPlacedLevelLabel>& placed) {
  int rows = 0;
  for (const TPlacedLevelLabel& label : placed) rows = std::max(rows, label.Row + 1);
  return rows;
}

QString LabelText(const TPlacedLevelLabel& label) {
  QStringList texts;
  for (const TLabelPiece& piece : label.Pieces) texts << piece.Text;
  return texts.join(LabelJoint);
}

QStringList WrapLines(const QString& text, double width, int maxLines, const TTextWidth& widthOf) {
  QStringList lines;
  if (text.isEmpty() || maxLines < 1) return lines;
  const QStringList words = text.split(' ', Qt::SkipEmptyParts);
  QString line;
  qsizetype next = 0;
  auto fits = [&](const QString& t) { return widthOf(t, false) <= width; };
  // Fills all lines but the last greedily; with maxLines 1 the whole text goes straight to the
  // cutting step below.
  while (next < words.size() && lines.size() < maxLines - 1) {
    const QString& word = words[next];
    const QString joined = line.isEmpty() ? word : line + ' ' + word;
    if (fits(joined)) {
      line = joined;
      ++next;
      continue;
    }
    if (line.isEmpty()) {
      // A word wider than the line on its own: broken where it must be.
      qsizetype cut = 1;
      while (cut < word.size() && fits(word.left(cut + 1))) ++cut;
      // At least one character is taken even if none fits, so the recursion always advances. With
      // room for four characters, "abcdefgh ij" in three lines gives "abcd", "efgh", "ij".
      lines << word.left(cut);
      QStringList rest = words;
      rest[next] = word.mid(cut);
      return lines +
             WrapLines(rest.mid(next).join(' '), width, maxLines - static_cast<int>(lines.size()), widthOf);
    }
    // next stays put, so the refused word is tried again on an empty line.
    lines << line;
    line.clear();
  }
  QString rest = line;
  for (qsizetype i = next; i < words.size(); ++i) rest += (rest.isEmpty() ? "" : " ") + words[i];
  if (!rest.isEmpty()) {
    if (!fits(rest)) {
      const QString ellipsis = QString::fromUtf8("…");
      while (!rest.isEmpty() && !fits(rest + ellipsis)) rest.chop(1);
      // If nothing fits beside it, the ellipsis stands alone, even when wider than width.
      rest = rest.trimmed() + ellipsis;
    }
    lines << rest;
  }
  return lines;
}

TLegendPlace PlaceLegend(const QStringList& texts, double width, double rowHeight, double sampleWidth,
                         double gap, const TTextWidth& widthOf) {
  TLegendPlace place;
  std::vector<std::vector<QRectF>> rows(1);
  double x = 0;
  for (const QString& text : texts) {
    const double entry = sampleWidth + gap / 2 + widthOf(text, false);
    // The x > 0 test gives an entry wider than the legend its own row without leaving an empty one
    // before it.
    if (x > 0 && x + entry > width) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(QRectF(x, (static_cast<double>(rows.size()) - 1) * rowHeight, entry, rowHeight));
    x += entry + gap;
  }
  double widest = 0;
  for (auto& row : rows) {
    if (row.empty()) continue;
    // The right edge leaves out the trailing gap: two entries of 40 with gap 10 use 90, so a width
    // of 100 shifts them by 5.
    const double used = row.back().right();
    widest = std::max(widest, used);
    const double shift = std::max(0.0, (width - used) / 2);
    // Entries keep the order of texts, which callers rely on to pair them by index.
    for (QRectF& entry : row) place.Entries.push_back(entry.translated(shift, 0));
  }
  place.Size =
      QSizeF(std::max(width, widest), texts.isEmpty() ? 0.0 : static_cast<double>(rows.size()) * rowHeight);
  return place;
}

}  // namespace quillon
