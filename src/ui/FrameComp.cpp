/*
 * The page where the noise level and the filtration are chosen beside a chart of the fitted
 * mixture. The radio buttons and the manual list announce a change through NoiseChoiceChanged;
 * results come back through ShowAssembly, ShowNoiseSelection and ShowStability, which fill the
 * lists, notes and chart. Drawing reads the fits from Analysis, so these must be in place before a
 * sample is shown. The selected method and the stability report are remembered, since the band on
 * the chart needs both and either can arrive first. ReadStored and WriteStored exchange some of
 * the controls with the settings file.
 */
#include "FrameComp.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "Appearance.h"
#include "CellText.h"
#include "FigureSizeDialog.h"
#include "MessageBoxes.h"
#include "MixtureChart.h"
#include "core/AtomicFile.h"
#include "core/NumberText.h"
#include "core/SettingRanges.h"

namespace quillon {

namespace {

// The picture size FigureLook hands out while the chart on the page is still too small to have
// been laid out.
const QSize UsualFigureSize(800, 500);

constexpr int SampleItemFontSize = 11;
const char* const FigureFilters =
    "Portable Network Graphics [*.png] (*.png);;Scalable Vector Graphics [*.svg] (*.svg);;"
    "Portable Document Format [*.pdf] (*.pdf);;Enhanced Metafile [*.emf] (*.emf)";

// Returns the widget with its own type, so it can be made, named and stored in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// A line under a method's choice in the page's small type, hidden until it has
// something to say.
QLabel* NoteLabel(const char* name) {
  auto* label = Named(new QLabel, name);
  label->setIndent(20);
  label->setWordWrap(true);
  // It wraps within the column the choices make: shown after a run, it
  // must not widen the page, and with it the window.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont small = label->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  label->setFont(small);
  label->hide();
  return label;
}

// A column as wide as its widest control, scrolled up and down when the page
// is lower than the column; its notes wrap within that width. Room for the
// scroll bar is kept, so nothing is cut off at the right when it shows.
class TColumnScroll : public QScrollArea {
 public:
  // The width is fixed to the size hint and sideways scrolling is off, so sizeHint has to report
  // the full width the column needs or its right edge would be out of reach.
  TColumnScroll() {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  }
  // The bar's width is added whether or not the bar shows: a column of 180 and a bar of 16 ask for
  // 196. Before a widget is set the column counts as 0.
  QSize sizeHint() const override {
    const int inner = widget() ? widget()->minimumSizeHint().width() : 0;
    return {inner + verticalScrollBar()->sizeHint().width(), QScrollArea::sizeHint().height()};
  }
  // The width may not shrink, but the height may go down to nothing, which lets the window be
  // lower than the column.
  QSize minimumSizeHint() const override { return {sizeHint().width(), 0}; }

