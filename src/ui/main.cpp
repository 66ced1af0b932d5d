#include <QApplication>
#include <filesystem>
#include <string>
#include <system_error>

#include "Appearance.h"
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
  // The stored look is read before any window exists, so the first window
  // already wears it; without a file (or a stored style) the first look.
  const std::string settingsFolder = quillon::SettingsFolder(ProgramFolderOf(argv[0]));
  const quillon::TInterfaceSettings stored =
      quillon::LoadInterfaceSettings(quillon::SettingsFilePath(settingsFolder));
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessel");
  QApplication::setApplicationDisplayName("Tessel");
  quillon::ApplyStyle(stored.Style.value_or(0));
  quillon::TMainWindow window(nullptr, QString::fromStdString(settingsFolder));
  window.show();
  return QApplication::exec();
}
