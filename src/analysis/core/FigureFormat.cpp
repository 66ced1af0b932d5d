// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FigureFormat.h"

namespace quillon {

std::string_view FigureFormatExtension(TFigureFormat format) {
  switch (format) {
    case TFigureFormat::Png:
      return "png";
    case TFigureFormat::Svg:
      return "svg";
    case TFigureFormat::Pdf:
      return "pdf";
    case TFigureFormat::Emf:
      return "emf";
  }
  // Reached only by a value outside the enumeration, as the switch returns for all four formats;
  // it counts as Emf.
  return "emf";
}

}  // namespace quillon