 protected:
  // A note or a translated text changed the column's width or height: once
  // the column's layout has taken the change, the area takes the new width
  // and sizes the column anew (by itself it does so only when resized).
  bool eventFilter(QObject* watched, QEvent* event) override {
    // QScrollArea installs itself as event filter on its widget, so the column's events arrive
    // here without further set-up. The filter runs before the column handles the event, hence the
    // queued call: made directly, it would still measure the old layout.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
      QMetaObject::invokeMethod(
          this,
          [this] {
            // Makes the surrounding layout ask for the size hint again.
            updateGeometry();
            // The property is on already; setting it again is what makes the area resize its
            // widget.
            setWidgetResizable(true);
          },
          Qt::QueuedConnection);
    return QScrollArea::eventFilter(watched, event);
  }
};

QToolButton* SmallButton(const char* name, const QString& text, const QString& tip) {
  auto* button = Named(new QToolButton, name);
  button->setText(text);
  button->setToolTip(tip);
  button->setAutoRaise(false);
  button->setFixedSize(24, 24);
  return button;
}

}  // namespace

TCompFrame::TCompFrame(const TAnalysis& analysis, QWidget* parent) : QWidget(parent), Analysis(analysis) {
  setObjectName("FrameComp");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  // The notes under the methods can outgrow a small window; the column then
  // scrolls rather than squeezing them.
  auto* choices = Named(new TColumnScroll, "ScrollChoices");
  // The scroll area takes ownership of the column.
  choices->setWidget(BuildChoices());
  layout->addWidget(choices);
  // The stretch gives the chart side the width left over by the fixed column.
  layout->addWidget(BuildChartSide(), 1);
}

TCompFrame::~TCompFrame() = default;

// Builds the left column from top to bottom. The handlers are connected while the controls are
// still being made, so first values that would fire them are set with signals blocked.
QWidget* TCompFrame::BuildChoices() {
  auto* column = new QWidget;
  column->setObjectName("PanelChoices");
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* noise = Named(new QGroupBox("Noise level"), "GroupNoiseLev");
  auto* noiseLayout = new QVBoxLayout(noise);
  // Under each automatic method: what it would give, so a user sees at a
  // glance when it keeps only a few rows, and after a stability check how
  // much that depends on the seed.
  auto method = [&](const char* name, const char* text, QLabel** level, const char* levelName,
                    QLabel** stability, const char* stabilityName) {
    auto* radio = Named(new QRadioButton(text), name);
    noiseLayout->addWidget(radio);
    // Manual passes null here and gets no notes. For the others the labels are stored through the
    // pointers into the frame's members.
    if (level) {
      *level = NoteLabel(levelName);
      noiseLayout->addWidget(*level);
      *stability = NoteLabel(stabilityName);
      noiseLayout->addWidget(*stability);
    }
    // Switching methods toggles two buttons, one off and one on. Reacting to the one switched on
    // gives a single NoiseChoiceChanged for each switch.
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on) RFindNoiseTop3Change();
    });
    return radio;
  };
  RFindNoiseKMeans = method("RFindNoiseKMeans", "K-means", &LevelKMeans, "LabelLevelKMeans", &StabilityKMeans,
                            "LabelStabilityKMeans");
  RFindNoiseTop3 =
      method("RFindNoiseTop3", "Top-3", &LevelTop3, "LabelLevelTop3", &StabilityTop3, "LabelStabilityTop3");
  RFindNoiseFirst = method("RFindNoiseFirst", "First component", &LevelFirst, "LabelLevelFirst",
                           &StabilityFirst, "LabelStabilityFirst");
  RFindNoiseManual = method("RFindNoiseManual", "Manual", nullptr, nullptr, nullptr, nullptr);
  {
    // The toggled handler would use EditFixedNoiseLev, which is made only further down.
    const QSignalBlocker blocker(RFindNoiseKMeans);
    RFindNoiseKMeans->setChecked(true);
  }
  EditFixedNoiseLev = Named(new QComboBox, "EditFixedNoiseLev");
  // Enabled by RFindNoiseTop3Change when Manual is the checked method.
  EditFixedNoiseLev->setEnabled(false);
  noiseLayout->addWidget(EditFixedNoiseLev);
  connect(EditFixedNoiseLev, &QComboBox::currentIndexChanged, this, [this] { EditFixedNoiseLevChange(); });
  auto* stability = new QHBoxLayout;
  BCheckStability = Named(new QPushButton("Check stability"), "BCheckStability");
  BCheckStability->setToolTip("Repeat the fitting and the level selection with other seeds");
  // There is nothing to repeat before a fit; SetIdleState enables the button once Analysis holds
  // results.
  BCheckStability->setEnabled(false);
  SStabilitySeeds = Named(new QSpinBox, "SStabilitySeeds");
  SStabilitySeeds->setRange(StabilitySeedsRange.Min, StabilitySeedsRange.Max);
  SStabilitySeeds->setValue(StabilitySeedsRange.Default);
  SStabilitySeeds->setToolTip("Seeds of the stability check");
  stability->addWidget(BCheckStability, 1);
  stability->addWidget(SStabilitySeeds);
  noiseLayout->addLayout(stability);
  connect(BCheckStability, &QPushButton::clicked, this,
          [this] { emit StabilityRequested(SStabilitySeeds->value()); });
  layout->addWidget(noise);

  auto* filtration = Named(new QGroupBox("Filtration"), "GroupFiltMethod");
  auto* filtrationLayout = new QVBoxLayout(filtration);
  // Like the methods above, only the button switched on reacts, so a switch is announced once.
  auto filter = [&](const char* name, const char* text) {
    auto* radio = Named(new QRadioButton(text), name);
    filtrationLayout->addWidget(radio);
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on) RFilterLowChange();
    });
    return radio;
  };
  RFilterLow = filter("RFilterLow", "Remove low values");
  RFilterHigh = filter("RFilterHigh", "Remove high values");
  RFilterAddCol = filter("RFilterAddCol", "Add result into new column");
  {
    const QSignalBlocker blocker(RFilterLow);
    RFilterLow->setChecked(true);
  }
  layout->addWidget(filtration);

  // The t-test filtration: only the settings file switches it on; its
  // controls stay hidden.
  Panel4 = Named(new QGroupBox("Filtration method"), "Panel4");
  auto* testLayout = new QVBoxLayout(Panel4);
  RFilterSimple = Named(new QRadioButton("Classic"), "RFilterSimple");
  RFilterTtest = Named(new QRadioButton("t-test filtering"), "RFilterTtest");
  RFilterSimple->setChecked(true);
  CMultiTest = Named(new QCheckBox("Multiple testing correction"), "CMultiTest");
  Label8 = Named(new QLabel("significance level:"), "Label8");
  SigLevel = Named(new QComboBox, "SigLevel");
  SigLevel->addItems({"0.1", "0.05", "0.01", "0.001", ""});
  // Starts at 0.05. The settings file stores the item's index and not its text, so reordering the
  // items would change what a stored file means.
  SigLevel->setCurrentIndex(1);
  for (QWidget* w :
       std::initializer_list<QWidget*>{RFilterSimple, RFilterTtest, CMultiTest, Label8, SigLevel})
    testLayout->addWidget(w);
  // Matches the checked "Classic" button; RFilterTtestChange enables the three together with the
  // t-test.
  for (QWidget* w : std::initializer_list<QWidget*>{CMultiTest, Label8, SigLevel}) w->setEnabled(false);
  connect(RFilterTtest, &QRadioButton::toggled, this, [this] { RFilterTtestChange(); });
  Panel4->hide();
  layout->addWidget(Panel4);
  layout->addStretch(1);
  return column;
}

