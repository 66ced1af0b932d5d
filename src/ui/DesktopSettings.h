#pragma once
// The desktop program's side of the settings file: the program-wide settings,
// the stored controls of the configuration and mixture-model pages, the
// first-run welcome, and the settings and about windows opened from the main
// menu.
#include <QObject>
#include <QString>

#include "Links.h"
#include "WindowSettings.h"
#include "core/AnalysisLog.h"
#include "settings/SettingsFile.h"

namespace quillon {

class TAboutWindow;
class TCompFrame;
class TSettingsFrame;
class TWelcomeWindow;

// The folder of the settings file (and of the service configuration) for a
// program in programFolder.
QString DesktopSettingsFolder(const QString& programFolder);

// The pages whose controls the settings file keeps.
struct TStoredPages {
  TSettingsFrame& Configuration;
  TCompFrame& Mixture;
};

class TDesktopSettings : public QObject {
  Q_OBJECT

 public:
  // folder empty: no settings file is read or written (windows built by tests).
  TDesktopSettings(QWidget* mainWindow, TStoredPages pages, const QString& folder, int processorCount,
                   TLinkLog log);

  TProgramSettings Program;

  // Reads the file over the built-in values and sets the controls; a missing
  // file leaves the welcome to be shown.
  void Load();
  // Writes the settings and the controls to the file and logs the outcome.
  void Save();
  // First display: the stored controls once more, the welcome window once on
  // a first run, then the icon set and the language.
  void FirstShow();
  void OpenSettingsWindow();
  void OpenAboutWindow();

  QString FilePath() const;
  TWelcomeWindow* WelcomeWindow();
  TSettingsWindow* SettingsWindow();
  TAboutWindow* AboutWindow();

 signals:
  // "OK" in the settings window stored new values.
  void ProgramSettingsChanged();

 private:
  // The settings and every stored control as they are now.
  TStoredSettings Current() const;
  void SetControls(const TStoredSettings& values);

  QWidget* MainWindow;
  TStoredPages Pages;
  QString Folder;
  int ProcessorCount;
  TLinkLog Log;
  TStoredSettings Loaded;
  bool FromFile = false;
  bool KeepAside = false;  // the file read was malformed: keep it before writing
  TLinkConfig Links;
  // Made on first use; the main window owns them.
  TSettingsWindow* Settings = nullptr;
  TWelcomeWindow* Welcome = nullptr;
  TAboutWindow* About = nullptr;
};

}  // namespace quillon
