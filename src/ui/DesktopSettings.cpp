/*
 * Keeps the program-wide settings and the stored page controls in step with one settings file.
 * Load lays the file's values over the current ones and pushes them into the pages; Save collects
 * both again through Current and writes them. FirstShow belongs after Load, since it relies on the
 * values and flags Load left behind. An empty folder turns Load and Save into no-ops. The welcome,
 * settings and about windows are built on first request and then reused.
 */
#include "DesktopSettings.h"

#include <QDir>

#include "Appearance.h"
#include "FrameComp.h"
#include "FrameSettings.h"
#include "WindowAbout.h"
#include "WindowWelcome.h"

namespace quillon {

namespace {

// Adapts the link log function to the line log the settings routines write to. It holds a
// reference, so the function must outlive it; Save makes one on the stack for a single call. With
// an empty function the lines are dropped.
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

TDesktopSettings::TDesktopSettings(QWidget* mainWindow, TStoredPages pages, const QString& folder,
                                   int processorCount, TLinkLog log)
    : QObject(mainWindow),
      MainWindow(mainWindow),
      Pages(pages),
      Folder(folder),
      ProcessorCount(processorCount),
      Log(std::move(log)) {
  // One worker per processor, until Load finds a stored count.
  Program.WorkerCount = processorCount;
  if (!Folder.isEmpty()) Links = LoadLinkConfig(Folder);
}

QString TDesktopSettings::FilePath() const {
  return Folder.isEmpty() ? QString() : QString::fromStdString(SettingsFilePath(Folder.toStdString()));
}

void TDesktopSettings::Load() {
  if (Folder.isEmpty()) return;
  Program.ShowWelcome = true;
  // Current also reads the page controls, so their state as built is part of the starting values.
  const TSettingsLoad load = LoadSettings(FilePath().toStdString(), Current());
  if (!load.FileExists) return;
  KeepAside = load.Malformed;
  Program.ShowWelcome = false;
  FromFile = true;
  // Kept whole because FirstShow writes the same control values a second time.
  Loaded = load.Values;
  Program.Style = Loaded.Style;
  Program.Language = Loaded.Language;
  Program.WorkerCount = Loaded.WorkerCount;
  Program.DecimSym = Loaded.DecimSym;
  Program.Seed = Loaded.Seed;
  Program.RecentTables.clear();
  for (const std::string& path : Loaded.RecentTables) Program.RecentTables << QString::fromStdString(path);
  SetControls(Loaded);
}

void TDesktopSettings::Save() {
  if (Folder.isEmpty()) return;
  TFunctionLog log(Log);
  // A file that could not be read whole is kept once, beside the new one.
  if (KeepAside) KeepMalformedSettings(FilePath().toStdString(), log);
  KeepAside = false;
  SaveSettings(FilePath().toStdString(), Current(), log);
}

TStoredSettings TDesktopSettings::Current() const {
  TStoredSettings values;
  values.Style = Program.Style;
  values.Language = Program.Language;
  values.WorkerCount = Program.WorkerCount;
  values.DecimSym = Program.DecimSym;
  values.Seed = Program.Seed;
  for (const QString& path : Program.RecentTables) values.RecentTables.push_back(path.toStdString());
  Pages.Configuration.ReadStored(values);
  Pages.Mixture.ReadStored(values);
  return values;
}

void TDesktopSettings::SetControls(const TStoredSettings& values) {
  Pages.Configuration.WriteStored(values);
  Pages.Mixture.WriteStored(values);
}

void TDesktopSettings::FirstShow() {
  if (FromFile) SetControls(Loaded);
  if (Program.ShowWelcome) {
    // exec returns when the window is closed; the flag is cleared after it, so another FirstShow
    // would skip the welcome.
    WelcomeWindow()->exec();
    Program.ShowWelcome = false;
  }
  ApplyIconSet(MainWindow, Program.Style);
  // Language 0 leaves the texts as they were built.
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
    // Connected where the window is made, so reopening it does not add a second connection and one
    // "OK" gives one signal.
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
