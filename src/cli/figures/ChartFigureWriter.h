#pragma once
// The command line's figures: the desktop program's chart, drawn without a
// display (Qt's offscreen platform), one file per sample.
#include "CliApp.h"

namespace quillon::cli {

TFigureWriter ChartFigureWriter();

}  // namespace quillon::cli
