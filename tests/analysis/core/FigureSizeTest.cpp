#include <gtest/gtest.h>

#include "core/FigureSize.h"

namespace quillon {
namespace {

// A size in cm or in is a length on paper: the PNG has as many pixels as that
// length holds at the resolution, rounded once (8.5 cm at 300 dpi is
// 1003.9 pixels: 1004). In px the numbers are the PNG's own.
TEST(FigureSize, PixelsOfEveryUnit) {
  struct TCase {
    TFigureSize Size;
    int Dpi;
    int Width, Height;
  };
  for (const TCase& c :
       {TCase{{8.5, 6, TSizeUnit::Cm}, 300, 1004, 709}, TCase{{3.5, 2.5, TSizeUnit::In}, 600, 2100, 1500},
        TCase{{1001, 700, TSizeUnit::Px}, 300, 1001, 700}, TCase{{800, 500, TSizeUnit::Px}, 96, 800, 500}}) {
    const TPixelSize pixels = FigurePixels(c.Size, c.Dpi);
    EXPECT_EQ(pixels.Width, c.Width) << c.Size.Width;
    EXPECT_EQ(pixels.Height, c.Height) << c.Size.Height;
  }
  // The chart is laid out at 96 per inch: pixels at 300 dpi take less room.
  const TLayoutSize layout = FigureLayoutSize({960, 480, TSizeUnit::Px}, 300);
  EXPECT_DOUBLE_EQ(layout.Width, 307.2);
  EXPECT_DOUBLE_EQ(layout.Height, 153.6);
}

TEST(FigureSize, AnotherUnitKeepsTheLengthOnPaper) {
  const TFigureSize inches = FigureSizeIn({8.89, 6.35, TSizeUnit::Cm}, TSizeUnit::In, 300);
  EXPECT_EQ(inches.Unit, TSizeUnit::In);
  EXPECT_NEAR(inches.Width, 3.5, 1e-12);
  EXPECT_NEAR(inches.Height, 2.5, 1e-12);
  const TFigureSize pixels = FigureSizeIn(inches, TSizeUnit::Px, 300);
  EXPECT_NEAR(pixels.Width, 1050, 1e-9);
  EXPECT_NEAR(pixels.Height, 750, 1e-9);
}

// Each side needs room for the axes (100 layout pixels, about 2.7 cm), none
// may pass about a metre, and a PNG no 20000 pixels.
TEST(FigureSize, LimitsOfAFigure) {
  struct TCase {
    TFigureSize Size;
    int Dpi;
    TFigureSizeCheck Check;
  };
  for (const TCase& c : {TCase{{2.7, 2.7, TSizeUnit::Cm}, 96, TFigureSizeCheck::Fits},
                         TCase{{2.6, 10, TSizeUnit::Cm}, 96, TFigureSizeCheck::TooSmall},
                         TCase{{10, 10, TSizeUnit::Px}, 96, TFigureSizeCheck::TooSmall},
                         TCase{{300, 300, TSizeUnit::Px}, 600, TFigureSizeCheck::TooSmall},
                         TCase{{105, 50, TSizeUnit::Cm}, 96, TFigureSizeCheck::Fits},
                         TCase{{106, 50, TSizeUnit::Cm}, 96, TFigureSizeCheck::TooLarge},
                         TCase{{40, 30, TSizeUnit::In}, 600, TFigureSizeCheck::TooManyPixels},
                         TCase{{20000, 12000, TSizeUnit::Px}, 2400, TFigureSizeCheck::Fits},
                         TCase{{20001, 12000, TSizeUnit::Px}, 2400, TFigureSizeCheck::TooManyPixels}}) {
    EXPECT_EQ(CheckFigureSize(c.Size, c.Dpi), c.Check)
        << c.Size.Width << "x" << c.Size.Height << " at " << c.Dpi;
  }
}

}  // namespace
}  // namespace quillon
