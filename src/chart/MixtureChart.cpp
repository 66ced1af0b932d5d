#include "MixtureChart.h"

#include <QAreaSeries>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "CellText.h"
#include "ChartTicks.h"
#include "CurveThinning.h"
#include "CurvesLayer.h"
#include "HistogramBarsLayer.h"
#include "SvgPaintDevice.h"
#include "core/Choices.h"
#include "fitting/SampleCurve.h"

namespace quillon {

namespace {

constexpr int LabelPadding = 3;         // pixels around a marker label's text
constexpr int TickSpacingX = 90;        // pixels wanted between two value-axis ticks
constexpr int TickSpacingY = 45;        // and between two count-axis ticks
constexpr double BarShare = 0.8;        // of the spacing of the bin centres
constexpr double RaisedLabelAt = 0.08;  // of the marker height
constexpr double ZoomStep = 0.2;        // of the axis width, at each end
constexpr int LabelRows = 2;            // rows of level labels above the plot, at most
constexpr double LegendSample = 1.5;    // a legend entry's line, in heights of its text
constexpr double LegendGap = 0.6;       // between a line and its text, and half that between entries

TAxisRange Range(const QValueAxis* axis) { return {axis->min(), axis->max()}; }

// A range of at least some width, so a sample of equal values still has axes.
TAxisRange Widened(double lo, double hi) {
  if (!(hi > lo)) return {lo - 0.5, lo + 0.5};
  return {lo, hi};
}

// The view moved by delta but kept inside [lo, hi]; a view wider than the
// data stays where it is.
TAxisRange Panned(TAxisRange view, double delta, TAxisRange data) {
  const double width = view.Max - view.Min;
  if (width >= data.Max - data.Min) return view;
  const double min = std::clamp(view.Min + delta, data.Min, data.Max - width);
  return {min, min + width};
}

// Pixels a tick label needs along its axis: the widest label and a line's
// height between two on the value axis, two lines' height on the count axis.
double LabelRoom(const QValueAxis* axis, TAxisRange range, double step, bool across) {
  const QFontMetricsF metrics(axis->labelsFont());
  if (!across) return 2 * metrics.height();
  const int decimals = StepDecimals(step);
  double widest = 0;
  for (const double value : {range.Min, range.Max})
    widest = std::max(widest, metrics.horizontalAdvance(QString::number(value, 'f', decimals)));
  return widest + metrics.height();
}

double TickStep(const QValueAxis* axis, TAxisRange range, double pixels, int spacing, bool across) {
  return TickStep(range, pixels, spacing, [&](double step) { return LabelRoom(axis, range, step, across); });
}

void SetTickStep(QValueAxis* axis, double step) {
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0.0);
  axis->setTickInterval(step);
  axis->setLabelFormat(QString("%.%1f").arg(StepDecimals(step)));
}

// The axis lays out a label per tick as soon as its range changes (a new step
// waits for the next layout): the old step over a range thousands of times
// wider would be tens of thousands of labels and seconds of a frozen window.
// A coarser step therefore goes in before the range and a finer one after
// it, so the axis never holds more ticks than the old or the new view shows,
// and it lays its labels out once.
void MoveAxis(QValueAxis* axis, TAxisRange next, double pixels, int spacing, bool across) {
  const double step = TickStep(axis, next, pixels, spacing, across);
  const bool coarser = !(step < axis->tickInterval());
  if (coarser) SetTickStep(axis, step);
  axis->setRange(next.Min, next.Max);
  if (!coarser) SetTickStep(axis, step);
}

// The value axis of a summarised sample is titled by its row of
// core/Choices.h; these follow an individual sample's name.
struct TAxisTexts {
  const char* Log2;      // after an individual sample's name, on the linear scale
  const char* LogScale;  // after it on the logarithmic scale
  const char* Rows;
  const char* Components;  // the title: sample name, component count
};
constexpr TAxisTexts EnglishAxisTexts{" (log2)", " (log scale)", "Number of rows", "%1 - %2 components"};
constexpr TAxisTexts PolishAxisTexts{" (log2)", " (skala log.)", "Liczba wierszy",
                                     "%1 - liczba składowych: %2"};

// The words of the level labels and the legend.
struct TFigureWords {
  const char* TableLevel;
  const char* SampleLevel;
  const char* Level;
  const char* Noise;
  const char* Signal;
  const char* Components;
  const char* Mixture;
  const char* Crossing;
  const char* ChosenLevel;
};
constexpr TFigureWords EnglishWords{"table level", "sample level", "level",        "noise",       "signal",
                                    "components",  "mixture",      "intersection", "chosen level"};
constexpr TFigureWords PolishWords{"poziom tabeli", "poziom próbki", "poziom",     "szum",          "sygnał",
                                   "składowe",      "mieszanina",    "przecięcie", "wybrany poziom"};

// A marker's place in the picture that an SVG names: what Qt Charts paints
// between two of the chart's own items goes into the group named here.
class TSvgGroupMark : public QGraphicsItem {
 public:
  TSvgGroupMark(QGraphicsItem* chart, double depth, QString id) : QGraphicsItem(chart), Id(std::move(id)) {
    setZValue(depth);
  }
  QRectF boundingRect() const override { return parentItem()->boundingRect(); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    BeginSvgGroup(*painter, Id);
  }

 private:
  QString Id;
};

}  // namespace

// The texts around the plot, drawn by the chart itself: the title, the
// labels of the marker lines above the plot and the legend under it.
class TMarkerLabelItem : public QGraphicsItem {
 public:
  TMarkerLabelItem(TMixtureChart& owner, QGraphicsItem* parent) : QGraphicsItem(parent), Owner(owner) {
    setZValue(1000);
  }
  QRectF boundingRect() const override { return Owner.chart()->rect(); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    Owner.PaintFigureTexts(*painter);
  }
  void Resized() { prepareGeometryChange(); }

