// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every sample's fit in one figure: a panel per sample, in a grid, all on
// the same axes so the samples compare at a glance. Each panel has the size
// a single figure has; the legend stands under the first.
#include <functional>
#include <string>

#include "FigureFile.h"
#include "MixtureChart.h"
#include "run/Analysis.h"

namespace quillon {

// Columns and rows of the grid for count panels: as square as it gets,
// never more than four columns.
struct TPanelGrid {
  int Columns = 1;
  int Rows = 1;
};
TPanelGrid PanelGrid(int count);

// folder + name + " [Overview]." + extension, with the folder and name of
// the last run (brackets, so no sample's caption can give the same name).
std::string OverviewFigureFileName(const TAnalysis& analysis, TFigureFormat format);

// The overview's bytes: show(v) draws sample v on chart, for each of count
// samples; the chart's own size is a panel's. The chart is left showing the
// last sample on its own axes.
QString DrawOverviewFigure(TMixtureChart& chart, int count, const std::function<void(int sample)>& show,
                           TFigureFormat format, QByteArray& bytes, int dpi);

// DrawOverviewFigure for the samples of analysis, written beside its name
// and then waiting in results for it. Returns an empty text, else why not.
std::string AddOverviewFigure(TMixtureChart& chart, const TAnalysis& analysis,
                              const std::function<void(int sample)>& show, TFigureFormat format,
                              TCommitSet& results, int dpi);

}  // namespace quillon
