#pragma once
// The "Configuration" page: the parameters of the model fitting and a panel
// that describes five of them while the pointer rests on their icon or title.
#include <QWidget>

#include "core/AnalysisSettings.h"
#include "settings/SettingsFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace quillon {

class TSettingsFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr int TopicCount = 5;
  // Full heights of the five description texts, in device-independent pixels.
  static constexpr int DescHeights[TopicCount] = {72, 147, 146, 143, 126};

  explicit TSettingsFrame(QWidget* parent = nullptr);

  // The controls as a run reads them; AnalysisName, OutputFolder and Seed
  // stay at their defaults.
  TFitSettings Settings() const;
  // The controls the settings file keeps, from the filter type to automatic
  // saving; the other fields of values are left alone.
  void ReadStored(TStoredSettings& values) const;
  // Puts stored values into those controls; an item index outside its list
  // leaves the list as it is. The scale is not stored and stays.
  void WriteStored(const TStoredSettings& values);
  // Entering the page from the import page: one checked column fits every
  // column apart and fixes the list; more than one summarises the rows.
  void SetFilterTypeForColumns(int checkedColumns);
  void SetScale(TScale scale);

  QComboBox* ComboFilterType;
  QComboBox* ComboScale;
  QSpinBox* SInnitialCond;
  QSpinBox* SKcomp_min;
  QSpinBox* SKcomp_max;
  QComboBox* CEMprecision;
  QSpinBox* SIterations;
  QCheckBox* CZeroComp;
  QCheckBox* SaveCheckBox;
  QComboBox* CBICCrit;

 public slots:
  void ComboFilterTypeChange();
  void SKcomp_minChange();
  void SKcomp_maxChange();
  void HideAllDescTexts();
  void HighlightDescTitle(QLabel* label, bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The pointer entering or leaving topic's icon or title.
  void TopicEnter(int topic);
  void TopicLeave(int topic);

  QLabel* LabelFilterDesc;
  // The counts summary's prior count: kept in the settings file, no control.
  double PriorCount = PriorCountRange.Default;
  QLabel* Images[TopicCount];
  QLabel* Titles[TopicCount];
  QWidget* DescBlocks[TopicCount];
};

}  // namespace quillon