 private:
  TMixtureChart& Owner;
};

static QString ValueTitleText(TFilterType filter, TScale scale, const std::string& sampleName, int language) {
  const TSummaryChoice& choice = SummaryChoiceOf(filter);
  if (choice.Summary != nullptr)
    return QString::fromUtf8(language == 1 ? choice.AxisTitlePolish.data() : choice.AxisTitle.data());
  const TAxisTexts& texts = language == 1 ? PolishAxisTexts : EnglishAxisTexts;
  return QString::fromStdString(sampleName) +
         QString::fromUtf8(scale == TScale::Linear ? texts.Log2 : texts.LogScale);
}

static QString CountTitleText(int language) {
  return QString::fromUtf8(language == 1 ? PolishAxisTexts.Rows : EnglishAxisTexts.Rows);
}

TMixtureChart::TMixtureChart(QWidget* parent) : QChartView(parent) {
  // The view made a default chart, which setChart releases without deleting.
  QChart* made = this->chart();
  auto* chart = new QChart;
  setChart(chart);
  delete made;
  setRenderHint(QPainter::Antialiasing);
  setRubberBand(QChartView::NoRubberBand);
  setFrameShape(QFrame::NoFrame);
  chart->legend()->hide();
  chart->setBackgroundRoundness(0);
  SetTitle("N/A");

  AxisX = new QValueAxis(chart);
  AxisY = new QValueAxis(chart);
  chart->addAxis(AxisX, Qt::AlignBottom);
  chart->addAxis(AxisY, Qt::AlignLeft);

  // The bars keep their series' place, name and visibility, but the bars
  // layer paints them from the histogram's points (position 1).
  auto* noOutline = new QLineSeries;
  Bars = new QAreaSeries(noOutline);
  noOutline->setParent(Bars);  // the area series does not own its outline
  Bars->setName("Series1");
  chart->addSeries(Bars);
  for (int position = HistogramPoints; position < FixedSeriesCount; ++position) {
    auto* line = new QLineSeries;
    line->setName(QString("Series%1").arg(position + 1));
    chart->addSeries(line);
    Lines.push_back(line);
  }
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(AxisX);
    series->attachAxis(AxisY);
  }

  // Looks are set after every series is in: adding a series applies the theme.
  for (QValueAxis* axis : {AxisX, AxisY}) axis->setMinorGridLineVisible(false);
  Bars->setPen(Qt::NoPen);
  Bars->setBrush(Qt::NoBrush);
  BarsLayer = new THistogramBarsLayer(*this);
  // The curves' series keep their place, name and pen; the curves layer
  // paints their points.
  CurvesLayer = new TCurvesLayer(*this, std::vector<QLineSeries*>(Lines.begin() + (MixtureCurve - 1),
                                                                  Lines.begin() + (NoiseMarker - 1)));
  Lines[HistogramPoints - 1]->setVisible(false);
  ComponentColours.assign(MaxChartComponents, 0);
  for (int k = 0; k < MaxChartComponents; ++k)
    ComponentColours[k] = Lines[FirstComponentCurve + k - 1]->pen().color().rgba();
  NoiseComponents.assign(MaxChartComponents, false);
  Curves.resize(MaxChartComponents + 1);
  Labels = new TMarkerLabelItem(*this, chart);
  // The groups of an SVG: the grounds, then the grid and axes (the band's
  // fills lie between, the bars, curves and texts name their own), then the
  // level lines, which Qt Charts paints as series.
  new TSvgGroupMark(chart, -10, "background");
  new TSvgGroupMark(chart, 1.9, "axes");
  new TSvgGroupMark(chart, 3.95, "level");
  Band = new TLevelBandItem(chart, [this] { return BandPlace(); });
  // A new plot size (a resized window) needs the curves thinned and the
  // ticks spaced afresh.
  connect(chart, &QChart::plotAreaChanged, this, [this] {
    Labels->Resized();
    BarsLayer->Resized();
    CurvesLayer->Resized();
    Band->Resized();
    QMetaObject::invokeMethod(
        this,
        [this] {
          ShowCurves();
          UpdateTicks();
          ShowValueAxisTitle();
        },
        Qt::QueuedConnection);
  });
  SetLook(TChartLook::Screen);
  AxisY->setTitleText(CountTitleText(Language));
  connect(chart, &QGraphicsWidget::geometryChanged, this, [this] { FitMargins(); });
  connect(chart, &QChart::plotAreaChanged, this, [this] { ReserveTextRoom(); });

  SetFontSize(8);
  SetRanges({0, 1}, {0, 1});
}

int TMixtureChart::SeriesCount() const { return static_cast<int>(chart()->series().size()); }

QAbstractSeries* TMixtureChart::SeriesAt(int position) const { return chart()->series().value(position); }

// The outline of the bars' rectangles, bar by bar.
static QList<QPointF> BarOutline(const std::vector<QRectF>& bars) {
  QList<QPointF> outline;
  outline.reserve(4 * static_cast<qsizetype>(bars.size()));
  for (const QRectF& bar : bars)
    outline.append(
        {{bar.left(), 0}, {bar.left(), bar.bottom()}, {bar.right(), bar.bottom()}, {bar.right(), 0}});
  return outline;
}

QList<QPointF> TMixtureChart::PointsAt(int position) const {
  if (position == HistogramBars) return BarOutline(BarsLayer->Bars());
  if (position >= MixtureCurve && position < NoiseMarker) return Curves[position - MixtureCurve];
  return ShownPointsAt(position);
}