QWidget* TCompFrame::BuildChartSide() {
  auto* side = new QWidget;
  auto* layout = new QVBoxLayout(side);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QHBoxLayout;
  ChartCombo = Named(new QComboBox, "ChartCombo");
  ChartCombo->setMinimumWidth(160);
  ChartCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(ChartCombo, &QComboBox::currentIndexChanged, this, [this] { ChartComboChange(); });
  auto* zoomIn = SmallButton("SpeedButton2", "+", "Zoom in");
  auto* zoomOut = SmallButton("SpeedButton1", "-", "Zoom out");
  auto* zoomReset = SmallButton("SpeedButton3", QString(QChar(0x21BA)), "Undo all zooming");
  auto* save = Named(new QPushButton("save"), "BSavePlot");
  auto* copy = Named(new QPushButton("copy"), "BCopyPlot");
  auto* settings = Named(new QPushButton("plot settings"), "Button1");
  auto* details = Named(new QPushButton("Detailed results"), "BResDetails");
  tools->addWidget(ChartCombo);
  tools->addSpacing(8);
  for (QWidget* w : std::initializer_list<QWidget*>{zoomIn, zoomOut, zoomReset}) tools->addWidget(w);
  tools->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{save, copy, settings, details}) tools->addWidget(w);
  layout->addLayout(tools);

  Chart1 = Named(new TMixtureChart, "Chart1");
  Chart1->setMinimumSize(360, 240);
  layout->addWidget(Chart1, 1);
  Chart1->SetDecimalSeparator(QChar(Analysis.DecimalSeparator));
  Chart1->SetLanguage(CurrentLanguage());
  // The panel floats over the chart as its child and stands in no layout. Chart1 has to exist by
  // now, because the panel's controls are connected to it.
  PanelPlotSettings = BuildPlotSettings(Chart1);
  // Lets the panel follow the chart's right edge when the chart is resized. Installed after the
  // panel is made, since the filter moves it.
  Chart1->installEventFilter(this);

  connect(zoomIn, &QToolButton::clicked, Chart1, &TMixtureChart::ZoomIn);
  connect(zoomOut, &QToolButton::clicked, Chart1, &TMixtureChart::ZoomOut);
  connect(zoomReset, &QToolButton::clicked, Chart1, &TMixtureChart::ResetZoom);
  connect(save, &QPushButton::clicked, this, [this] { BSavePlotClick(); });
  connect(copy, &QPushButton::clicked, this, [this] { BCopyPlotClick(); });
  // The panel is placed again at each click and raised, so it is not covered by another child of
  // the chart.
  connect(settings, &QPushButton::clicked, this, [this] {
    PanelPlotSettings->setVisible(!PanelPlotSettings->isVisible());
    PlacePlotSettings();
    PanelPlotSettings->raise();
  });
  connect(details, &QPushButton::clicked, this, &TCompFrame::DetailsRequested);
  return side;
}

