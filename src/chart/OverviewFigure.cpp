// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverviewFigure.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quillon {

// The column count is the rounded-up square root, at most 4, and the rows are rounded up to hold
// the rest: 5 samples give 3 columns and (5 + 2) / 3 = 2 rows, 17 give 4 columns and 5 rows. A
// count below 1 is taken as 1, so the division never meets zero columns.
TPanelGrid PanelGrid(int count) {
  count = std::max(count, 1);
  const int columns = std::min(4, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
  return {columns, (count + columns - 1) / columns};
}

std::string OverviewFigureFileName(const TAnalysis& analysis, TFigureFormat format) {
  return analysis.Settings.OutputFolder + analysis.Settings.AnalysisName + " [Overview]." +
         FigureExtension(format).toStdString();
}

QString DrawOverviewFigure(TMixtureChart& chart, int count, const std::function<void(int sample)>& show,
                           TFigureFormat format, QByteArray& bytes, int dpi) {
  bytes.clear();
  if (count < 1) return "There is no sample to draw.";
  // The shared axes reach every sample's data.
  TAxisRange x{0, 0}, y{0, 0};
  // A first pass draws each sample only to read its ranges, since the shared axes must be known
  // before the first panel is painted.
  for (int v = 0; v < count; ++v) {
    show(v);
    const TAxisRange sx = chart.XRange(), sy = chart.YRange();
    // The first sample replaces the 0..0 start instead of joining it; otherwise ranges 5..9 and
    // 6..12 would give 0..12 rather than 5..12.
    x = v == 0 ? sx : TAxisRange{std::min(x.Min, sx.Min), std::max(x.Max, sx.Max)};
    y = v == 0 ? sy : TAxisRange{std::min(y.Min, sy.Min), std::max(y.Max, sy.Max)};
  }
  const TPanelGrid grid = PanelGrid(count);
  const QSizeF panel = chart.LayoutSize().expandedTo({1, 1});
  const QSizeF page(panel.width() * grid.Columns, panel.height() * grid.Rows);
  const std::optional<bool> legend = chart.LegendSetting();
  QString error = DrawPicture(
      format, page, "Overview", dpi,
      [&](QPainter& painter) {
        painter.fillRect(QRectF(QPointF(0, 0), page), Qt::white);
        for (int v = 0; v < count; ++v) {
          chart.SetLegendVisible(v == 0 ? legend : std::optional<bool>(false));
          show(v);
          // This must follow show, which draws the sample on its own axes.
          chart.SetRanges(x, y);
          const int row = v / grid.Columns;  // panels fill the page row by row
          const int column = v % grid.Columns;
          const QRectF target(QPointF(column * panel.width(), row * panel.height()), panel);
          chart.WithExportColours([&] { chart.WithFullCurves([&] { chart.Paint(painter, target); }); });
        }
      },
      bytes);
  // The caller's legend setting returns before the last redraw, which also replaces the shared
  // ranges.
  chart.SetLegendVisible(legend);
  show(count - 1);
  if (!error.isEmpty()) bytes.clear();
  return error;
}

std::string AddOverviewFigure(TMixtureChart& chart, const TAnalysis& analysis,
                              const std::function<void(int sample)>& show, TFigureFormat format,
                              TCommitSet& results, int dpi) {
  return AddDrawnFigure(
      OverviewFigureFileName(analysis, format),
      [&](QByteArray& bytes) {
        return DrawOverviewFigure(chart, static_cast<int>(analysis.FitResults.size()), show, format, bytes,
                                  dpi);
      },
      results);
}

}  // namespace quillon
