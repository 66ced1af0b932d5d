// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the texts around the plot go: the labels of the level lines in rows
// above the plot (never over the data), a title wrapped to two lines before
// it is cut, and the legend's entries in rows under the axes. Plain
// geometry, given a way to measure text.
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace quillon {

// The width of text in pixels, bold or not.
using TTextWidth = std::function<double(const QString& text, bool bold)>;

// One level line's label: its line's pixel column and its text; Chosen is
// the level the table takes (drawn bold).
struct TLevelLabelText {
  double X = 0;
  QString Text;
  bool Chosen = false;
};
struct TLabelPiece {
  QString Text;
  bool Chosen = false;
  friend bool operator==(const TLabelPiece&, const TLabelPiece&) = default;
};
// A label as placed: its box and its pieces, more than one where labels too
// close to stand apart were merged (shown joined by LabelJoint).
struct TPlacedLevelLabel {
  QRectF Box;
  std::vector<TLabelPiece> Pieces;
  int Row = 0;  // 0 next to the plot, 1 above it
};
inline constexpr const char* LabelJoint = " / ";

// Places labels between left and right in at most rows rows of height
// rowHeight stacked upwards from bottom (row 0's lower edge): one label per
// text (a text met twice is one label), each centred over its line where
// the edges allow; a label that fits in no row joins its left neighbour's
// label in row 0, so nothing is dropped. padding is the room on each side
// of a text and between two labels. Without mergeEqual, equal texts stay
// labels of their own.
std::vector<TPlacedLevelLabel> PlaceLevelLabels(std::vector<TLevelLabelText> labels, double left,
                                                double right, double bottom, double rowHeight, int rows,
                                                double padding, const TTextWidth& widthOf,
                                                bool mergeEqual = true);
// How many rows the labels take (0 without labels).
int RowsUsed(const std::vector<TPlacedLevelLabel>& placed);
// The label's text as read, pieces joined.
QString LabelText(const TPlacedLevelLabel& label);

// text in at most maxLines lines no wider than width, broken between words
// (inside a word only where the word alone is wider); what still does not
// fit ends the last line in "…".
QStringList WrapLines(const QString& text, double width, int maxLines, const TTextWidth& widthOf);

// Legend entries side by side, as many per row as width holds, rows
// centred; each entry is a line sample of sampleWidth, a gap and its text.
struct TLegendPlace {
  std::vector<QRectF> Entries;  // relative to the legend's top left
  QSizeF Size;
};
TLegendPlace PlaceLegend(const QStringList& texts, double width, double rowHeight, double sampleWidth,
                         double gap, const TTextWidth& widthOf);

}  // namespace quillon