// Makes the panel hidden and connects its controls. Most of them act on the chart at once; marking
// all intersections is an argument of Draw and needs the sample drawn again.
QWidget* TCompFrame::BuildPlotSettings(QWidget* parent) {
  auto* panel = Named(new QFrame(parent), "PanelPlotSettings");
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(panel);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("<b>Plot settings</b>"));
  top->addStretch(1);
  auto* close = Named(new QToolButton, "Button2");
  close->setText("x");
  top->addWidget(close);
  layout->addLayout(top);
  CheckShowGrid = Named(new QCheckBox("Show grid"), "CheckShowGrid");
  CheckShowGrid->setChecked(true);
  CInterMarkAll = Named(new QCheckBox("Mark all intersections"), "CInterMarkAll");
  CheckShowBars = Named(new QCheckBox("Show bars"), "CheckShowBars");
  CheckShowBars->setChecked(true);
  CheckTransBars = Named(new QCheckBox("Transparent bars"), "CheckTransBars");
  for (QWidget* w :
       std::initializer_list<QWidget*>{CheckShowGrid, CInterMarkAll, CheckShowBars, CheckTransBars})
    layout->addWidget(w);
  auto* font = new QHBoxLayout;
  font->addWidget(new QLabel("Font size"));
  SpinFontSize = Named(new QSpinBox, "SpinFontSize");
  SpinFontSize->setRange(6, 25);
  SpinFontSize->setValue(8);
  font->addWidget(SpinFontSize);
  font->addStretch(1);
  layout->addLayout(font);
  // The look of the chart and of every figure saved from it; stored in the
  // settings file.
  auto* look = new QHBoxLayout;
  look->addWidget(Named(new QLabel("Figure look"), "LabelFigureStyle"));
  ComboFigureStyle = Named(new QComboBox, "ComboFigureStyle");
  // The order matters twice: the handler below takes index 1 as Paper, and ReadStored saves the
  // index.
  ComboFigureStyle->addItems({"Screen", "Paper"});
  look->addWidget(ComboFigureStyle);
  look->addStretch(1);
  layout->addLayout(look);
  panel->adjustSize();
  panel->hide();

  connect(close, &QToolButton::clicked, panel, &QWidget::hide);
  connect(CheckShowGrid, &QCheckBox::toggled, Chart1, &TMixtureChart::SetGridVisible);
  connect(CInterMarkAll, &QCheckBox::toggled, this, [this] { ChartComboChange(); });
  // Transparency has no meaning without bars, so its box is disabled with them but keeps its
  // state.
  connect(CheckShowBars, &QCheckBox::toggled, this, [this](bool on) {
    Chart1->SetBarsVisible(on);
    CheckTransBars->setEnabled(on);
  });
  // Each change sets per-bar colouring to the opposite of the box; before the
  // first change the bars share the series colour, whatever the box shows.
  connect(CheckTransBars, &QCheckBox::toggled, this, [this](bool on) { Chart1->SetPerBarColours(!on); });
  connect(SpinFontSize, &QSpinBox::valueChanged, Chart1, &TMixtureChart::SetFontSize);
  connect(ComboFigureStyle, &QComboBox::currentIndexChanged, this,
          [this](int index) { Chart1->SetLook(index == 1 ? TChartLook::Paper : TChartLook::Screen); });
  return panel;
}

// The size is settled first because the position depends on it: on a chart 600 wide, a panel of
// 180 goes to x = 600 - 180 - 8 = 412, leaving a margin of 8 at the right and the top.
void TCompFrame::PlacePlotSettings() {
  PanelPlotSettings->adjustSize();
  PanelPlotSettings->move(Chart1->width() - PanelPlotSettings->width() - 8, 8);
}

bool TCompFrame::eventFilter(QObject* watched, QEvent* event) {
  // The event is only watched, not consumed; the chart still handles its own resize.
  if (watched == Chart1 && event->type() == QEvent::Resize) PlacePlotSettings();
  return QWidget::eventFilter(watched, event);
}

void TCompFrame::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The level and stability lines are composed, not set once: they follow
  // the language.
  if (event->type() == QEvent::LanguageChange) {
    // Passes the stored list back in, which recomposes the texts from the same levels without a
    // new selection.
    ShowMethodLevels(ShownLevels);
    ShowStabilityLabels();
  }
}

// Reads the choice from the buttons at the moment of the call. K-means and removing low values are
// the fallbacks, so they also result when no button of the group is checked, as after WriteStored
// with a code no button has.
TNoiseChoice TCompFrame::NoiseChoice() const {
  TNoiseChoice choice;
  choice.Method = RFindNoiseTop3->isChecked()     ? TNoiseMethod::Top3
                  : RFindNoiseFirst->isChecked()  ? TNoiseMethod::First
                  : RFindNoiseManual->isChecked() ? TNoiseMethod::Manual
                                                  : TNoiseMethod::KMeans;
  choice.ManualCount = EditFixedNoiseLev->count();
  // An empty list gives a count of 0 and an index of -1.
  choice.ManualIndex = EditFixedNoiseLev->currentIndex();
  choice.Filtration = RFilterHigh->isChecked()     ? TFiltrationMethod::RemoveHigh
                      : RFilterAddCol->isChecked() ? TFiltrationMethod::AddColumn
                                                   : TFiltrationMethod::RemoveLow;
  return choice;
}

// The correction and the significance level are read whether or not the t-test is on; TTest tells
// if they count.
TFiltrationSettings TCompFrame::FiltrationSettings() const {
  TFiltrationSettings settings;
  settings.TTest = RFilterTtest->isChecked();
  settings.MultipleTesting = CMultiTest->isChecked();
  settings.SigLevelText = SigLevel->currentText().toStdString();
  return settings;
}

bool TCompFrame::MarkAllIntersections() const { return CInterMarkAll->isChecked(); }

