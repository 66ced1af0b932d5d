#pragma once
// The band of levels a method gave over many seeds, drawn behind the noise
// marker: a pale band over the whole range and, within it, a stronger one
// over each group of close levels with the group's share of the seeds above
// it. It tells at a glance whether another seed would move the level, and
// where to.
#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QRectF>
#include <QString>
#include <functional>
#include <limits>
#include <vector>

#include "noise/LevelStability.h"

class QPainter;

namespace quillon {

struct TLevelBandGroup {
  double Low = 0;
  double High = 0;
  QString Share;  // "65 %", shown above the group
  friend bool operator==(const TLevelBandGroup&, const TLevelBandGroup&) = default;
};

struct TLevelBand {
  double Low = std::numeric_limits<double>::quiet_NaN();
  double High = std::numeric_limits<double>::quiet_NaN();
  std::vector<TLevelBandGroup> Groups;  // in ascending order
  bool Empty() const { return !(High >= Low); }
};

// Where and how the band is painted: the plot's rectangle, the pixel column
// of a value, the font and colour of the share texts, the plot's ground
// colour (the band is mixed with it, so it stays opaque: an Enhanced Metafile
// has no transparency, and the bars still show it through theirs) and
// whether the chart is on paper.
struct TLevelBandPlace {
  QRectF Plot;
  std::function<double(double)> XOf;
  QFont Font;
  QColor Text;
  QColor Ground;
  bool Paper = false;
};

// The band within place.Plot (cut off at its sides when zoomed); a group of
// equal levels is still a few pixels wide. Each share text stands at the top,
// right of its group; one that would overlap its left neighbour's takes a
// second row.
// The fills lie under a chart's grid, the share texts over it.
enum class TLevelBandPart { Fills, Shares };
void PaintLevelBand(QPainter& painter, const TLevelBand& band, const TLevelBandPlace& place,
                    TLevelBandPart part);

// The band of method's levels in a stability check's report, share texts
// with decimalSeparator; empty when the report has no groups for it.
TLevelBand LevelBandOf(const TStabilityReport& report, TNoiseMethod method, char decimalSeparator);

// The items that paint the band inside a chart (their parent), behind the
// series; place is asked at each painting.
class TLevelBandItem : public QGraphicsItem {
 public:
  TLevelBandItem(QGraphicsItem* chart, std::function<TLevelBandPlace()> place);
  ~TLevelBandItem() override;
  void SetBand(TLevelBand band);
  const TLevelBand& Band() const { return Shown; }
  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;
  // The chart's size changed.
  void Resized();

 private:
  class TShares : public QGraphicsItem {
   public:
    explicit TShares(TLevelBandItem* owner) : Owner(owner) {}
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;
    void Resized() { prepareGeometryChange(); }

   private:
    TLevelBandItem* Owner;
  };
  std::function<TLevelBandPlace()> Place;
  TLevelBand Shown;
  TShares* Shares;  // owned by the chart, as a sibling
};

}  // namespace quillon
