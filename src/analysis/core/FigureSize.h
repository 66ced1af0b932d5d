#pragma once
// The size of a chart figure as a user gives it (pixels at the figure's
// resolution, centimetres or inches), and what the chart is laid out at for
// it. The command line and the desktop program's save dialog share these
// units and limits, so one size makes the same file from both.
#include "core/SettingRanges.h"

namespace quillon {

enum class TSizeUnit { Px, Cm, In };

struct TFigureSize {
  double Width = 800;
  double Height = 500;
  TSizeUnit Unit = TSizeUnit::Px;
  bool operator==(const TFigureSize&) const = default;
};

inline constexpr TIntSettingRange FigureDpiRange{"Dpi", 36, 2400, 96};

// The decimals of a figure's level labels (the default is the paper look's;
// the screen look shows 5 unless asked).
inline constexpr TIntSettingRange LabelDecimalsRange{"LabelDecimals", 0, 10, 2};

// A length in points with its limits and default.
struct TPointRange {
  const char* Name;
  double Min, Max, Default;
  constexpr bool Contains(double points) const { return points >= Min && points <= Max; }
};
// Text of the axes, labels and legend (the title is 2 points larger), and
// the curves and level lines.
inline constexpr TPointRange FigureFontRange{"FontSize", 6, 25, 8};
inline constexpr TPointRange FigureLineRange{"LineWidth", 0.25, 5, 1.5};

// The chart is laid out in pixels at 96 per inch, whatever the resolution:
// fonts in points keep their size on paper, and a PNG is drawn enlarged.
inline constexpr int FigureLayoutDpi = 96;

struct TLayoutSize {
  double Width = 0;
  double Height = 0;
};
// The chart's layout for size at dpi, in pixels at FigureLayoutDpi (not
// rounded: a PNG of 8.5 cm at 300 dpi is 1004 pixels wide, not the 1003 of a
// rounded layout).
TLayoutSize FigureLayoutSize(const TFigureSize& size, int dpi);

// size in another unit, the same on paper (pixels counted at dpi).
TFigureSize FigureSizeIn(const TFigureSize& size, TSizeUnit unit, int dpi);

// The sides of the PNG of size at dpi.
struct TPixelSize {
  int Width = 0;
  int Height = 0;
};
TPixelSize FigurePixels(const TFigureSize& size, int dpi);

// Limits of a figure, in layout pixels and in pixels of a PNG.
inline constexpr int MinFigureSide = 100;      // room for the axes and a plot: about 2.7 cm
inline constexpr int MaxFigureSide = 4000;     // about a metre
inline constexpr int MaxFigurePixels = 20000;  // a side of a PNG

enum class TFigureSizeCheck { Fits, TooSmall, TooLarge, TooManyPixels };
TFigureSizeCheck CheckFigureSize(const TFigureSize& size, int dpi);

}  // namespace quillon