void TCompFrame::SetMarkAllIntersections(bool markAll) { CInterMarkAll->setChecked(markAll); }

namespace {

// Gives NoCodeChecked when the whole group is clear, a state CheckCode can produce, so such a
// stored setting stays without a button when it is saved again.
int CheckedCode(const std::vector<std::pair<QRadioButton*, int>>& group) {
  for (const auto& [button, code] : group)
    if (button->isChecked()) return code;
  return NoCodeChecked;
}

// The button of the code is checked and every other one cleared, which the
// group's exclusivity would not allow for a code of no button.
void CheckCode(const std::vector<std::pair<QRadioButton*, int>>& group, int checked) {
  for (const auto& [button, code] : group) {
    // Each button's own setting is put back after its change, so clicks by the user are exclusive
    // again.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    // Signals are not blocked: a button that becomes checked runs its handler just as after a
    // click, while one whose state stays the same signals nothing.
    button->setChecked(code == checked);
    button->setAutoExclusive(exclusive);
  }
}

}  // namespace

// One table of button and code serves both reading and writing, so the two directions cannot
// disagree.
TCompFrame::TCodedButtons TCompFrame::NoiseMethodButtons() const {
  return {{RFindNoiseKMeans, NoiseCodeKMeans},
          {RFindNoiseTop3, NoiseCodeTop3},
          {RFindNoiseManual, NoiseCodeManual},
          {RFindNoiseFirst, NoiseCodeFirst}};
}

TCompFrame::TCodedButtons TCompFrame::FilterTestButtons() const {
  return {{RFilterSimple, FilterTestClassic}, {RFilterTtest, FilterTestTTest}};
}

// Fills in this page's fields and leaves the others in s untouched, as several sources contribute
// to the same settings.
void TCompFrame::ReadStored(TStoredSettings& s) const {
  s.NoiseMethodCode = CheckedCode(NoiseMethodButtons());
  s.FilterTestCode = CheckedCode(FilterTestButtons());
  s.SigLevelItem = SigLevel->currentIndex();
  s.MultiTest = CMultiTest->isChecked();
  s.InterMarkAll = CInterMarkAll->isChecked();
  s.FigureStyle = ComboFigureStyle->currentIndex();
}

// Setting the controls runs their handlers, so the chart's look and the enabled state of the
// t-test controls follow by themselves. It can be called before any analysis, since
// ChartComboChange returns at once on an empty list.
void TCompFrame::WriteStored(const TStoredSettings& s) {
  CheckCode(NoiseMethodButtons(), s.NoiseMethodCode);
  CheckCode(FilterTestButtons(), s.FilterTestCode);
  // An index outside the list, as from an edited file, leaves the control as it is. The figure
  // look below is treated the same way.
  if (s.SigLevelItem >= 0 && s.SigLevelItem < SigLevel->count()) SigLevel->setCurrentIndex(s.SigLevelItem);
  CMultiTest->setChecked(s.MultiTest);
  CInterMarkAll->setChecked(s.InterMarkAll);
  if (s.FigureStyle >= 0 && s.FigureStyle < ComboFigureStyle->count())
    ComboFigureStyle->setCurrentIndex(s.FigureStyle);
}

// Refills both lists with signals blocked. Otherwise clearing and adding items would announce
// manual choices nobody made and draw samples in between; the call at the end draws the first
// sample once.
void TCompFrame::ShowAssembly(const TAssembly& assembly) {
  {
    const QSignalBlocker blocker(EditFixedNoiseLev);
    EditFixedNoiseLev->clear();
    for (const std::string& item : assembly.ManualLevelItems)
      EditFixedNoiseLev->addItem(QString::fromStdString(item));
    EditFixedNoiseLev->setCurrentIndex(assembly.ManualSelected);
  }
  {
    const QSignalBlocker blocker(ChartCombo);
    ChartCombo->clear();
    QFont font = ChartCombo->font();
    font.setPointSize(SampleItemFontSize);
    for (const std::string& item : assembly.ChartItems) {
      ChartCombo->addItem(CellToString(item));
      // The size is set on the item just added, so it applies to the opened list and leaves the
      // combo box's own font alone.
      ChartCombo->setItemData(ChartCombo->count() - 1, font, Qt::FontRole);
    }
    // Index -1 stands for no selection when there are no samples.
    ChartCombo->setCurrentIndex(ChartCombo->count() > 0 ? 0 : -1);
  }
  ChartComboChange();
}

