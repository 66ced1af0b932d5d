#include "DesktopSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QSpinBox>

#include "Appearance.h"
#include "WindowAbout.h"
#include "WindowWelcome.h"

namespace quillon {

namespace {

template <typename T>
T* Control(const QWidget* window, const char* name) {
  return window ? window->findChild<T*>(name) : nullptr;
}

struct TRadioGroup {
  const char* Names[4];
  int Codes[4];
};
const TRadioGroup NoiseGroup{{"RFindNoiseKMeans", "RFindNoiseTop3", "RFindNoiseManual", "RFindNoiseFirst"},
                             {NoiseCodeKMeans, NoiseCodeTop3, NoiseCodeManual, NoiseCodeFirst}};
const TRadioGroup FilterTestGroup{{"RFilterSimple", "RFilterTtest", nullptr, nullptr},
                                  {FilterTestClassic, FilterTestTTest, 0, 0}};

void ReadCombo(const QWidget* w, const char* name, int& value) {
  if (auto* c = Control<QComboBox>(w, name)) value = c->currentIndex();
}
void ReadSpin(const QWidget* w, const char* name, int& value) {
  if (auto* s = Control<QSpinBox>(w, name)) value = s->value();
}
void ReadCheck(const QWidget* w, const char* name, bool& value) {
  if (auto* b = Control<QAbstractButton>(w, name)) value = b->isChecked();
}
void ReadRadio(const QWidget* w, const TRadioGroup& group, int& code) {
  bool any = false;
  int checked = NoCodeChecked;
  for (int i = 0; i < 4 && group.Names[i]; ++i)
    if (auto* b = Control<QAbstractButton>(w, group.Names[i])) {
      any = true;
      if (b->isChecked()) checked = group.Codes[i];
    }
  if (any) code = checked;
}

void WriteCombo(QWidget* w, const char* name, int value) {
  if (auto* c = Control<QComboBox>(w, name); c && value >= 0 && value < c->count()) c->setCurrentIndex(value);
}
void WriteSpin(QWidget* w, const char* name, int value) {
  if (auto* s = Control<QSpinBox>(w, name)) s->setValue(value);
}
void WriteCheck(QWidget* w, const char* name, bool value) {
  if (auto* b = Control<QAbstractButton>(w, name)) b->setChecked(value);
}
// The button of the code is checked, every other one cleared; a code of no
// button clears them all.
void WriteRadio(QWidget* w, const TRadioGroup& group, int code) {
  for (int i = 0; i < 4 && group.Names[i]; ++i)
    if (auto* b = Control<QAbstractButton>(w, group.Names[i])) {
      const bool exclusive = b->autoExclusive();
      b->setAutoExclusive(false);
      b->setChecked(group.Codes[i] == code);
      b->setAutoExclusive(exclusive);
    }
}

class TFunctionLog : public TLogSink {
 public:
  explicit TFunctionLog(const TLinkLog& log) : Log(log) {}
  void AddLogLine(const std::string& message) override {
    if (Log) Log(QString::fromStdString(message));
  }

