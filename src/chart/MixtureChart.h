#pragma once
// The mixture-model chart: one fitted sample's histogram with the mixture,
// its weighted components and the noise marker drawn over it. Every use of
// Qt Charts stays in this class, so the pages and the figure writers never
// touch a series themselves.
#include <QChartView>
#include <QImage>
#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "ChartLooks.h"
#include "FigureLayout.h"
#include "LevelBand.h"
#include "PlotLayer.h"
#include "core/AnalysisSettings.h"
#include "core/Records.h"

QT_BEGIN_NAMESPACE
class QAbstractSeries;
class QAreaSeries;
class QLineSeries;
class QValueAxis;
class QXYSeries;
QT_END_NAMESPACE

namespace quillon {

class TMarkerLabelItem;
class THistogramBarsLayer;
class TCurvesLayer;

// Positions of the fixed series; other parts refer to series by position.
// Series behind the noise marker are intersection markers, removed at every
// redraw.
enum TChartSeries : int {
  HistogramBars = 0,
  HistogramPoints = 1,
  MixtureCurve = 2,
  FirstComponentCurve = 3,
  NoiseMarker = 13,
  FixedSeriesCount = 14,
};
inline constexpr int MaxChartComponents = 10;
inline constexpr int ChartGridPoints = 10000;

// Where the markers of one sample's chart stand.
struct TChartLevels {
  // The level applied to the table: the dashed marker, labelled at its foot.
  double Table = std::numeric_limits<double>::quiet_NaN();
  // The sample's own level where it is not the table's (several individual
  // samples): an intersection mark, its label raised.
  double Own = std::numeric_limits<double>::quiet_NaN();
};

// A marker line's label: at the line's point (X, Y) in data units; Noise for
// the noise marker's (the table's level), Own for a sample's own level, else
// an intersection mark's; Chosen for the intersection that is the table's
// level among all marked ones.
struct TMarkerLabel {
  double X = 0;
  double Y = 0;
  bool Noise = false;
  bool Own = false;
  bool Chosen = false;
  friend bool operator==(const TMarkerLabel&, const TMarkerLabel&) = default;
};

// A marker label as it is drawn: its box in chart pixels, above the plot,
// and its text (labels too close to stand apart joined into one).
struct TMarkerLabelBox {
  QRectF Box;
  QString Text;
  std::vector<TLabelPiece> Pieces;
};

// A legend entry: its text and the pen of the line it names.
struct TLegendEntry {
  QString Text;
  QPen Pen;
};

class TMixtureChart : public QChartView {
  Q_OBJECT

 public:
  explicit TMixtureChart(QWidget* parent = nullptr);

  // The fixed series and the markers, in chart order.
  int SeriesCount() const;
  QAbstractSeries* SeriesAt(int position) const;
  // The points of a series; for the bars, the outline of their rectangles;
  // for the curves, all 10,000 grid points (the screen shows at most a few
  // per pixel column of them, see ShownPointsAt). The bars and curves are
  // painted by the chart's own layers; their series keep place, name, pen
  // and visibility, and hold no points.
  QList<QPointF> PointsAt(int position) const;
  QList<QPointF> ShownPointsAt(int position) const;
  // The pen colour of a line series; the colour of the bars.
  QColor ColourAt(int position) const;
  // The title as the user reads it ("S1 - 3 components").
  QString Title() const;

