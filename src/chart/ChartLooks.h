// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours and pens of the chart's looks, apart from the chart itself:
// the grounds, axes, bars, curves and markers of "screen" and "paper", and
// the palette of bars with colours of their own.
#include <QColor>
#include <QPen>
#include <QRgb>

namespace quillon {

inline constexpr QRgb ChartWhite = 0xFFFFFFFF;
inline constexpr QRgb ChartExportGrey = 0xFFC8C8C8;
inline constexpr QRgb ChartBarColour = 0xCCA0A0A0;  // A0A0A0 with 20 % transparency
inline constexpr QRgb ChartLabelBackground = 0xFFFCFCF6;
inline constexpr QRgb MarkerLabelText = 0xFF1E1E1E;

// "Screen": light curves on a dark ground, as on the page; "Paper": a white
// ground, black axes and text, and lines told apart without colour.
enum class TChartLook { Screen = 0, Paper = 1 };

// The colours of a look; curves of components keep the noise level
// selection's colours (darkened on paper, where pale lines would vanish).
struct TLookColours {
  QRgb ChartBackground, PlotBackground, AxisText, GridLine, Bars, Mixture, Marker;
  // What the mixture curve and the noise marker turn to in pictures.
  QRgb PictureMixture, PictureMarker;
  QRgb LabelFrame;  // 0: none
  // The noise and signal components in pictures: apart in hue for every
  // common kind of colour vision and apart in greyscale (noise is dashed
  // as well).
  QRgb PictureNoise, PictureSignal;
};
const TLookColours& ColoursOf(TChartLook look);

// Two pixels of the chart, not of the device: a PNG at a finer resolution
// enlarges its lines with everything else, as the vector formats do.
QPen CurvePen(QColor colour, Qt::PenStyle style = Qt::SolidLine, double width = 2);

// Pixels at 96 dots per inch of a length in points.
inline constexpr double PixelsOfPoints(double points) { return points * 96.0 / 72.0; }

// The relative luminance of a colour (0 black, 1 white), as contrast ratios
// and a greyscale print see it.
double Luminance(QColor colour);

// A component's colour as a look draws it: darker on paper.
QColor ComponentColourIn(TChartLook look, QRgb argb);

// The chart's own palette for bars with colours of their own; bar b takes
// colour b modulo the size.
inline constexpr int BarPaletteSize = 10;
QColor BarPaletteColour(int bar);

}  // namespace quillon
