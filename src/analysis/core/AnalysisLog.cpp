/*
 * Turns messages into stamped lines or keeps them bare, and words time spans. A stamped message
 * passes from AddLogLine through FormatLogLine and LogTimeText to the writer, while each sink's
 * own mutex makes its callers take turns.
 */
#include "core/AnalysisLog.h"

#include <cstdio>
#include <ctime>

namespace quillon {

namespace {
constexpr std::size_t StatusLimit = 100;
}

std::string LogTimeText(TTimePoint t, char timeSeparator) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  // Fills a caller-owned struct; localtime would share one static result between threads.
  localtime_r(&seconds, &local);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%02d", local.tm_hour, timeSeparator, local.tm_min,
                timeSeparator, local.tm_sec);
  return buffer;
}

TLogLine FormatLogLine(const std::string& message, TTimePoint now, char timeSeparator) {
  const std::string stamp = "[" + LogTimeText(now, timeSeparator) + "] ";
  TLogLine line;
  line.Text = stamp + message;
  // The stamp does not count towards the limit: 130 bytes become stamp, 100 bytes and "...".
  line.Status = message.size() > StatusLimit ? stamp + message.substr(0, StatusLimit) + "..." : line.Text;
  return line;
}

TStampedLog::TStampedLog(TWriter writer, TClock clock, char timeSeparator)
    : Writer(std::move(writer)), Clock(std::move(clock)), TimeSeparator(timeSeparator) {}

void TStampedLog::AddLogLine(const std::string& message) {
  // Held over clock and writer so stamps follow output order; a writer must not log to this sink
  // again.
  std::lock_guard<std::mutex> guard(Lock);
  Writer(FormatLogLine(message, Clock(), TimeSeparator));
}

void TRecordingLog::AddLogLine(const std::string& message) {
  std::lock_guard<std::mutex> guard(Lock);
  Lines.push_back(message);
}

std::vector<std::string> TRecordingLog::Messages() const {
  // The copy is made under the lock, so callers can read it while others add.
  std::lock_guard<std::mutex> guard(Lock);
  return Lines;
}

void TRecordingLog::Clear() {
  std::lock_guard<std::mutex> guard(Lock);
  Lines.clear();
}

std::string DurationText(TTimePoint start, TTimePoint stop) {
  // Rounded to milliseconds, then cut to seconds: 1999 ms gives "1s ".
  const auto millis = std::chrono::round<std::chrono::milliseconds>(stop - start).count();
  const long long s = millis / 1000;
  if (s == 0) return "<1s ";
  // 90061 s gives "1d 1h 1m 1s ".
  const long long days = s / 86400, hours = (s % 86400) / 3600, minutes = (s % 3600) / 60;
  std::string text;
  if (days != 0) text += std::to_string(days) + "d ";
  if (hours != 0) text += std::to_string(hours) + "h ";
  if (minutes != 0) text += std::to_string(minutes) + "m ";
  text += std::to_string(s % 60) + "s ";
  return text;
}

}  // namespace quillon
