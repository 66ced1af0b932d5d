/*
 * Log lines and the progress bar share one stream under one mutex, and BarShown tells the next
 * writer whether a bar must be wiped first.
 */
#include "Console.h"

#include <cmath>

namespace quillon::cli {

void TConsole::WriteLine(const std::string& line) {
  std::lock_guard<std::mutex> guard(Lock);
  ClearLocked();
  std::fputs(line.c_str(), Err);
  std::fputc('\n', Err);
  std::fflush(Err);
}

void TConsole::Progress(float percent, const std::string& activity) {
  if (!ShowProgress) return;
  std::lock_guard<std::mutex> guard(Lock);
  // Updates come every 30 ms; the terminal is written only when the bar changes.
  std::string text = ProgressText(percent, activity);
  // After a log line has wiped the bar, BarShown is false, so even an unchanged text is drawn
  // again.
  if (BarShown && text == ShownText) return;
  // Carriage return and erase-to-end-of-line redraw the bar on its own line.
  std::fputs(("\r\033[K" + text).c_str(), Err);
  std::fflush(Err);
  BarShown = true;
  ShownText = std::move(text);
}

void TConsole::ClearProgress() {
  std::lock_guard<std::mutex> guard(Lock);
  ClearLocked();
}

// The caller must hold Lock; std::mutex is not recursive, so locking here again would deadlock.
void TConsole::ClearLocked() {
  if (!BarShown) return;
  std::fputs("\r\033[K", Err);
  std::fflush(Err);
  BarShown = false;
}

std::string TConsole::ProgressText(float percent, const std::string& activity) {
  constexpr int width = 30;
  const float clamped = std::isnan(percent) ? 0.0f : std::fmin(std::fmax(percent, 0.0f), 100.0f);
  // Truncated, while the number is rounded: 99.6 gives 29 of 30 cells beside "100%".
  const int filled = static_cast<int>(clamped / 100.0f * width);
  std::string text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(width - filled), '.') + "] ";
  const std::string number = std::to_string(static_cast<int>(std::lround(clamped)));
  // Clamping keeps the number to three digits at most, so the unsigned subtraction cannot wrap.
  text += std::string(3 - number.size(), ' ') + number + "%";
  if (!activity.empty()) text += "  " + activity;
  return text;
}

}  // namespace quillon::cli
