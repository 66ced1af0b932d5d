// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file formats a figure is written in, and their file name extensions.
#include <string_view>

namespace quillon {

enum class TFigureFormat { Png, Svg, Pdf, Emf };

// "png", "svg", "pdf", "emf".
std::string_view FigureFormatExtension(TFigureFormat format);

}  // namespace quillon