// Takes over the outcome of a level selection: colours, level lines, the notes under the methods
// and the band. A selection that did not run changes nothing.
void TCompFrame::ShowNoiseSelection(const TNoiseSelection& selection) {
  if (!selection.Ran) return;
  // Without colours the chart keeps those it has. The copies are for FigureLook, which passes them
  // on to other figures.
  if (!selection.Colours.empty()) {
    Chart1->SetComponentColours(selection.Colours, selection.NoiseComponents);
    ComponentColours = selection.Colours;
    NoiseComponents = selection.NoiseComponents;
  }
  const int count = ChartCombo->count();
  // Takes the last sample when none is selected, the same rule as in ChartComboChange, so the
  // levels belong to the curve that is drawn.
  const int shown = ChartCombo->currentIndex() >= 0 ? ChartCombo->currentIndex() : count - 1;
  TChartLevels levels = ChartLevelsOf(Analysis, shown);
  // Replaces the table's level with the one just selected; the other levels stay as Analysis gives
  // them.
  levels.Table = selection.Level;
  Chart1->SetLevels(levels, Analysis.CurvePeak);
  ShowMethodLevels(selection.Levels);
  SelectedMethod = selection.Method;
  // Comes after SelectedMethod is set, because the band shown is that of the selected method.
  ShowLevelBand();
}

// Composes the note from what is known: a level of NaN means the method found none, and without a
// count of kept rows the level stands alone. With 150 of 1200 rows kept the share is 100 * 150 /
// 1200, shown as 12.5%.
QString MethodLevelText(const TMethodLevel& entry, int rows, char decimalSeparator) {
  if (std::isnan(entry.Level)) return Tr("finds no level");
  const QString level = QString::fromStdString(Format5(entry.Level, decimalSeparator));
  // The test for rows also keeps the division below from dividing by zero.
  if (!entry.Kept || rows <= 0) return Tr("level %1").arg(level);
  const double share = 100.0 * *entry.Kept / rows;
  return Tr("level %1, keeps %2 of %3 rows (%4%)")
      .arg(level, QString::number(*entry.Kept), QString::number(rows),
           QString::fromStdString(FormatFixed(share, 1, decimalSeparator)));
}

// Keeps a copy of the levels so the notes can be composed again in another language. changeEvent
// passes that very copy, in which case there is nothing to assign.
void TCompFrame::ShowMethodLevels(const std::vector<TMethodLevel>& levels) {
  // What each automatic method gives on the same models, so that a level
  // keeping only a few percent of the rows stands out before "Next".
  if (&levels != &ShownLevels) ShownLevels = levels;
  // Hiding all first removes the note of a method that is not in the new list; an empty list, as
  // ClearResults passes, hides all three.
  for (QLabel* label : {LevelKMeans, LevelTop3, LevelFirst}) label->hide();
  for (const TMethodLevel& entry : ShownLevels) {
    QLabel* label = entry.Method == TNoiseMethod::KMeans  ? LevelKMeans
                    : entry.Method == TNoiseMethod::Top3  ? LevelTop3
                    : entry.Method == TNoiseMethod::First ? LevelFirst
                                                          : nullptr;
    // Manual has no note of its own.
    if (!label) continue;
    label->setText(MethodLevelText(entry, Analysis.ImportedTable.Rows, Analysis.DecimalSeparator));
    label->show();
  }
}

// Builds up to three lines: median and range, the groups of levels with their shares of the seeds,
// and the rows whose fate depends on the seed. An empty range is reported as no level over all
// seeds, and parts with empty texts are left out.
QString StabilityLabelText(const TMethodStability& method, int seeds, char decimalSeparator) {
  const TStabilityTexts texts = StabilityTexts(method, seeds, decimalSeparator);
  // A narrow column wraps the label: a range or a share is never cut in two.
  auto unbroken = [](const std::string& t) {
    // A word joiner on both sides of the en dash and no-break spaces in place of plain ones hold a
    // piece such as "0.5–0.8" together on one line.
    return QString::fromStdString(t)
        .replace(QString(QChar(0x2013)), QString("\u2060\u2013\u2060"))
        .replace(' ', QChar(0x00A0));
  };
  if (texts.Range.empty()) return Tr("over %1 seeds: no level").arg(seeds);
  QStringList groups;
  // Near and Shares run in parallel, one entry of each for a group.
  for (std::size_t g = 0; g < texts.Near.size(); ++g)
    groups << Tr("%1 near %2").arg(unbroken(texts.Shares[g]), unbroken(texts.Near[g]));
  if (!texts.NoLevelShare.empty()) groups << Tr("%1 no level").arg(unbroken(texts.NoLevelShare));
  QString label = Tr("median %1, range %2").arg(unbroken(texts.Median), unbroken(texts.Range)) + "\n" +
                  Tr("over %1 seeds: %2").arg(seeds).arg(groups.join(", "));
  if (!texts.SeedDependentRows.empty())
    label += "\n" + Tr("seed-dependent rows: %1").arg(unbroken(texts.SeedDependentRows));
  return label;
}

// Keeps the report, because the labels are composed again on a change of language and the band
// again on a change of method.
void TCompFrame::ShowStability(const TStabilityReport& report) {
  Stability = report;
  ShowStabilityLabels();
  ShowLevelBand();
}