QList<QPointF> TMixtureChart::ShownPointsAt(int position) const {
  if (position == HistogramBars) return BarOutline(BarsLayer->Bars());
  if (position >= MixtureCurve && position < NoiseMarker)
    return CurvesLayer->Points(static_cast<std::size_t>(position - MixtureCurve));
  auto* series = qobject_cast<QXYSeries*>(SeriesAt(position));
  return series ? series->points() : QList<QPointF>{};
}

QColor TMixtureChart::ColourAt(int position) const {
  if (position == HistogramBars) return QColor::fromRgba(ColoursOf(Look).Bars);
  auto* series = qobject_cast<QXYSeries*>(SeriesAt(position));
  return series ? series->pen().color() : QColor();
}

QString TMixtureChart::Title() const { return TitleText; }

// The chart draws its title itself (see PaintFigureTexts), in two lines
// where one would be cut.
void TMixtureChart::SetTitle(const QString& title) {
  TitleText = title;
  ReserveTextRoom();
  if (Labels) Labels->update();
}

void TMixtureChart::Draw(const TFitResult& r, double curvePeak, bool markAll) {
  Draw(r, curvePeak, markAll, TChartLevels{r.Noise, std::numeric_limits<double>::quiet_NaN()});
}

void TMixtureChart::Draw(const TFitResult& r, double curvePeak, bool markAll, const TChartLevels& levels) {
  const TSampleCurve curve = SampleCurve(r, ChartGridPoints, TCurveGrid::StepShortOfLargest);
  if (curve.X.empty()) return;
  const TSampleHistogram& histogram = r.Histogram;

  setUpdatesEnabled(false);
  double peak = 0;
  QList<QPointF> points;
  std::vector<QRectF> bars;
  points.reserve(static_cast<qsizetype>(curve.Counts.size()));
  bars.reserve(curve.Counts.size());
  for (std::size_t b = 0; b < curve.Counts.size(); ++b) {
    const double centre = curve.BinCentres[b], count = curve.Counts[b];
    peak = std::max(peak, count);
    points.append({centre, count});
    const double half = curve.BinWidth * BarShare / 2;
    bars.push_back(QRectF(QPointF(centre - half, 0), QPointF(centre + half, count)));
  }
  Lines[HistogramPoints - 1]->replace(points);
  BarsLayer->SetBars(std::move(bars));
  ApplyBarBrush();

  // Filled in place: a redraw reuses the memory of the last one's curves.
  auto fill = [&](QList<QPointF>& list, const std::vector<double>* y) {
    if (!y) return list.clear();
    list.resize(static_cast<qsizetype>(y->size()));
    QPointF* out = list.data();
    for (std::size_t j = 0; j < y->size(); ++j) out[j] = QPointF(curve.X[j], (*y)[j]);
  };
  const std::size_t K = std::min<std::size_t>(curve.Components.size(), MaxChartComponents);
  for (std::size_t k = 0; k <= MaxChartComponents; ++k)
    fill(Curves[k], k == 0 ? &curve.Mixture : k <= K ? &curve.Components[k - 1] : nullptr);

  RemoveMarkerSeries();
  Lines[NoiseMarker - 1]->clear();
  MarkedAll = markAll;
  if (markAll) {
    const float top = static_cast<float>(curvePeak);
    // The table's level among the crossings is drawn solid, its label bold.
    for (int j = r.StoredIntersections() - 1; j >= 0; --j) {
      const bool chosen = !std::isnan(levels.Table) && LevelText(r.IStab[j][0]) == LevelText(levels.Table);
      AddIntersectionMark(j % 2 == 1, r.IStab[j][0], top, chosen);
    }
  } else {
    SetLevels(levels, curvePeak);
  }

  const TAxisTexts& texts = Language == 1 ? PolishAxisTexts : EnglishAxisTexts;
  SetTitle(QString::fromUtf8(texts.Components).arg(CellToString(r.SampleName), QString::number(r.Kcomp)));
  ShownSample = r.SampleName;
  ShowValueAxisTitle();
  DataX = Widened(histogram.Smallest, histogram.Largest);
  DataY = {0, peak > 0 ? 1.1 * peak : 1.0};
  ZoomStart.reset();
  SetRanges(DataX, DataY);
  ShowCurves();
  setUpdatesEnabled(true);
  viewport()->update();
}

QLineSeries* TMixtureChart::AddMarkerSeries(const QList<QPointF>& points, bool labelled, Qt::PenStyle style,
                                            bool own, bool chosen) {
  auto* series = new QLineSeries;
  series->append(points);  // before the series is in the chart: cheap
  chart()->addSeries(series);
  series->attachAxis(AxisX);
  series->attachAxis(AxisY);
  series->setPen(Pen(QColor::fromRgba(ColoursOf(Look).Marker), style));
  if (labelled && !points.isEmpty()) AddLabel({points.front().x(), points.front().y(), false, own, chosen});
  return series;
}

void TMixtureChart::AddLabel(const TMarkerLabel& label) {
  MarkerLabelList.push_back(label);
  ReserveTextRoom();
  Labels->update();
}

void TMixtureChart::AddIntersectionMark(bool raised, float x, float top, bool chosen) {
  const Qt::PenStyle style = chosen ? Qt::SolidLine : Qt::DashLine;
  if (!raised) {
    AddMarkerSeries({{x, 0.0}, {x, top}}, true, style, false, chosen);
    return;
  }
  const double foot = RaisedLabelAt * top;
  AddMarkerSeries({{x, foot}, {x, top}}, true, style, false, chosen);
  AddMarkerSeries({{x, 0.0}, {x, foot}}, false, style);
}