 private:
  const TLinkLog& Log;
};

}  // namespace

QString DesktopSettingsFolder(const QString& programFolder) {
  return QString::fromStdString(SettingsFolder(TrimPathSeparator(programFolder.toStdString())));
}

TStoredSettings ReadStoredControls(const QWidget* w, const TStoredSettings& fallback) {
  TStoredSettings s = fallback;
  ReadCombo(w, "ComboFilterType", s.FilterType);
  ReadSpin(w, "SInnitialCond", s.InitialConditions);
  ReadSpin(w, "SKcomp_min", s.KMin);
  ReadSpin(w, "SKcomp_max", s.KMax);
  ReadCombo(w, "CEMprecision", s.PrecisionItem);
  ReadSpin(w, "SIterations", s.Iterations);
  ReadCheck(w, "CZeroComp", s.ZeroComp);
  ReadCheck(w, "SaveCheckBox", s.AutoSave);
  ReadRadio(w, NoiseGroup, s.NoiseMethodCode);
  ReadRadio(w, FilterTestGroup, s.FilterTestCode);
  ReadCombo(w, "SigLevel", s.SigLevelItem);
  ReadCheck(w, "CMultiTest", s.MultiTest);
  ReadCheck(w, "CInterMarkAll", s.InterMarkAll);
  ReadCombo(w, "ComboFigureStyle", s.FigureStyle);
  return s;
}

void WriteStoredControls(QWidget* w, const TStoredSettings& s) {
  WriteCombo(w, "ComboFilterType", s.FilterType);
  WriteSpin(w, "SInnitialCond", s.InitialConditions);
  WriteSpin(w, "SKcomp_min", s.KMin);
  WriteSpin(w, "SKcomp_max", s.KMax);
  WriteCombo(w, "CEMprecision", s.PrecisionItem);
  WriteSpin(w, "SIterations", s.Iterations);
  WriteCheck(w, "CZeroComp", s.ZeroComp);
  WriteCheck(w, "SaveCheckBox", s.AutoSave);
  WriteRadio(w, NoiseGroup, s.NoiseMethodCode);
  WriteRadio(w, FilterTestGroup, s.FilterTestCode);
  WriteCombo(w, "SigLevel", s.SigLevelItem);
  WriteCheck(w, "CMultiTest", s.MultiTest);
  WriteCheck(w, "CInterMarkAll", s.InterMarkAll);
  WriteCombo(w, "ComboFigureStyle", s.FigureStyle);
}

TDesktopSettings::TDesktopSettings(QWidget* mainWindow, const QString& folder, int processorCount,
                                   TLinkLog log)
    : QObject(mainWindow),
      MainWindow(mainWindow),
      Folder(folder),
      ProcessorCount(processorCount),
      Log(std::move(log)) {
  Program.WorkerCount = processorCount;
  Loaded = ReadStoredControls(MainWindow, DefaultStoredSettings(processorCount));
  if (!Folder.isEmpty()) Links = LoadLinkConfig(Folder);
}

QString TDesktopSettings::FilePath() const {
  return Folder.isEmpty() ? QString() : QString::fromStdString(SettingsFilePath(Folder.toStdString()));
}

void TDesktopSettings::Load() {
  if (Folder.isEmpty()) return;
  Program.ShowWelcome = true;
  TStoredSettings current = ReadStoredControls(MainWindow, Loaded);
  current.Style = Program.Style;
  current.Language = Program.Language;
  current.WorkerCount = Program.WorkerCount;
  current.DecimSym = Program.DecimSym;
  current.Seed = Program.Seed;
  const TSettingsLoad load = LoadSettings(FilePath().toStdString(), current);
  if (!load.FileExists) return;
  KeepAside = load.Malformed;
  Program.ShowWelcome = false;
  FromFile = true;
  Loaded = load.Values;
  Program.Style = Loaded.Style;
  Program.Language = Loaded.Language;
  Program.WorkerCount = Loaded.WorkerCount;
  Program.DecimSym = Loaded.DecimSym;
  Program.Seed = Loaded.Seed;
  Program.RecentTables.clear();
  for (const std::string& path : Loaded.RecentTables) Program.RecentTables << QString::fromStdString(path);
  WriteStoredControls(MainWindow, Loaded);
}

void TDesktopSettings::Save() {
  if (Folder.isEmpty()) return;
  TStoredSettings values = ReadStoredControls(MainWindow, Loaded);
  values.Style = Program.Style;
  values.Language = Program.Language;
  values.WorkerCount = Program.WorkerCount;
  values.DecimSym = Program.DecimSym;
  values.Seed = Program.Seed;
  values.RecentTables.clear();
  for (const QString& path : Program.RecentTables) values.RecentTables.push_back(path.toStdString());
  TFunctionLog log(Log);
  // A file that could not be read whole is kept once, beside the new one.
  if (KeepAside) KeepMalformedSettings(FilePath().toStdString(), log);
  KeepAside = false;
  SaveSettings(FilePath().toStdString(), values, log);
}

void TDesktopSettings::FirstShow() {
  if (FromFile) WriteStoredControls(MainWindow, Loaded);
  if (Program.ShowWelcome) {
    WelcomeWindow()->exec();
    Program.ShowWelcome = false;
  }
  ApplyIconSet(MainWindow, Program.Style);
  if (Program.Language > 0) ApplyLanguage(Program.Language);
}

TWelcomeWindow* TDesktopSettings::WelcomeWindow() {
  if (!Welcome) {
    Welcome = new TWelcomeWindow(Links, MainWindow);
    Welcome->SetLinkLog(Log);
  }
  return Welcome;
}

TSettingsWindow* TDesktopSettings::SettingsWindow() {
  if (!Settings) {
    Settings = new TSettingsWindow(Program, MainWindow);
    Settings->SetProcessorCount(ProcessorCount);
    connect(Settings, &QDialog::accepted, this, &TDesktopSettings::ProgramSettingsChanged);
  }
  return Settings;
}

TAboutWindow* TDesktopSettings::AboutWindow() {
  if (!About) {
    About = new TAboutWindow(Links, MainWindow);
    About->SetLinkLog(Log);
  }
  return About;
}

void TDesktopSettings::OpenSettingsWindow() { SettingsWindow()->exec(); }
void TDesktopSettings::OpenAboutWindow() { AboutWindow()->exec(); }

}  // namespace quillon
