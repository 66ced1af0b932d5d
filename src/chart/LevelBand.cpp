#include "LevelBand.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr double MinGroupWidth = 3;  // pixels of a group whose levels are all equal
constexpr double TextPadding = 3;    // pixels around a share text
// Share of the tint in the ground colour: the whole range faint, groups stronger.
constexpr double RangeTint = 0.16;
constexpr double GroupTint = 0.5;
// Blue-grey, apart from the red and green of the components and the grey bars.
constexpr QRgb ScreenTint = 0xFF88C0D0;
constexpr QRgb PaperTint = 0xFF5E81AC;
// Z values of a chart's own items: plot background 0, shades 1, grid 2,
// axes 3, series 4. The band lies on the background, under the grid; its
// share texts lie over the grid, under the curves.
constexpr double FillsZ = 1.5;
constexpr double SharesZ = 2.5;

QColor Mixed(QColor tint, QColor ground, double share) {
  auto mix = [&](int top, int bottom) {
    return static_cast<int>(std::lround(top * share + bottom * (1 - share)));
  };
  return QColor(mix(tint.red(), ground.red()), mix(tint.green(), ground.green()),
                mix(tint.blue(), ground.blue()));
}

// Each group's share at the top of the plot, right of the group, on a box of
// the colour beneath (the band's within it) that keeps the grid lines from
// crossing it.
template <typename TColumns>
void PaintShares(QPainter& painter, const TLevelBand& band, const TLevelBandPlace& place,
                 const TColumns& columns, const QColor& rangeColour) {
  const QRectF range = columns(band.Low, band.High);
  const QRectF plot = place.Plot;
  painter.setFont(place.Font);
  painter.setPen(place.Text);
  const QFontMetricsF metrics(place.Font);
  const double height = metrics.height() + TextPadding;
  double rowEnds[2] = {plot.left() - 1e9, plot.left() - 1e9};
  for (const TLevelBandGroup& group : band.Groups) {
    const QRectF span = columns(group.Low, group.High);
    if (group.Share.isEmpty() || span.center().x() < plot.left() || span.center().x() > plot.right())
      continue;
    // Beside the group rather than over it: the noise marker often stands in it.
    const double width = metrics.horizontalAdvance(group.Share) + 2 * TextPadding;
    const double left = std::clamp(span.right(), plot.left(), std::max(plot.left(), plot.right() - width));
    // Too close to the text before it in both rows: the page's labels still list it.
    const int row = left >= rowEnds[0] ? 0 : left >= rowEnds[1] ? 1 : -1;
    if (row < 0) continue;
    const QRectF box(left, plot.top() + TextPadding + row * height, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(range.contains(box.center().x(), range.center().y()) ? rangeColour : place.Ground);
    painter.drawRect(box);
    painter.setPen(place.Text);
    painter.drawText(box, Qt::AlignCenter, group.Share);
    rowEnds[row] = left + width;
  }
}

}  // namespace

void PaintLevelBand(QPainter& painter, const TLevelBand& band, const TLevelBandPlace& place,
                    TLevelBandPart part) {
  const QRectF plot = place.Plot;
  if (band.Empty() || !place.XOf || !(plot.width() > 0) || !(plot.height() > 0)) return;
  const QColor tint = QColor::fromRgba(place.Paper ? PaperTint : ScreenTint);
  // Pixel columns from low to high, a few pixels at least, over the plot's height.
  auto columns = [&](double low, double high) {
    double left = place.XOf(low), right = place.XOf(high);
    if (right - left < MinGroupWidth) {
      const double middle = (left + right) / 2;
      left = middle - MinGroupWidth / 2;
      right = middle + MinGroupWidth / 2;
    }
    return QRectF(QPointF(left, plot.top()), QPointF(right, plot.bottom()));
  };
  painter.save();
  painter.setPen(Qt::NoPen);
  const QColor rangeColour = Mixed(tint, place.Ground, RangeTint);
  if (part == TLevelBandPart::Shares) {
    PaintShares(painter, band, place, columns, rangeColour);
    painter.restore();
    return;
  }
  painter.setBrush(rangeColour);
  painter.drawRect(columns(band.Low, band.High).intersected(plot));
  painter.setBrush(Mixed(tint, place.Ground, GroupTint));
  for (const TLevelBandGroup& group : band.Groups) {
    const QRectF shown = columns(group.Low, group.High).intersected(plot);
    if (!shown.isEmpty()) painter.drawRect(shown);
  }

  painter.restore();
}

TLevelBandItem::TLevelBandItem(QGraphicsItem* chart, std::function<TLevelBandPlace()> place)
    : QGraphicsItem(chart), Place(std::move(place)), Shares(new TShares(this)) {
  setZValue(FillsZ);
  // A sibling, not a child, so it can lie over the grid while the fills lie under it.
  Shares->setParentItem(chart);
  Shares->setZValue(SharesZ);
}

TLevelBandItem::~TLevelBandItem() = default;

QRectF TLevelBandItem::TShares::boundingRect() const { return Owner->boundingRect(); }

void TLevelBandItem::TShares::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (Owner->Place && !Owner->Shown.Empty())
    PaintLevelBand(*painter, Owner->Shown, Owner->Place(), TLevelBandPart::Shares);
}

void TLevelBandItem::Resized() {
  prepareGeometryChange();
  Shares->Resized();
}

void TLevelBandItem::SetBand(TLevelBand band) {
  Shown = std::move(band);
  update();
  Shares->update();
}

QRectF TLevelBandItem::boundingRect() const { return parentItem() ? parentItem()->boundingRect() : QRectF(); }

void TLevelBandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (Place && !Shown.Empty()) PaintLevelBand(*painter, Shown, Place(), TLevelBandPart::Fills);
}

}  // namespace quillon