void TMixtureChart::SetNoiseMarker(double level, double curvePeak) {
  QLineSeries* marker = Lines[NoiseMarker - 1];
  std::erase_if(MarkerLabelList, [](const TMarkerLabel& label) { return label.Noise; });
  Labels->update();
  if (std::isnan(level)) {
    marker->clear();
    ReserveTextRoom();
    return;
  }
  marker->replace(QList<QPointF>{{level, 0.0}, {level, curvePeak}});
  AddLabel({level, 0.0, true});
}

void TMixtureChart::SetLevels(const TChartLevels& levels, double curvePeak) {
  SetNoiseMarker(levels.Table, curvePeak);
  if (MarkedAll) return;
  RemoveMarkerSeries();
  // The sample whose level the table takes: its own mark would repeat the
  // noise marker's line and number.
  if (!std::isnan(levels.Own) && LevelText(levels.Own) == LevelText(levels.Table)) return;
  AddOwnLevelMark(levels.Own, curvePeak);
}

// Dotted, against the table level's dashes; its series stand as a raised
// intersection mark's.
void TMixtureChart::AddOwnLevelMark(double level, double curvePeak) {
  if (std::isnan(level)) return;
  const auto x = static_cast<float>(level), top = static_cast<float>(curvePeak);
  const double foot = RaisedLabelAt * top;
  AddMarkerSeries({{x, foot}, {x, top}}, true, Qt::DotLine, true);
  AddMarkerSeries({{x, 0.0}, {x, foot}}, false, Qt::DotLine);
}

void TMixtureChart::SetComponentColours(const std::vector<std::uint32_t>& argb,
                                        const std::vector<bool>& noise) {
  for (std::size_t k = 0; k < argb.size() && k < MaxChartComponents; ++k) {
    ComponentColours[k] = argb[k];
    NoiseComponents[k] = k < noise.size() && noise[k];
  }
  ColoursChosen = ColoursChosen || !argb.empty();
  ApplyCurvePens();
}

// The curves must stay apart in greyscale and for every kind of colour
// vision: noise components are dashed in every look, and on paper every
// colour is darker than on the dark screen background. A picture takes its
// colours from the look's palette for colour-blind readers.
void TMixtureChart::ApplyCurvePens() {
  const TLookColours& colours = ColoursOf(Look);
  for (int k = 0; k < MaxChartComponents; ++k) {
    QColor colour = ComponentColourIn(Look, ComponentColours[k]);
    if (InPicture && ColoursChosen)
      colour = QColor::fromRgba(NoiseComponents[k] ? colours.PictureNoise : colours.PictureSignal);
    Lines[FirstComponentCurve + k - 1]->setPen(
        Pen(colour, NoiseComponents[k] ? Qt::DashLine : Qt::SolidLine));
  }
}

QPen TMixtureChart::Pen(QColor colour, Qt::PenStyle style) const {
  return CurvePen(colour, style, PixelsOfPoints(LinePoints));
}

void TMixtureChart::SetLook(TChartLook look) {
  Look = look;
  const TLookColours& c = ColoursOf(look);
  chart()->setBackgroundBrush(QColor::fromRgba(c.ChartBackground));
  chart()->setPlotAreaBackgroundBrush(QColor::fromRgba(c.PlotBackground));
  chart()->setPlotAreaBackgroundVisible(true);
  chart()->setTitleBrush(QColor::fromRgba(c.AxisText));
  for (QValueAxis* axis : {AxisX, AxisY}) {
    axis->setLabelsColor(QColor::fromRgba(c.AxisText));
    axis->setTitleBrush(QColor::fromRgba(c.AxisText));
    axis->setLinePenColor(QColor::fromRgba(c.AxisText));
    axis->setGridLineColor(QColor::fromRgba(c.GridLine));
  }
  Lines[MixtureCurve - 1]->setPen(Pen(QColor::fromRgba(c.Mixture)));
  // Each marker keeps its dashes (the table level's, a sample level's dots).
  const QList<QAbstractSeries*> all = chart()->series();
  for (qsizetype i = NoiseMarker; i < all.size(); ++i)
    if (auto* marker = qobject_cast<QLineSeries*>(all[i]))
      marker->setPen(
          Pen(QColor::fromRgba(c.Marker), i == NoiseMarker ? Qt::DashLine : marker->pen().style()));
  ApplyBarBrush();
  ApplyCurvePens();
  ReserveTextRoom();
  Labels->update();
}

void TMixtureChart::SetValueMeaning(TFilterType filter, TScale scale) {
  Filter = filter;
  Scale = scale;
  ShowValueAxisTitle();
}

void TMixtureChart::SetLanguage(int language) {
  if (language != 0 && language != 1) return;
  Language = language;
  ShowValueAxisTitle();
  AxisY->setTitleText(CountTitleText(Language));
}

void TMixtureChart::SetDecimalSeparator(QChar separator) {
  DecimalSeparator = separator;
  Labels->update();
}

QString TMixtureChart::LevelText(double level) const {
  QString text = QString::number(level, 'f', LabelDecimals());
  if (DecimalSeparator != '.') text.replace('.', DecimalSeparator);
  return text;
}

// Qt draws axis titles as markup too; an individual sample's name shows as
// the characters it holds.
// A long one (a sample's long name) takes two lines before it is cut.
void TMixtureChart::ShowValueAxisTitle() {
  ValueTitle = ValueTitleText(Filter, Scale, ShownSample, Language);
  const QFontMetricsF metrics(AxisX->titleFont());
  QStringList lines = WrapLines(ValueTitle, PlotWidth(), 2,
                                [&](const QString& text, bool) { return metrics.horizontalAdvance(text); });
  for (QString& line : lines) line = line.toHtmlEscaped();
  const QString shown = lines.join("<br>");
  if (AxisX->titleText() != shown) AxisX->setTitleText(shown);
}