void TCompFrame::ClearStability() {
  Stability.reset();
  ShowStabilityLabels();
  ShowLevelBand();
}

// Starts from an empty band and fills it only when a report exists, a method has been selected and
// the report has groups for that method. In the other cases the empty band replaces the one on the
// chart, so no band of an earlier method or run stays behind.
void TCompFrame::ShowLevelBand() {
  TLevelBand band;
  const auto* methods = Stability ? &Stability->Methods : nullptr;
  for (std::size_t m = 0; methods && SelectedMethod && m < methods->size(); ++m) {
    const TMethodStability& method = (*methods)[m];
    // Passes over the other methods and a method for which no group was found.
    if (method.Method != *SelectedMethod || method.Groups.empty()) continue;
    const TStabilityTexts texts = StabilityTexts(method, Stability->Seeds, Analysis.DecimalSeparator);
    band.Low = method.Low;
    band.High = method.High;
    // The shares were composed from the same method, so they are indexed like its groups.
    for (std::size_t g = 0; g < method.Groups.size(); ++g)
      band.Groups.push_back(
          {method.Groups[g].Low, method.Groups[g].High, QString::fromStdString(texts.Shares[g])});
  }
  Chart1->SetLevelBand(band);
}

int TCompFrame::StabilitySeeds() const { return SStabilitySeeds->value(); }

void TCompFrame::ShowStabilityLabels() {
  // Hidden first, so that without a report, or for a method the report lacks, no old text remains.
  for (QLabel* label : {StabilityKMeans, StabilityTop3, StabilityFirst}) label->hide();
  if (!Stability) return;
  for (const TMethodStability& method : Stability->Methods) {
    QLabel* label = method.Method == TNoiseMethod::KMeans  ? StabilityKMeans
                    : method.Method == TNoiseMethod::Top3  ? StabilityTop3
                    : method.Method == TNoiseMethod::First ? StabilityFirst
                                                           : nullptr;
    if (!label) continue;
    label->setText(StabilityLabelText(method, Stability->Seeds, Analysis.DecimalSeparator));
    label->show();
  }
}

void TCompFrame::ClearResults() {
  Chart1->Clear();
  ShowMethodLevels({});
  ClearStability();
  BCheckStability->setEnabled(false);
  ClearSampleList();
  // Emptying the list changes its current index, which would otherwise be announced as a manual
  // choice.
  const QSignalBlocker blocker(EditFixedNoiseLev);
  EditFixedNoiseLev->clear();
}

// Empties the samples without drawing: with the signals blocked the curve shown last stays, while
// the stability notes and the band go.
void TCompFrame::ClearSampleList() {
  const QSignalBlocker blocker(ChartCombo);
  ChartCombo->clear();
  // The labels spoke of the results that the run replaces.
  ClearStability();
  BCheckStability->setEnabled(false);
}

// Sets the controls for a page with no run under way. With several individual samples "First
// component" is the one method left enabled, and it is checked here.
void TCompFrame::SetIdleState(bool severalIndividualSamples) {
  BCheckStability->setEnabled(!Analysis.FitResults.empty());
  for (QRadioButton* radio : {RFindNoiseKMeans, RFindNoiseTop3, RFindNoiseManual})
    radio->setEnabled(!severalIndividualSamples);
  if (severalIndividualSamples) {
    // The run's own selection follows; checking the box must not start another.
    const QSignalBlocker blocker(RFindNoiseFirst);
    RFindNoiseFirst->setChecked(true);
    // The blocked handler would have done this; it is set by hand because Manual is no longer
    // checked.
    EditFixedNoiseLev->setEnabled(false);
  }
}

// Draws the selected sample from the fits in Analysis. It is called for a new selection, after a
// refill and when the marking of intersections changes.
void TCompFrame::ChartComboChange() {
  const int count = ChartCombo->count();
  if (count == 0) return;
  int s = ChartCombo->currentIndex();
  // With nothing selected the last sample is drawn: of 3 items, the one at index 2.
  if (s < 0) s = count - 1;
  // The list can hold more items than there are fits; such an item draws nothing rather than
  // reading past the end.
  if (s >= static_cast<int>(Analysis.FitResults.size())) return;
  // The meaning of the values is set first, so the drawing that follows can use it.
  Chart1->SetValueMeaning(Analysis.Settings.FilterType, Analysis.Settings.Scale);
  Chart1->Draw(Analysis.FitResults[s], Analysis.CurvePeak, CInterMarkAll->isChecked(),
               ChartLevelsOf(Analysis, s));
}

// Named after one button but serves all four: the handler's established name.
void TCompFrame::RFindNoiseTop3Change() {
  // The list follows the method before the change is announced, so a receiver finds the controls
  // in agreement. This handler signals on a hidden page too, for instance when WriteStored checks
  // another button.
  EditFixedNoiseLev->setEnabled(RFindNoiseManual->isChecked());
  emit NoiseChoiceChanged();
}

