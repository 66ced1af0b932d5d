/*
 * Converts figure sizes between units by way of inches and checks them against the limits.
 * FigurePixels scales the unrounded result of FigureLayoutSize, and CheckFigureSize judges both,
 * the layout first.
 */
#include "core/FigureSize.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr double CentimetresPerInch = 2.54;

// Inches per unit of size.
double InchesPerUnit(TSizeUnit unit, int dpi) {
  switch (unit) {
    case TSizeUnit::Px:
      // At least 1, so that a dpi of zero cannot divide by zero.
      return 1.0 / std::max(dpi, 1);
    case TSizeUnit::Cm:
      return 1.0 / CentimetresPerInch;
    case TSizeUnit::In:
      return 1.0;
  }
  return 1.0;
}

// Finite and at most a billion: a size nobody gives stays a number.
double Bounded(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1e9) : 0.0; }

}  // namespace

TLayoutSize FigureLayoutSize(const TFigureSize& size, int dpi) {
  const double perUnit = InchesPerUnit(size.Unit, dpi) * FigureLayoutDpi;
  return {Bounded(size.Width * perUnit), Bounded(size.Height * perUnit)};
}

TFigureSize FigureSizeIn(const TFigureSize& size, TSizeUnit unit, int dpi) {
  const double factor = InchesPerUnit(size.Unit, dpi) / InchesPerUnit(unit, dpi);
  return {size.Width * factor, size.Height * factor, unit};
}

TPixelSize FigurePixels(const TFigureSize& size, int dpi) {
  const TLayoutSize layout = FigureLayoutSize(size, dpi);
  // 8.5 cm are 321.26 layout pixels; at 300 dpi the scale is 3.125, which gives 1003.94, rounded
  // to 1004. Bounding the product again keeps it within int.
  const double scale = static_cast<double>(dpi) / FigureLayoutDpi;
  return {static_cast<int>(std::lround(Bounded(layout.Width * scale))),
          static_cast<int>(std::lround(Bounded(layout.Height * scale)))};
}

TFigureSizeCheck CheckFigureSize(const TFigureSize& size, int dpi) {
  // A NaN or infinite side has become 0 here and so ends as TooSmall.
  const TLayoutSize layout = FigureLayoutSize(size, dpi);
  // Rounded as the chart lays itself out, to whole pixels.
  if (std::min(std::round(layout.Width), std::round(layout.Height)) < MinFigureSide)
    return TFigureSizeCheck::TooSmall;
  if (std::max(std::round(layout.Width), std::round(layout.Height)) > MaxFigureSide)
    return TFigureSizeCheck::TooLarge;
  // A layout within its limits can still be too much at a high dpi: 4000 at 600 dpi makes 25000
  // pixels.
  const TPixelSize pixels = FigurePixels(size, dpi);
  if (std::max(pixels.Width, pixels.Height) > MaxFigurePixels) return TFigureSizeCheck::TooManyPixels;
  return TFigureSizeCheck::Fits;
}

}  // namespace quillon