QString TMixtureChart::ValueAxisTitle() const { return ValueTitle; }
QString TMixtureChart::CountAxisTitle() const { return AxisY->titleText(); }

std::vector<TMarkerLabel> TMixtureChart::MarkerLabels() const { return MarkerLabelList; }

QString TMixtureChart::LabelTextOf(const TMarkerLabel& label) const {
  QString number = LevelText(label.X);
  const TFigureWords& words = Language == 1 ? PolishWords : EnglishWords;
  // A sample's own level beside the table's: each label says which it is.
  const bool both = std::any_of(MarkerLabelList.begin(), MarkerLabelList.end(),
                                [](const TMarkerLabel& other) { return other.Own; });
  if (label.Own) return QString::fromUtf8(words.SampleLevel) + ' ' + number;
  if (label.Noise && both) return QString::fromUtf8(words.TableLevel) + ' ' + number;
  return number;
}

double TMixtureChart::LabelRowHeight() const {
  return QFontMetricsF(AxisX->labelsFont()).height() + LabelPadding;
}

// The labels in rows above the plot, each over its line: nothing of the
// data lies under them, and the line's foot on the axis stays in view.
std::vector<TPlacedLevelLabel> TMixtureChart::PlacedLabels() const {
  const QRectF plot = chart()->plotArea();
  if (MarkerLabelList.empty() || plot.width() <= 0 || plot.height() <= 0) return {};
  QFont bold = AxisX->labelsFont();
  bold.setBold(true);
  const QFontMetricsF normal(AxisX->labelsFont()), strong(bold);
  const TTextWidth widthOf = [&](const QString& text, bool isBold) {
    return (isBold ? strong : normal).horizontalAdvance(text);
  };
  const TPlotMapping map{plot, XRange(), YRange()};
  const TAxisRange x = XRange();
  std::vector<TLevelLabelText> texts;
  for (const TMarkerLabel& label : MarkerLabelList) {
    if (label.X < x.Min || label.X > x.Max) continue;
    texts.push_back({map.PixelX(label.X), LabelTextOf(label), label.Chosen});
  }
  return PlaceLevelLabels(std::move(texts), plot.left(), plot.right(), plot.top() - LabelPadding / 2.0,
                          LabelRowHeight(), LabelRows, LabelPadding, widthOf);
}

std::vector<TMarkerLabelBox> TMixtureChart::MarkerLabelBoxes() const {
  std::vector<TMarkerLabelBox> boxes;
  for (const TPlacedLevelLabel& label : PlacedLabels())
    boxes.push_back({label.Box, LabelText(label), label.Pieces});
  return boxes;
}

QStringList TMixtureChart::TitleLines() const {
  const QString title = FigureTitle.value_or(TitleText);
  if (title.trimmed().isEmpty()) return {};
  const QFontMetricsF metrics(chart()->titleFont());
  const double width = chart()->size().width() - BaseMargins.left() - BaseMargins.right();
  return WrapLines(title, std::max(width, 10.0), 2,
                   [&](const QString& text, bool) { return metrics.horizontalAdvance(text); });
}

double TMixtureChart::TitleHeight() const {
  const qsizetype lines = TitleLines().size();
  return lines > 0
             ? static_cast<double>(lines) * QFontMetricsF(chart()->titleFont()).lineSpacing() + LabelPadding
             : 0.0;
}

std::vector<TLegendEntry> TMixtureChart::LegendEntries() const {
  std::vector<TLegendEntry> entries;
  const TFigureWords& words = Language == 1 ? PolishWords : EnglishWords;
  auto word = [](const char* text) { return QString::fromUtf8(text); };
  int noise = -1, signal = -1;
  for (int k = 0; k < MaxChartComponents; ++k) {
    if (Curves[static_cast<std::size_t>(k) + 1].isEmpty()) continue;
    int& first = NoiseComponents[static_cast<std::size_t>(k)] ? noise : signal;
    if (first < 0) first = k;
  }
  if (!ColoursChosen) {
    const int any = signal >= 0 ? signal : noise;
    if (any >= 0) entries.push_back({word(words.Components), Lines[FirstComponentCurve + any - 1]->pen()});
  } else {
    if (noise >= 0) entries.push_back({word(words.Noise), Lines[FirstComponentCurve + noise - 1]->pen()});
    if (signal >= 0) entries.push_back({word(words.Signal), Lines[FirstComponentCurve + signal - 1]->pen()});
  }
  if (!Curves.front().isEmpty()) entries.push_back({word(words.Mixture), Lines[MixtureCurve - 1]->pen()});
  const bool own = std::any_of(MarkerLabelList.begin(), MarkerLabelList.end(),
                               [](const TMarkerLabel& label) { return label.Own; });
  if (Lines[NoiseMarker - 1]->count() > 0)
    entries.push_back({word(own ? words.TableLevel : words.Level), Lines[NoiseMarker - 1]->pen()});
  const QList<QAbstractSeries*> all = chart()->series();
  bool crossing = false, chosen = false, sample = false;
  for (qsizetype i = FixedSeriesCount; i < all.size(); ++i) {
    auto* marker = qobject_cast<QLineSeries*>(all[i]);
    if (!marker) continue;
    const Qt::PenStyle style = marker->pen().style();
    if (style == Qt::DotLine && !sample) {
      entries.push_back({word(words.SampleLevel), marker->pen()});
      sample = true;
    } else if (style == Qt::DashLine && !crossing) {
      entries.push_back({word(words.Crossing), marker->pen()});
      crossing = true;
    } else if (style == Qt::SolidLine && !chosen) {
      entries.push_back({word(words.ChosenLevel), marker->pen()});
      chosen = true;
    }
  }
  return entries;
}