void TCompFrame::EditFixedNoiseLevChange() {
  // Changes made by code while the page is hidden are not announced.
  if (isVisible()) emit NoiseChoiceChanged();
}

void TCompFrame::RFilterLowChange() {
  if (isVisible()) emit NoiseChoiceChanged();
}

void TCompFrame::RFilterTtestChange() {
  const bool on = RFilterTtest->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{CMultiTest, Label8, SigLevel}) w->setEnabled(on);
}

void TCompFrame::BCopyPlotClick() { QApplication::clipboard()->setImage(Chart1->Picture()); }

void TCompFrame::BSavePlotClick() {
  // In the folder of the table, named after the analysis and the sample shown.
  const QString proposed = ProposedName ? ProposedName(ChartCombo->currentText()) : QString();
  // Used only to split the proposal into folder and name; nothing has to exist there.
  const QFileInfo place(proposed);
  QFileDialog dialog(this, Tr("Save"), proposed.isEmpty() ? QString() : place.absolutePath(), FigureFilters);
  // Only the last suffix is replaced: "run.1 [S1].txt" is proposed as "run.1 [S1].png".
  if (!proposed.isEmpty()) dialog.selectFile(place.completeBaseName() + ".png");
  dialog.setObjectName("SaveDialogChart");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("png");
  // The dialog is drawn by Qt only when the whole application asks for that; otherwise the
  // platform's own is used.
  dialog.setOption(QFileDialog::DontUseNativeDialog,
                   QApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QString name = dialog.selectedFiles().front();
  auto format = FigureFormatOfName(name);
  // The format follows the name. An ending that stands for no known format is kept as part of the
  // name and ".png" is added behind it.
  if (!format) {
    name += ".png";
    format = TFigureFormat::Png;
  }
  // The chart's size on screen until the user has chosen one; the choice
  // is proposed again for the rest of the session.
  const TSavedFigureSize offered = SavedFigureSize.value_or(TSavedFigureSize{
      {double(Chart1->PictureSize().width()), double(Chart1->PictureSize().height()), TSizeUnit::Px},
      FigureDpiRange.Default});
  TFigureSizeDialog sizeDialog(offered.Size, offered.Dpi, this);
  if (sizeDialog.exec() != QDialog::Accepted) return;
  // Stored before saving, so the choice is offered again even when the file could not be written.
  SavedFigureSize = TSavedFigureSize{sizeDialog.Size(), sizeDialog.Dpi()};
  // A failure keeps an earlier file of that name as it was.
  const QString error = SaveChartFigure(*Chart1, name, *format, SavedFigureSize->Size, SavedFigureSize->Dpi);
  // An empty text means the figure was saved.
  if (!error.isEmpty()) ExecMessageBox(this, QMessageBox::Critical, error);
}

// A page never shown has no size yet; its figures take the usual one.
bool TCompFrame::ChartWasLaidOut() const { return Chart1->width() >= 200 && Chart1->height() >= 150; }

// Packs the present look of the page into a function that can prepare another chart. The values
// are captured as copies, without the frame itself, so later changes on the page do not alter a
// look already taken. The language is the exception: it is looked up when the function runs.
TFigureLook TCompFrame::FigureLook() const {
  TFigureLook look;
  look.MarkAll = CInterMarkAll->isChecked();
  look.SetUp = [look = Chart1->CurrentLook(), font = SpinFontSize->value(), grid = CheckShowGrid->isChecked(),
                bars = CheckShowBars->isChecked(), perBar = Chart1->PerBarColours(),
                separator = QChar(Analysis.DecimalSeparator), band = Chart1->LevelBand(),
                colours = ComponentColours, noise = NoiseComponents,
                size = ChartWasLaidOut() ? Chart1->PictureSize() : UsualFigureSize](TMixtureChart& figure) {
    figure.SetLook(look);
    figure.SetFontSize(font);
    figure.SetGridVisible(grid);
    figure.SetBarsVisible(bars);
    figure.SetPerBarColours(perBar);
    figure.SetLanguage(CurrentLanguage());
    figure.SetDecimalSeparator(separator);
    figure.SetLevelBand(band);
    // Before the first selection with colours there are none to pass, and the figure keeps its
    // own.
    if (!colours.empty()) figure.SetComponentColours(colours, noise);
    figure.SetPictureSize(size);
  };
  return look;
}

// Selecting the item draws it through ChartComboChange. When the last sample is already selected,
// or the list is empty, nothing is drawn.
void TCompFrame::ShowLastSample() {
  const int last = ChartCombo->count() - 1;
  if (last >= 0 && ChartCombo->currentIndex() != last) ChartCombo->setCurrentIndex(last);
}

}  // namespace quillon
