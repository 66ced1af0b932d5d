/*
 * Builds the settings dialog and carries values between its controls and the TProgramSettings
 * object it refers to. FormShow copies the settings into the controls when the window is shown,
 * and BOkClick writes them back before accepting. The style acts sooner than the rest:
 * ComboStyleChange applies a chosen style to the main window at once, so reject() has to apply the
 * stored one again when the two differ.
 */
#include "WindowSettings.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "Appearance.h"

namespace quillon {

// The settings are held by reference and must outlive the window. The processor count starts at 1
// or more because std::clamp in FormShow needs an upper bound no lower than 1.
TSettingsWindow::TSettingsWindow(TProgramSettings& settings, QWidget* mainWindow)
    : QDialog(mainWindow),
      Settings(settings),
      MainWindow(mainWindow),
      ProcessorCount(std::max(1, QThread::idealThreadCount())) {
  setObjectName("SettingsWindow");
  setWindowTitle("Settings");
  setModal(true);

  auto* interfaceGroup = new QGroupBox("Interface", this);
  interfaceGroup->setObjectName("GroupInterface");
  ComboStyle = new QComboBox(interfaceGroup);
  ComboStyle->setObjectName("ComboStyle");
  ComboStyle->addItems(StyleNames());
  ComboLanguage = new QComboBox(interfaceGroup);
  ComboLanguage->setObjectName("ComboLanguage");
  ComboLanguage->addItems({"English", "Polish"});
  LabelLanguage = new QLabel("Language", interfaceGroup);
  auto* interfaceForm = new QFormLayout(interfaceGroup);
  interfaceForm->addRow(new QLabel("Interface style", interfaceGroup), ComboStyle);
  interfaceForm->addRow(LabelLanguage, ComboLanguage);
  // Only a stored language switches; the list stays out of sight.
  LabelLanguage->hide();
  ComboLanguage->hide();

  auto* analysisGroup = new QGroupBox("Analysis", this);
  analysisGroup->setObjectName("GroupAnalysis");
  MaxCPUNr = new QSpinBox(analysisGroup);
  MaxCPUNr->setObjectName("MaxCPUNr");
  MaxCPUNr->setRange(1, ProcessorCount);
  CDecimSym = new QComboBox(analysisGroup);
  CDecimSym->setObjectName("CDecimSym");
  // The item positions are the stored values of DecimSym, "dot" being 0 and "coma" 1, so
  // reordering them would change what saved settings mean.
  CDecimSym->addItems({"dot", "coma"});
  auto* analysisForm = new QFormLayout(analysisGroup);
  analysisForm->addRow(new QLabel("Maximum number of processor cores used", analysisGroup), MaxCPUNr);
  analysisForm->addRow(new QLabel("Decimal symbol used in result data", analysisGroup), CDecimSym);
  // Empty draws a new seed for every run; a number repeats a run exactly.
  ERandomSeed = new QLineEdit(analysisGroup);
  ERandomSeed->setObjectName("ERandomSeed");
  ERandomSeed->setPlaceholderText("automatic");
  ERandomSeed->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,20}"), ERandomSeed));
  ERandomSeed->setToolTip(
      "Leave empty for a new seed at every run (the log names it); enter that number "
      "to repeat a run exactly");
  auto* seedLabel = new QLabel("Random seed", analysisGroup);
  seedLabel->setBuddy(ERandomSeed);
  analysisForm->addRow(seedLabel, ERandomSeed);

  BOk = new QPushButton("OK", this);
  BOk->setObjectName("BOk");
  BOk->setDefault(true);
  BCancel = new QPushButton("Cancel", this);
  BCancel->setObjectName("BCancel");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(interfaceGroup);
  layout->addWidget(analysisGroup);
  layout->addStretch(1);
  layout->addLayout(RightAlignedRow({BOk, BCancel}));
  setMinimumWidth(440);

  // Connected after the list was filled: the first item added moves the index from -1 to 0, which
  // would otherwise start a preview.
  connect(ComboStyle, &QComboBox::currentIndexChanged, this, &TSettingsWindow::ComboStyleChange);
  connect(BOk, &QPushButton::clicked, this, &TSettingsWindow::BOkClick);
  connect(BCancel, &QPushButton::clicked, this, &TSettingsWindow::BCancelClick);
}

void TSettingsWindow::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
  CentreOnParent(this);
}

void TSettingsWindow::FormShow() {
  {
    // Without the blocker, an index that changes here would run ComboStyleChange, as if the user
    // had picked a style.
    const QSignalBlocker quiet(ComboStyle);
    ComboStyle->setCurrentIndex(std::clamp(Settings.Style, 0, StyleCount - 1));
  }
  ComboLanguage->setCurrentIndex(std::clamp(Settings.Language, 0, 1));
  if (auto* exit = MainWindow ? MainWindow->findChild<QAction*>("MenuExit") : nullptr) {
    exit->setVisible(false);
    exit->setVisible(true);
  }
  ApplyIconSet(MainWindow, Settings.Style);
  // A stored count above this machine's processors shows as their number.
  MaxCPUNr->setMaximum(ProcessorCount);
  // The maximum is renewed above because SetProcessorCount may have changed the count since
  // construction. With 16 stored and 8 processors the box shows 8; OK then stores 8, while Cancel
  // keeps 16.
  MaxCPUNr->setValue(std::clamp(Settings.WorkerCount, 1, ProcessorCount));
  CDecimSym->setCurrentIndex(std::clamp(Settings.DecimSym, 0, 1));
  // A stored seed of 0 shows as "0"; only an absent seed leaves the field empty.
  ERandomSeed->setText(Settings.Seed ? QString::number(*Settings.Seed) : QString());
}

void TSettingsWindow::ComboStyleChange(int index) {
  ApplyInterface(MainWindow, index);
  raise();
  activateWindow();
}

void TSettingsWindow::BOkClick() {
  Settings.DecimSym = CDecimSym->currentIndex();
  Settings.Style = ComboStyle->currentIndex();
  Settings.WorkerCount = MaxCPUNr->value();
  // Twenty digits can pass the largest seed: such a number stays automatic.
  bool isNumber = false;
  // Empty text fails the conversion too, which is how clearing the field removes a stored seed.
  const qulonglong seed = ERandomSeed->text().toULongLong(&isNumber);
  Settings.Seed = isNumber ? std::optional<std::uint64_t>(seed) : std::nullopt;
  if (ComboLanguage->currentIndex() != Settings.Language) {
    Settings.Language = ComboLanguage->currentIndex();
    ApplyLanguage(Settings.Language);
  }
  Settings.ShowWelcome = false;
  accept();
}

void TSettingsWindow::BCancelClick() { reject(); }

void TSettingsWindow::reject() {
  // Settings.Style still holds the value from before the previews, as this window writes it only
  // in BOkClick. With 0 stored and 2 previewed, the indexes differ and style 0 is applied again.
  if (ComboStyle->currentIndex() != Settings.Style) ApplyInterface(MainWindow, Settings.Style);
  Settings.ShowWelcome = false;
  QDialog::reject();
}

}  // namespace quillon