bool TMixtureChart::LegendShown() const { return LegendAsked.value_or(Look == TChartLook::Paper); }

// Centred under the axes, in the room the bottom margin keeps for it.
QRectF TMixtureChart::LegendPlace(const std::vector<TLegendEntry>& entries) const {
  if (!LegendShown() || entries.empty()) return {};
  const QFontMetricsF metrics(AxisX->labelsFont());
  QStringList texts;
  for (const TLegendEntry& entry : entries) texts << entry.Text;
  const double width = chart()->size().width() - BaseMargins.left() - BaseMargins.right();
  const TLegendPlace place = PlaceLegend(
      texts, width, metrics.height(), LegendSample * metrics.height(), LegendGap * metrics.height(),
      [&](const QString& text, bool) { return metrics.horizontalAdvance(text); });
  const double top = chart()->size().height() - BaseMargins.bottom() - place.Size.height();
  return QRectF(QPointF(BaseMargins.left(), top), place.Size);
}

QRectF TMixtureChart::LegendBox() const { return LegendPlace(LegendEntries()); }

void TMixtureChart::PaintFigureTexts(QPainter& painter) {
  const TLookColours& colours = ColoursOf(Look);
  painter.save();
  // The title, centred over the chart.
  BeginSvgGroup(painter, "title");
  const QStringList title = TitleLines();
  if (!title.isEmpty()) {
    painter.setFont(chart()->titleFont());
    painter.setPen(QColor::fromRgba(colours.AxisText));
    const QFontMetricsF metrics(chart()->titleFont());
    double y = BaseMargins.top();
    for (const QString& line : title) {
      painter.drawText(QRectF(0, y, chart()->size().width(), metrics.lineSpacing()), Qt::AlignCenter, line);
      y += metrics.lineSpacing();
    }
  }
  // The level labels, on the ground of the chart: nothing beneath to hide.
  BeginSvgGroup(painter, "level");
  QFont normal = AxisX->labelsFont(), bold = normal;
  bold.setBold(true);
  const QFontMetricsF normalMetrics(normal), boldMetrics(bold);
  painter.setPen(QColor::fromRgba(colours.AxisText));
  for (const TPlacedLevelLabel& label : PlacedLabels()) {
    double x = label.Box.left() + LabelPadding;
    for (std::size_t i = 0; i < label.Pieces.size(); ++i) {
      if (i > 0) {
        painter.setFont(normal);
        painter.drawText(QRectF(x, label.Box.top(), label.Box.right() - x, label.Box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, LabelJoint);
        x += normalMetrics.horizontalAdvance(LabelJoint);
      }
      const TLabelPiece& piece = label.Pieces[i];
      painter.setFont(piece.Chosen ? bold : normal);
      painter.drawText(QRectF(x, label.Box.top(), label.Box.right() - x + 1, label.Box.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, piece.Text);
      x += (piece.Chosen ? boldMetrics : normalMetrics).horizontalAdvance(piece.Text);
    }
  }
  // The legend: a piece of each line and what it is.
  BeginSvgGroup(painter, "legend");
  const std::vector<TLegendEntry> entries = LegendEntries();
  const QRectF legend = LegendPlace(entries);
  if (!legend.isEmpty()) {
    painter.setFont(normal);
    QStringList texts;
    for (const TLegendEntry& entry : entries) texts << entry.Text;
    const double height = normalMetrics.height();
    const TLegendPlace place =
        PlaceLegend(texts, legend.width(), height, LegendSample * height, LegendGap * height,
                    [&](const QString& text, bool) { return normalMetrics.horizontalAdvance(text); });
    for (std::size_t i = 0; i < entries.size() && i < place.Entries.size(); ++i) {
      const QRectF box = place.Entries[i].translated(legend.topLeft());
      const double y = box.center().y();
      painter.setPen(entries[i].Pen);
      painter.drawLine(QPointF(box.left(), y), QPointF(box.left() + LegendSample * height, y));
      painter.setPen(QColor::fromRgba(colours.AxisText));
      painter.drawText(
          QRectF(box.left() + (LegendSample + LegendGap / 2) * height, box.top(), box.width(), box.height()),
          Qt::AlignLeft | Qt::AlignVCenter, entries[i].Text);
    }
  }
  painter.restore();
}

// The margins keep room for the texts the chart draws around the plot:
// the title and the label rows above, the legend below.
void TMixtureChart::ReserveTextRoom() {
  if (!AxisX || !Labels) return;
  const int rows = RowsUsed(PlacedLabels());
  // Qt keeps some room above the plot itself (the top tick label stands out
  // of it): the label rows take that first.
  const double own = std::max(0.0, chart()->plotArea().top() - chart()->margins().top());
  const double labels = rows * LabelRowHeight() + (rows > 0 ? LabelPadding : 0);
  const double top = TitleHeight() + std::max(0.0, labels - own);
  const QRectF legend = LegendBox();
  const double bottom = legend.isEmpty() ? 0.0 : legend.height() + LabelPadding;
  const QMargins wanted(BaseMargins.left(), BaseMargins.top() + static_cast<int>(std::ceil(top)),
                        BaseMargins.right(), BaseMargins.bottom() + static_cast<int>(std::ceil(bottom)));
  if (chart()->margins() != wanted) chart()->setMargins(wanted);
}

// Qt's margins suit a chart on screen; a figure for a journal's column,
// laid out at a third of that size with text of the same points, would
// give a fifth of its width to blank margins.
void TMixtureChart::FitMargins() {
  const QSizeF size = chart()->size();
  const double side = std::min(size.width(), size.height());
  if (!(side > 0)) return;
  const int margin = std::clamp(static_cast<int>(std::lround(side / 25)), 4, 20);
  BaseMargins = QMargins(margin, margin, margin, margin);
  ReserveTextRoom();
  const double inset = std::clamp(std::round(side / 55), 2.0, 9.0);
  if (QGraphicsLayout* layout = chart()->layout()) {
    qreal left = 0, top = 0, right = 0, bottom = 0;
    layout->getContentsMargins(&left, &top, &right, &bottom);
    if (left != inset || top != inset || right != inset || bottom != inset)
      layout->setContentsMargins(inset, inset, inset, inset);
  }
}

double TMixtureChart::PlotWidth() const {
  const double width = chart()->plotArea().width();
  return width > 0 ? width : 600;
}

double TMixtureChart::PlotHeight() const {
  const double height = chart()->plotArea().height();
  return height > 0 ? height : 400;
}

void TMixtureChart::UpdateTicks() {
  SetTickStep(AxisX, TickStep(AxisX, XRange(), PlotWidth(), TickSpacingX, true));
  SetTickStep(AxisY, TickStep(AxisY, YRange(), PlotHeight(), TickSpacingY, false));
}

void TMixtureChart::RemoveMarkerSeries() {
  std::erase_if(MarkerLabelList, [](const TMarkerLabel& label) { return !label.Noise; });
  Labels->update();
  const QList<QAbstractSeries*> all = chart()->series();
  for (qsizetype i = all.size() - 1; i >= FixedSeriesCount; --i) {
    chart()->removeSeries(all[i]);
    delete all[i];
  }
}

void TMixtureChart::SetLevelBand(const TLevelBand& band) { Band->SetBand(band); }

const TLevelBand& TMixtureChart::LevelBand() const { return Band->Band(); }

TLevelBandPlace TMixtureChart::BandPlace() const {
  const TLookColours& colours = ColoursOf(Look);
  TLevelBandPlace place;
  place.Plot = chart()->plotArea();
  place.XOf = [this](double x) { return chart()->mapToPosition(QPointF(x, 0), Lines[NoiseMarker - 1]).x(); };
  place.Font = AxisX->labelsFont();
  place.Text = QColor::fromRgba(colours.AxisText);
  place.Ground = QColor::fromRgba(colours.PlotBackground);
  place.Paper = Look == TChartLook::Paper;
  return place;
}

void TMixtureChart::Clear() {
  BarsLayer->SetBars({});
  Band->SetBand({});
  for (QLineSeries* line : Lines) line->clear();
  for (std::size_t c = 0; c < Curves.size(); ++c) {
    Curves[c].clear();
    CurvesLayer->SetPoints(c, {});
  }
  MarkerLabelList.clear();
  RemoveMarkerSeries();
  SetTitle("   ");
  // The left axis follows the data again: with no data, its default range.
  DataY = {0, 1};
  ZoomStart.reset();
  SetRanges(XRange(), DataY);
}

void TMixtureChart::SetGridVisible(bool visible) {
  AxisX->setGridLineVisible(visible);
  AxisY->setGridLineVisible(visible);
}

void TMixtureChart::SetBarsVisible(bool visible) {
  Bars->setVisible(visible);
  BarsLayer->setVisible(visible);
}

void TMixtureChart::SetPerBarColours(bool perBar) {
  PerBar = perBar;
  ApplyBarBrush();
}

void TMixtureChart::ApplyBarBrush() { BarsLayer->SetColours(QColor::fromRgba(ColoursOf(Look).Bars), PerBar); }

void TMixtureChart::SetFontSize(double points) {
  if (!(points > 0) || !std::isfinite(points)) return;
  FontPoints = points;
  for (QValueAxis* axis : {AxisX, AxisY}) {
    QFont labels = axis->labelsFont();
    labels.setPointSizeF(points);
    axis->setLabelsFont(labels);
    QFont title = axis->titleFont();
    title.setPointSizeF(points);
    axis->setTitleFont(title);
  }
  QFont title = chart()->titleFont();
  title.setPointSizeF(points + 2);
  chart()->setTitleFont(title);
  ReserveTextRoom();
  Labels->update();
}

void TMixtureChart::SetLineWidth(double points) {
  if (!(points > 0) || !std::isfinite(points)) return;
  LinePoints = points;
  SetLook(Look);
}

void TMixtureChart::SetLabelDecimals(int decimals) {
  Decimals = std::clamp(decimals, -1, 10);
  ReserveTextRoom();
  Labels->update();
}

int TMixtureChart::LabelDecimals() const {
  if (Decimals >= 0) return Decimals;
  return Look == TChartLook::Paper ? 2 : 5;
}

void TMixtureChart::SetLegendVisible(std::optional<bool> shown) {
  LegendAsked = shown;
  ReserveTextRoom();
  Labels->update();
}

void TMixtureChart::SetFigureTitle(std::optional<QString> title) {
  FigureTitle = std::move(title);
  ReserveTextRoom();
  Labels->update();
}

TAxisRange TMixtureChart::XRange() const { return Range(AxisX); }
TAxisRange TMixtureChart::YRange() const { return Range(AxisY); }

void TMixtureChart::SetRanges(TAxisRange x, TAxisRange y) {
  MoveAxis(AxisX, x, PlotWidth(), TickSpacingX, true);
  MoveAxis(AxisY, y, PlotHeight(), TickSpacingY, false);
}

void TMixtureChart::RememberZoomStart() {
  if (!ZoomStart) ZoomStart = {XRange(), YRange()};
}

void TMixtureChart::ZoomIn() {
  RememberZoomStart();
  auto in = [](TAxisRange r) {
    const double d = ZoomStep * (r.Max - r.Min);
    return TAxisRange{r.Min + d, r.Max - d};
  };
  SetRanges(in(XRange()), in(YRange()));
  ShowCurves();
}

void TMixtureChart::ZoomOut() {
  RememberZoomStart();
  auto out = [](TAxisRange r) {
    const double d = ZoomStep * (r.Max - r.Min);
    return TAxisRange{r.Min - d, r.Max + d};
  };
  SetRanges(out(XRange()), out(YRange()));
  ShowCurves();
}

void TMixtureChart::ResetZoom() {
  if (!ZoomStart) return;
  SetRanges(ZoomStart->first, ZoomStart->second);
  ZoomStart.reset();
  ShowCurves();
}

void TMixtureChart::PanBy(QPointF pixels) {
  const QRectF plot = chart()->plotArea();
  if (plot.width() <= 0 || plot.height() <= 0) return;
  const TAxisRange x = XRange(), y = YRange();
  const double dx = -pixels.x() * (x.Max - x.Min) / plot.width();
  const double dy = pixels.y() * (y.Max - y.Min) / plot.height();
  const TAxisRange nx = Panned(x, dx, DataX), ny = Panned(y, dy, DataY);
  if (nx == x && ny == y) return;
  RememberZoomStart();
  SetRanges(nx, ny);
  ShowCurves();
}

void TMixtureChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QChartView::mousePressEvent(event);
  DragFrom = event->position();
  event->accept();
}

void TMixtureChart::mouseMoveEvent(QMouseEvent* event) {
  if (!DragFrom || !(event->buttons() & Qt::LeftButton)) return QChartView::mouseMoveEvent(event);
  PanBy(event->position() - *DragFrom);
  DragFrom = event->position();
  event->accept();
}

void TMixtureChart::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QChartView::mouseReleaseEvent(event);
  DragFrom.reset();
  event->accept();
}

