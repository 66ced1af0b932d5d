#pragma once
// The "Mixture model" page: the noise level and filtration choices on the
// left, the chart of one fitted sample with its tools on the right. The page
// shows what the main window hands it and emits intents; the noise level
// selection itself runs where the analysis lives.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "AnalysisSession.h"
#include "FigureFile.h"
#include "SampleFigures.h"
#include "core/AnalysisSettings.h"
#include "fitting/ModelSelection.h"
#include "noise/LevelStability.h"
#include "noise/NoiseLevel.h"
#include "run/Analysis.h"
#include "settings/SettingsFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QGroupBox;

namespace quillon {

class TMixtureChart;

// "level 7.65000, keeps 1728 of 12625 rows (13.7%)"; "finds no level".
QString MethodLevelText(const TMethodLevel& entry, int rows, char decimalSeparator);

// "median 7.62, range 7.47–10.85", then the groups ("over 20 seeds: 55 %
// near 7.6, 45 % near 10.8") and the rows whose verdict depends on the seed,
// in the current language.
QString StabilityLabelText(const TMethodStability& method, int seeds, char decimalSeparator);

class TCompFrame : public QWidget {
  Q_OBJECT

 public:
  // analysis: read when the chart is drawn; it outlives the page.
  explicit TCompFrame(const TAnalysis& analysis, QWidget* parent = nullptr);
  // The page goes with the window; automatic saving lives in the session.
  ~TCompFrame() override;

  TMixtureChart& Chart() const { return *Chart1; }
  // The file the chart's save dialog proposes for the figure of a sample
  // (folder and analysis name); unset, the dialog proposes none.
  std::function<QString(const QString& sample)> ProposedName;

  // The page's choices when a noise level selection or filtration starts.
  TNoiseChoice NoiseChoice() const;
  TFiltrationSettings FiltrationSettings() const;
  bool MarkAllIntersections() const;
  void SetMarkAllIntersections(bool markAll);
  // The controls the settings file keeps: the noise level method, the
  // filtration test with its correction and significance level, marking
  // every intersection and the figures' look. The other fields of values are
  // left alone.
  void ReadStored(TStoredSettings& values) const;
  // A code of no button clears its whole group; an item index outside its
  // list leaves the list as it is.
  void WriteStored(const TStoredSettings& values);

  // The end of a run: the sample list (item 0 chosen and drawn) and the
  // manual noise level list.
  void ShowAssembly(const TAssembly& assembly);
  // Colours of the component curves and the noise marker, as a selection chose.
  void ShowNoiseSelection(const TNoiseSelection& selection);
  // Beside each automatic method: its level and the rows it keeps; hidden
  // for methods without an entry.
  void ShowMethodLevels(const std::vector<TMethodLevel>& levels);
  // A stability check's report: a label under each method it covers, and
  // the chosen method's band of levels on the chart. Kept until the results
  // are cleared or a new run starts.
  void ShowStability(const TStabilityReport& report);
  void ClearStability();
  // Seeds of the next stability check.
  int StabilitySeeds() const;
  // Clearing the results: chart, sample list and manual list emptied.
  void ClearResults();
  // The start of a run empties the sample list.
  void ClearSampleList();
  // After a run: with several individual samples only "First component"
  // can be chosen (and is), otherwise every method.
  void SetIdleState(bool severalIndividualSamples);

  // How figures drawn now would look: the chart's plot settings, colours and
  // size (the usual one while the page was never laid out).
  TFigureLook FigureLook() const;
  // Automatic saving wrote every sample's figure: the page shows the last
  // sample, as drawing them one by one on the page always left it.
  void ShowLastSample();

 signals:
  // A method, the manual entry or the filtration changed: select the level again.
  void NoiseChoiceChanged();
  // "Detailed results": show the fit details window.
  void DetailsRequested();
  // "Check stability": repeat the last run with this many seeds.
  void StabilityRequested(int seeds);

 public slots:
  void ChartComboChange();

 private:
  void RFindNoiseTop3Change();
  void EditFixedNoiseLevChange();
  void RFilterLowChange();
  void RFilterTtestChange();
  void BCopyPlotClick();
  void BSavePlotClick();
  QWidget* BuildChoices();
  QWidget* BuildChartSide();
  QWidget* BuildPlotSettings(QWidget* parent);
  void PlacePlotSettings();
  // The radio groups with the codes the settings file gives their buttons.
  using TCodedButtons = std::vector<std::pair<QRadioButton*, int>>;
  TCodedButtons NoiseMethodButtons() const;
  TCodedButtons FilterTestButtons() const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void ShowStabilityLabels();
  void ShowLevelBand();
  bool ChartWasLaidOut() const;

  const TAnalysis& Analysis;
  TMixtureChart* Chart1 = nullptr;
  QRadioButton *RFindNoiseKMeans = nullptr, *RFindNoiseTop3 = nullptr, *RFindNoiseFirst = nullptr,
               *RFindNoiseManual = nullptr;
  QLabel *LevelKMeans = nullptr, *LevelTop3 = nullptr, *LevelFirst = nullptr;
  QLabel *StabilityKMeans = nullptr, *StabilityTop3 = nullptr, *StabilityFirst = nullptr;
  QPushButton* BCheckStability = nullptr;
  QSpinBox* SStabilitySeeds = nullptr;
  std::optional<TStabilityReport> Stability;
  std::vector<TMethodLevel> ShownLevels;       // composed again when the language changes
  std::optional<TNoiseMethod> SelectedMethod;  // of the last noise level selection
  // The component colours the last selection gave the chart, for the figures' own chart.
  std::vector<std::uint32_t> ComponentColours;
  std::vector<bool> NoiseComponents;
  QComboBox* EditFixedNoiseLev = nullptr;
  QRadioButton *RFilterLow = nullptr, *RFilterHigh = nullptr, *RFilterAddCol = nullptr;
  QGroupBox* Panel4 = nullptr;
  QRadioButton *RFilterSimple = nullptr, *RFilterTtest = nullptr;
  QCheckBox* CMultiTest = nullptr;
  QLabel* Label8 = nullptr;
  QComboBox* SigLevel = nullptr;
  QComboBox* ChartCombo = nullptr;
  QWidget* PanelPlotSettings = nullptr;
  QCheckBox *CheckShowGrid = nullptr, *CInterMarkAll = nullptr, *CheckShowBars = nullptr,
            *CheckTransBars = nullptr;
  QSpinBox* SpinFontSize = nullptr;
  QComboBox* ComboFigureStyle = nullptr;
  // The size and resolution the last figure was saved at.
  struct TSavedFigureSize {
    TFigureSize Size;
    int Dpi = FigureDpiRange.Default;
  };
  std::optional<TSavedFigureSize> SavedFigureSize;
};

}  // namespace quillon
