#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Appearance.h"
#include "DesktopCommandLine.h"
#include "ProgramVersion.h"
#include "WindowMain.h"
#include "settings/SettingsFile.h"

namespace {

// The folder of the running program, known before the toolkit starts.
std::string ProgramFolderOf(const char* argv0) {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) program = std::filesystem::absolute(argv0, ec);
  return program.parent_path().string();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (const auto text = quillon::DesktopInfoText(argc, argv)) {
    std::fputs(text->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // The stored look is read before any window exists, so the first window
  // already wears it; without a file (or a stored style) the first look.
  const std::string settingsFolder = quillon::SettingsFolder(ProgramFolderOf(argv[0]));
  const quillon::TInterfaceSettings stored =
      quillon::LoadInterfaceSettings(quillon::SettingsFilePath(settingsFolder));
  QApplication app(argc, argv);
  // No display name: the platform would append it to every window's title.
  QApplication::setApplicationName("Tessel");
  // The desktop entry's name lets a desktop give the window the entry's
  // icon; the logo serves where the window's own icon is shown.
  QApplication::setDesktopFileName(QUILLON_APP_ID);
  QApplication::setWindowIcon(QIcon(":/logos/QuillonLogo.svg"));
  quillon::ApplyStyle(stored.Style.value_or(0));
  quillon::TMainWindow window(nullptr, QString::fromStdString(settingsFolder));
  window.show();
  // "quillon FILE" loads FILE once the window is up (after a first run's welcome).
  // QApplication has taken its own options out of argv by now.
  if (const auto start = quillon::DesktopStartFile(argc, argv)) {
    const QString file = QString::fromLocal8Bit(start->c_str());
    QTimer::singleShot(0, &window, [&window, file] { window.LoadTable(file); });
  }
  return QApplication::exec();
}