void TMixtureChart::ShowCurves(bool full) {
  const QRectF plot = chart()->plotArea();
  ThinnedFor = static_cast<int>(plot.width());
  for (std::size_t c = 0; c < Curves.size(); ++c)
    CurvesLayer->SetPoints(c, full ? Curves[c] : ThinnedCurve(Curves[c], XRange(), YRange(), plot.size()));
}

void TMixtureChart::WithExportColours(const std::function<void()>& paint) {
  QLineSeries* mixture = Lines[MixtureCurve - 1];
  QLineSeries* marker = Lines[NoiseMarker - 1];
  const TLookColours& colours = ColoursOf(Look);
  auto recolour = [](QLineSeries* series, QRgb argb) {
    QPen pen = series->pen();
    pen.setColor(QColor::fromRgba(argb));
    series->setPen(pen);
  };
  recolour(mixture, colours.PictureMixture);
  recolour(marker, colours.PictureMarker);
  InPicture = true;
  ApplyCurvePens();
  struct TRestore {
    std::function<void()> Fn;
    ~TRestore() { Fn(); }
  } restore{[&] {
    recolour(mixture, colours.Mixture);
    recolour(marker, colours.Marker);
    InPicture = false;
    ApplyCurvePens();
  }};
  paint();
}

void TMixtureChart::WithFullCurves(const std::function<void()>& paint) {
  ShowingFull = true;
  ShowCurves(true);
  struct TRestore {
    TMixtureChart* Chart;
    ~TRestore() {
      Chart->ShowingFull = false;
      Chart->ShowCurves();
    }
  } restore{this};
  paint();
}