  // Redraws for one sample: histogram, mixture, components and either the
  // markers of levels (none where NaN) or, with markAll, a marker at every
  // stored intersection. curvePeak is the height of marker lines. Without
  // levels the noise marker stands at r.Noise.
  void Draw(const TFitResult& r, double curvePeak, bool markAll, const TChartLevels& levels);
  void Draw(const TFitResult& r, double curvePeak, bool markAll);
  // One labelled intersection marker; raised starts its labelled line at 8 %
  // of top, over a foot of its own; chosen draws it solid, its label bold.
  void AddIntersectionMark(bool raised, float x, float top, bool chosen = false);
  // The noise marker alone, as the noise level selection places it.
  void SetNoiseMarker(double level, double curvePeak);
  // The noise marker and the sample's own level, as a new selection places
  // them; the marks of "all intersections" stay as they are.
  void SetLevels(const TChartLevels& levels, double curvePeak);
  // Opaque ARGB colours of the component curves, component k at position 3 +
  // k, and which of them are noise components (dashed on paper).
  void SetComponentColours(const std::vector<std::uint32_t>& argb, const std::vector<bool>& noise = {});
  // The labels of the marker lines, in the order they were added.
  std::vector<TMarkerLabel> MarkerLabels() const;
  // Those within the visible range, laid out as they are drawn now: in at
  // most two rows above the plot, one label per level, merged where they
  // cannot stand apart.
  std::vector<TMarkerLabelBox> MarkerLabelBoxes() const;
  // A level as its label shows it.
  QString LevelText(double level) const;
  // The band of a method's levels over many seeds behind the noise marker;
  // an empty band removes it. It stays through redraws until Clear.
  void SetLevelBand(const TLevelBand& band);
  const TLevelBand& LevelBand() const;
  // Empties every series, removes the markers, the band, sets the title to three blanks
  // and lets the left axis follow the data again.
  void Clear();

  // Plot settings; they survive redraws.
  void SetGridVisible(bool visible);
  void SetBarsVisible(bool visible);
  // Each bar its own palette colour instead of the series colour.
  void SetPerBarColours(bool perBar);
  bool PerBarColours() const { return PerBar; }
  // Points of the axis texts, the labels and the legend; the title is two
  // points larger.
  void SetFontSize(double points);
  double FontSize() const { return FontPoints; }
  // Points of the curves and level lines (1.5: two pixels at 96 dots per inch).
  void SetLineWidth(double points);
  double LineWidth() const { return LinePoints; }
  // Decimals of the level labels; -1: the look's own (2 on paper, 5 on screen).
  void SetLabelDecimals(int decimals);
  int LabelDecimals() const;
  // The legend under the plot (noise, signal, mixture, levels); unset: shown
  // on paper only.
  void SetLegendVisible(std::optional<bool> shown);
  bool LegendShown() const;
  std::optional<bool> LegendSetting() const { return LegendAsked; }
  std::vector<TLegendEntry> LegendEntries() const;
  // Where the legend is drawn; empty when it is not.
  QRectF LegendBox() const;
  // The title drawn over the chart: unset, the sample and its component
  // count; an empty text, none. Long titles wrap to two lines before
  // they are cut.
  void SetFigureTitle(std::optional<QString> title);
  QStringList TitleLines() const;
  void SetLook(TChartLook look);
  TChartLook CurrentLook() const { return Look; }
  // What the values are, for the value axis's title (an individual sample's
  // title names the sample).
  void SetValueMeaning(TFilterType filter, TScale scale);
  QString ValueAxisTitle() const;
  QString CountAxisTitle() const;
  // The separator of the marker labels' numbers.
  void SetDecimalSeparator(QChar separator);

 public slots:
  // 0 English, 1 Polish: the axis titles' language.
  void SetLanguage(int language);

 public:
  // Each axis narrows (widens) by 20 % of its width at each end; ResetZoom
  // returns both to the ranges they had before the first step.
  void ZoomIn();
  void ZoomOut();
  void ResetZoom();
  // Moves the view by a distance in pixels, staying within the data.
  void PanBy(QPointF pixels);
  TAxisRange XRange() const;
  TAxisRange YRange() const;
  void SetRanges(TAxisRange x, TAxisRange y);

  // Runs paint with the mixture curve and the noise marker in light grey, as
  // every picture of the chart shows them, and the components in colours
  // that stay apart for every kind of colour vision (noise and signal also
  // by their dashes), and restores the screen's colours afterwards.
  void WithExportColours(const std::function<void()>& paint);
  // Runs paint with every grid point of the curves in their series, for
  // vector pictures that keep their detail when enlarged.
  void WithFullCurves(const std::function<void()>& paint);
  // Sizes the chart for painting without showing the view; a figure's
  // layout may take fractions of a pixel.
  void SetPictureSize(QSizeF size);
  // The chart's size in whole pixels at 96 dots per inch, and as laid out.
  QSize PictureSize() const;
  QSizeF LayoutSize() const;
  // Runs paint with the chart laid out at size (pixels at 96 dots per inch),
  // then lays it out at its own size again; the view keeps its size.
  void WithPictureSize(QSizeF size, const std::function<void()>& paint);
  // Paints the chart as it is drawn now (no recolouring) into target.
  void Paint(QPainter& painter, const QRectF& target);
  // Lays out at once what the event loop would lay out later (the title, the
  // axes, the plot area after a change), so a picture taken now shows the
  // chart as it was last drawn.
  void Settle();
  // The picture for the clipboard or a PNG: export colours, current size
  // enlarged by dpi / 96, the look's ground to its edges.
  QImage Picture(int dpi = 96);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Qt draws a chart title as markup; a sample name from the table is shown
  // as the characters it holds (an image tag would make Qt read a file).
  void SetTitle(const QString& title);

