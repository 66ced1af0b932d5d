#pragma once
// The analysis log. Routines of the analysis report through a TLogSink, passing
// the message without time stamp: step titles at the first column ("[2] Model
// fitting"), detail lines indented by three blanks. A TStampedLog stamps each
// message "[hh:mm:ss] " and hands the line to whatever shows it.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quillon {

using TTimePoint = std::chrono::system_clock::time_point;
using TClock = std::function<TTimePoint()>;

class TLogSink {
 public:
  virtual ~TLogSink() = default;
  virtual void AddLogLine(const std::string& message) = 0;
};

// One stamped line: Text is "[hh:mm:ss] " + message in full; Status is the same
// stamp with the message cut to 100 characters plus "..." when longer.
struct TLogLine {
  std::string Text;
  std::string Status;
};

// The local time of t as "hh:mm:ss" on the 24-hour clock.
std::string LogTimeText(TTimePoint t, char timeSeparator = ':');
TLogLine FormatLogLine(const std::string& message, TTimePoint now, char timeSeparator = ':');

// Stamps messages with the clock and passes them on in the order they arrive;
// safe to call from several threads.
class TStampedLog : public TLogSink {
 public:
  using TWriter = std::function<void(const TLogLine&)>;
  explicit TStampedLog(TWriter writer, TClock clock = std::chrono::system_clock::now,
                       char timeSeparator = ':');
  void AddLogLine(const std::string& message) override;

 private:
  TWriter Writer;
  TClock Clock;
  char TimeSeparator;
  std::mutex Lock;
};

// Keeps the messages (unstamped) in memory: for tests and for callers that
// collect a step's report before showing it.
class TRecordingLog : public TLogSink {
 public:
  void AddLogLine(const std::string& message) override;
  std::vector<std::string> Messages() const;
  void Clear();

 private:
  mutable std::mutex Lock;
  std::vector<std::string> Lines;
};

// The text of the span from start to stop: "<1s " under one second, else
// "[Dd ][Hh ][Mm ]Ss " with zero days, hours and minutes left out.
std::string DurationText(TTimePoint start, TTimePoint stop);

}  // namespace quillon