void TMixtureChart::SetPictureSize(QSizeF size) {
  resize(size.toSize());
  chart()->resize(size);
}

QSize TMixtureChart::PictureSize() const { return chart()->size().toSize(); }

QSizeF TMixtureChart::LayoutSize() const { return chart()->size(); }

void TMixtureChart::WithPictureSize(QSizeF size, const std::function<void()>& paint) {
  struct TRestore {
    TMixtureChart* Chart;
    QSizeF Own;
    ~TRestore() {
      Chart->chart()->resize(Own);
      Chart->Settle();
    }
  } restore{this, chart()->size()};
  chart()->resize(size);
  paint();
}

void TMixtureChart::Settle() {
  if (QGraphicsLayout* layout = chart()->layout()) layout->activate();
  if (static_cast<int>(chart()->plotArea().width()) != ThinnedFor) {
    ShowCurves(ShowingFull);
    UpdateTicks();
    ShowValueAxisTitle();
    if (QGraphicsLayout* layout = chart()->layout()) layout->activate();
  }
}

void TMixtureChart::Paint(QPainter& painter, const QRectF& target) {
  Settle();
  // Every look's ground reaches the picture's edges: no clear border.
  painter.fillRect(target, QColor::fromRgba(ColoursOf(Look).ChartBackground));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  scene()->render(&painter, target, chart()->sceneBoundingRect());
}

QImage TMixtureChart::Picture(int dpi) {
  const double scale = dpi / 96.0;
  const QSize pixels = (LayoutSize() * scale).toSize().expandedTo({1, 1});
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  WithExportColours([&] {
    QPainter painter(&image);
    Paint(painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  });
  // Stated only now: painted at 96 dots per inch, the fonts keep the
  // chart's proportions and are enlarged with it.
  const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  return image;
}

}  // namespace quillon