  QString TitleText;
  friend class TMarkerLabelItem;
  void ShowValueAxisTitle();
  QLineSeries* AddMarkerSeries(const QList<QPointF>& points, bool labelled, Qt::PenStyle style = Qt::DashLine,
                               bool own = false, bool chosen = false);
  void AddLabel(const TMarkerLabel& label);
  void PaintFigureTexts(QPainter& painter);
  QPen Pen(QColor colour, Qt::PenStyle style = Qt::SolidLine) const;
  QString LabelTextOf(const TMarkerLabel& label) const;
  std::vector<TPlacedLevelLabel> PlacedLabels() const;
  double LabelRowHeight() const;
  double TitleHeight() const;
  QRectF LegendPlace(const std::vector<TLegendEntry>& entries) const;
  // Room the texts around the plot need (title and labels above, legend below).
  void ReserveTextRoom();
  void ApplyCurvePens();
  void UpdateTicks();
  // Margins in proportion to a small chart, Qt's own from about 500 pixels.
  void FitMargins();
  // The plot's size, or a usual one before the first layout.
  double PlotWidth() const;
  double PlotHeight() const;
  void RemoveMarkerSeries();
  void AddOwnLevelMark(double level, double curvePeak);
  void ApplyBarBrush();
  void RememberZoomStart();
  // Hands the curves to the curves layer: the points within the visible range,
  // thinned to the first, lowest, highest and last of each pixel column, or
  // every point with full.
  void ShowCurves(bool full = false);

  QValueAxis* AxisX = nullptr;
  QValueAxis* AxisY = nullptr;
  QAreaSeries* Bars = nullptr;
  THistogramBarsLayer* BarsLayer = nullptr;
  TCurvesLayer* CurvesLayer = nullptr;
  std::vector<QLineSeries*> Lines;  // positions 1 .. 13 at index position - 1
  TMarkerLabelItem* Labels = nullptr;
  TLevelBandItem* Band = nullptr;
  TLevelBandPlace BandPlace() const;
  std::vector<TMarkerLabel> MarkerLabelList;
  TChartLook Look = TChartLook::Screen;
  double FontPoints = 8;
  double LinePoints = 1.5;
  int Decimals = -1;
  std::optional<bool> LegendAsked;
  std::optional<QString> FigureTitle;
  bool ColoursChosen = false;            // a selection coloured the components
  bool InPicture = false;                // painting a picture (its colours)
  QMargins BaseMargins{20, 20, 20, 20};  // Qt's, until the chart has a size
  std::vector<std::uint32_t> ComponentColours;
  std::vector<bool> NoiseComponents;
  TFilterType Filter = TFilterType::Signal;
  TScale Scale = TScale::Linear;
  std::string ShownSample;
  QString ValueTitle;  // as the user reads it
  int Language = 0;
  QChar DecimalSeparator = '.';
  bool PerBar = false;
  bool MarkedAll = false;              // the last redraw marked every intersection
  int ThinnedFor = -1;                 // the plot width, in pixels, the curves were thinned for
  bool ShowingFull = false;            // every grid point in the series, for a vector picture
  std::vector<QList<QPointF>> Curves;  // positions 2 .. 12 at index position - 2
  TAxisRange DataX{0, 1}, DataY{0, 1};
  std::optional<std::pair<TAxisRange, TAxisRange>> ZoomStart;
  std::optional<QPointF> DragFrom;
};

}  // namespace quillon
