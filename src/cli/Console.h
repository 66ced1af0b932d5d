#pragma once
// stderr of the command line: stamped log lines, and on a terminal a progress
// bar that is redrawn in place and wiped before each log line, so the log
// reads the same whether or not the bar was shown.
#include <cstdio>
#include <mutex>
#include <string>

namespace quillon::cli {

class TConsole {
 public:
  // The bar is drawn only when showProgress is true (stderr is a terminal).
  TConsole(std::FILE* err, bool showProgress) : Err(err), ShowProgress(showProgress) {}

  void WriteLine(const std::string& line);
  void Progress(float percent, const std::string& activity);
  void ClearProgress();

  // The bar's text for percent (clamped to 0..100), without carriage return.
  static std::string ProgressText(float percent, const std::string& activity);

 private:
  void ClearLocked();

  std::FILE* Err;
  bool ShowProgress;
  bool BarShown = false;
  std::string ShownText;
  std::mutex Lock;
};

}  // namespace quillon::cli
