// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartLooks.h"

#include <cmath>

namespace quillon {

namespace {

// Pictures take the components from a palette made for colour-blind
// readers: yellow and sky blue on the dark ground, orange and blue on white.
constexpr TLookColours ScreenColours{0xFF2E3440,      0xFF3B4252, 0xFFD8DEE9, 0xFF4C566A,
                                     ChartBarColour,  ChartWhite, ChartWhite, ChartExportGrey,
                                     ChartExportGrey, 0,          0xFFF0E442, 0xFF56B4E9};
constexpr TLookColours PaperColours{0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFDDDDDD, 0xCCA0A0A0, 0xFF202020,
                                    0xFF000000, 0xFF202020, 0xFF000000, 0xFF808080, 0xFFE69F00, 0xFF0072B2};

}  // namespace

// Any look but Paper gets the screen colours; the reference is to a constant that lasts as long as
// the program.
const TLookColours& ColoursOf(TChartLook look) {
  return look == TChartLook::Paper ? PaperColours : ScreenColours;
}

QPen CurvePen(QColor colour, Qt::PenStyle style, double width) {
  QPen pen(colour, width, style);
  pen.setCosmetic(false);
  return pen;
}

// Undoes the sRGB curve of each channel before weighting, so a grey of 0.5 comes out near 0.21.
// The weights add up to 1, and alpha plays no part.
double Luminance(QColor colour) {
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// darker(160) divides the HSV value by 1.6 and keeps the hue, so components stay recognisable
// between looks.
QColor ComponentColourIn(TChartLook look, QRgb argb) {
  const QColor colour = QColor::fromRgba(argb);
  return look == TChartLook::Paper ? colour.darker(160) : colour;
}

QColor BarPaletteColour(int bar) {
  static const QRgb palette[BarPaletteSize] = {0xFF5E81AC, 0xFFBF616A, 0xFFD08770, 0xFFEBCB8B, 0xFFA3BE8C,
                                               0xFFB48EAD, 0xFF88C0D0, 0xFF8FBCBB, 0xFFE5E9F0, 0xFF81A1C1};
  // The second modulo lifts a negative remainder into range: bar -1 gives -1, then 9, the last
  // colour; bar 12 gives 2.
  QColor colour(palette[((bar % BarPaletteSize) + BarPaletteSize) % BarPaletteSize]);
  colour.setAlpha(qAlpha(ChartBarColour));
  return colour;
}

}  // namespace quillon
