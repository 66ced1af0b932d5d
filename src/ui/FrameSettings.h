#pragma once
// The "Configuration" page: the parameters of the model fitting and a panel
// that describes five of them while the pointer rests on their icon or title.
#include <QWidget>

#include "core/AnalysisSettings.h"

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
  // Puts stored values into the controls (the scale is not stored and stays).
  void SetSettings(const TFitSettings& settings);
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
  void Image1MouseEnter() { TopicEnter(0); }
  void Image2MouseEnter() { TopicEnter(1); }
  void Image3MouseEnter() { TopicEnter(2); }
  void Image4MouseEnter() { TopicEnter(3); }
  void Image5MouseEnter() { TopicEnter(4); }
  void Image1MouseLeave() { TopicLeave(0); }
  void Image2MouseLeave() { TopicLeave(1); }
  void Image3MouseLeave() { TopicLeave(2); }
  void Image4MouseLeave() { TopicLeave(3); }
  void Image5MouseLeave() { TopicLeave(4); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TopicEnter(int topic);
  void TopicLeave(int topic);

  QLabel* LabelFilterDesc;
  QLabel* Images[TopicCount];
  QLabel* Titles[TopicCount];
  QWidget* DescBlocks[TopicCount];
};

}  // namespace quillon
