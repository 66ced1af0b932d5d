#include "HistogramBarsLayer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include "MixtureChart.h"
#include "SvgPaintDevice.h"

namespace quillon {

void THistogramBarsLayer::SetBars(std::vector<QRectF> bars) {
  BarBoxes = std::move(bars);
  update();
}

void THistogramBarsLayer::SetColours(QColor colour, bool perBar) {
  Colour = colour;
  PerBar = perBar;
  update();
}

void THistogramBarsLayer::PaintIn(QPainter& painter, const TPlotMapping& map) {
  if (BarBoxes.empty()) return;
  BeginSvgGroup(painter, "bars");
  painter.setPen(Qt::NoPen);
  // A vector picture takes the bars of one colour as one path, which an
  // editor selects and recolours at once.
  const bool bitmap = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
  // Upright rectangles need no smoothing, and smoothed ones cost the window's
  // thread most of a chart's repaint (each bar rasterised on its own, its
  // blending handed to helper threads and waited for).
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Bars of one colour go together in one call.
  const int colours = PerBar ? BarPaletteSize : 1;
  for (int c = 0; c < colours; ++c) {
    QList<QRectF> boxes;
    boxes.reserve(static_cast<qsizetype>(BarBoxes.size()) / colours + 1);
    for (std::size_t b = static_cast<std::size_t>(c); b < BarBoxes.size();
         b += static_cast<std::size_t>(colours)) {
      const QRectF& bar = BarBoxes[b];
      const QRectF box = map.Box(bar.left(), bar.top(), bar.right(), bar.bottom());
      if (box.right() < map.Plot.left() || box.left() > map.Plot.right()) continue;
      boxes.append(box);
    }
    painter.setBrush(PerBar ? BarPaletteColour(c) : Colour);
    if (bitmap) {
      painter.drawRects(boxes.constData(), static_cast<int>(boxes.size()));
      continue;
    }
    QPainterPath path;
    for (const QRectF& box : boxes) path.addRect(box);
    painter.drawPath(path);
  }
}

}  // namespace quillon
