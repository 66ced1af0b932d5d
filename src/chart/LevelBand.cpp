#include "LevelBand.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "FigureLayout.h"
#include "SvgPaintDevice.h"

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
// share texts lie over everything in the plot, so no marker line strikes
// through them.
constexpr double FillsZ = 1.5;
constexpr double SharesZ = 4.5;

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
  // Beside each group rather than over it (the noise marker often stands in
  // it), in two rows; shares too close for either row are joined into one
  // text, never left out.
  std::vector<TLevelLabelText> shares;
  for (const TLevelBandGroup& group : band.Groups) {
    const QRectF span = columns(group.Low, group.High);
    if (group.Share.isEmpty() || span.center().x() < plot.left() || span.center().x() > plot.right())
      continue;
    const double width = metrics.horizontalAdvance(group.Share) + 2 * TextPadding;
    shares.push_back({span.right() + width / 2, group.Share, false});
  }
  // Equal shares of different groups stay two texts.
  const auto placed = PlaceLevelLabels(
      shares, plot.left(), plot.right(), plot.top() + TextPadding + 2 * height, height, 2, TextPadding,
      [&](const QString& text, bool) { return metrics.horizontalAdvance(text); }, false);
  for (const TPlacedLevelLabel& label : placed) {
    const QRectF box = label.Box;
    painter.setPen(Qt::NoPen);
    painter.setBrush(range.contains(box.center().x(), range.center().y()) ? rangeColour : place.Ground);
    painter.drawRect(box);
    painter.setPen(place.Text);
    painter.drawText(box, Qt::AlignCenter, LabelText(label));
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
  BeginSvgGroup(painter, part == TLevelBandPart::Shares ? "band-shares" : "band");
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

TLevelBand LevelBandOf(const TStabilityReport& report, TNoiseMethod method, char decimalSeparator) {
  TLevelBand band;
  for (const TMethodStability& stability : report.Methods) {
    if (stability.Method != method || stability.Groups.empty()) continue;
    const TStabilityTexts texts = StabilityTexts(stability, report.Seeds, decimalSeparator);
    band.Low = stability.Low;
    band.High = stability.High;
    for (std::size_t g = 0; g < stability.Groups.size(); ++g)
      band.Groups.push_back(
          {stability.Groups[g].Low, stability.Groups[g].High,
           QString::fromStdString(g < texts.Shares.size() ? texts.Shares[g] : std::string())});
  }
  return band;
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
