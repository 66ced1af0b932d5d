#pragma once
// The "Settings" window: interface style (previewed at once), processor
// cores per run, decimal symbol of saved tables and the hidden language list.
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quillon {

// The program-wide settings the window edits; the main window owns them and
// the settings file keeps them.
struct TProgramSettings {
  int Style = 0;
  int Language = 0;
  int WorkerCount = 1;  // may exceed the processor count when read from the file
  int DecimSym = 0;     // 0 point, 1 comma
  // The seed of every run; none: each run draws its own (and logs it).
  std::optional<std::uint64_t> Seed;
  QStringList RecentTables;  // newest first
  bool ShowWelcome = false;
};

class TSettingsWindow : public QDialog {
  Q_OBJECT

 public:
  // mainWindow takes the previewed looks.
  TSettingsWindow(TProgramSettings& settings, QWidget* mainWindow);

  // The processor count the core count is limited to on display; the
  // system's by default.
  void SetProcessorCount(int count) { ProcessorCount = count; }

 public slots:
  void ComboStyleChange(int index);
  void BOkClick();
  void BCancelClick();
  // Closing by the title bar or Escape cancels as "Cancel" does.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();

  TProgramSettings& Settings;
  QWidget* MainWindow;
  int ProcessorCount;
  QComboBox* ComboStyle = nullptr;
  QLabel* LabelLanguage = nullptr;
  QComboBox* ComboLanguage = nullptr;
  QSpinBox* MaxCPUNr = nullptr;
  QComboBox* CDecimSym = nullptr;
  QLineEdit* ERandomSeed = nullptr;  // empty: "automatic"
  QPushButton* BOk = nullptr;
  QPushButton* BCancel = nullptr;
};

}  // namespace quillon
