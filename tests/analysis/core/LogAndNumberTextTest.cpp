/*
 * Checks the texts a user reads: stamped log lines, elapsed times and fixed-point numbers. The log
 * takes its sink and its clock as callbacks, so a test can hold the time still and collect the
 * lines in a vector. The duration and number functions work on their arguments alone.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "core/AnalysisLog.h"
#include "core/NumberText.h"

using namespace quillon;
using namespace std::chrono;

namespace {

// A local wall-clock time as a time point, whatever the machine's time zone.
TTimePoint LocalTime(int hour, int minute, int second) {
  // tm counts years from 1900 and months from 0, so this is 15 December 2026; -1 leaves the
  // daylight saving question to mktime.
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = 15;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace

TEST(AnalysisLog, StampsEveryLineAndShortensOnlyTheStatus) {
  std::vector<TLogLine> lines;
  const TTimePoint now = LocalTime(9, 5, 7) + milliseconds(900);
  TStampedLog log([&](const TLogLine& line) { lines.push_back(line); }, [&] { return now; });

  // A hundred characters is the longest message the status shows whole, the stamp not counted; one
  // more is cut back to a hundred plus three dots.
  const std::string hundred(100, 'x');
  log.AddLogLine("[1] Data import");
  log.AddLogLine(hundred);
  log.AddLogLine(hundred + "y");

  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Text, "[09:05:07] [1] Data import");
  EXPECT_EQ(lines[1].Status, "[09:05:07] " + hundred);
  EXPECT_EQ(lines[2].Text, "[09:05:07] " + hundred + "y");
  EXPECT_EQ(lines[2].Status, "[09:05:07] " + hundred + "...");
}

TEST(AnalysisLog, DurationText) {
  // Zero units are dropped, but seconds stay: 3605000 ms shows no 0m, while 120000 ms ends in 0s.
  const struct {
    long long millis;
    const char* text;
  } cases[] = {
      {0, "<1s "},        {400, "<1s "},        {999, "<1s "},       {1000, "1s "},
      {45000, "45s "},    {125000, "2m 5s "},   {3605000, "1h 5s "}, {90061000, "1d 1h 1m 1s "},
      {120000, "2m 0s "}, {86400000, "1d 0s "},
  };
  const TTimePoint start = LocalTime(12, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.millis);
    EXPECT_EQ(DurationText(start, start + milliseconds(c.millis)), c.text);
  }
}

TEST(NumberText, FixedFormats) {
  // Ties round away from zero (0.0625 to 0.063, not 0.062), and a negative value that rounds to
  // zero loses its sign.
  const struct {
    long double value;
    int decimals;
    char sep;
    const char* text;
  } cases[] = {
      {1.5L, 5, '.', "1.50000"},
      {0.0L, 3, '.', "0.000"},
      {-2.25L, 3, ',', "-2,250"},
      {0.0625L, 3, '.', "0.063"},
      {-0.0625L, 3, '.', "-0.063"},
      {0.9999L, 3, '.', "1.000"},
      {-0.0001L, 3, '.', "0.000"},
      {123456.7L, 0, '.', "123457"},
      {2.0L / 3.0L, 1, ',', "0,7"},
      {66.66666L, 1, '.', "66.7"},
      {1e-7L, 5, '.', "0.00000"},
      {12345678.9L, 3, '.', "12345678.900"},
      {static_cast<float>(0.1), 5, '.', "0.10000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.sep), c.text);
  }
  EXPECT_EQ(FormatList3({1.0f, -0.5f, 2.0f}, '.'), "1.000; -0.500; 2.000");
  EXPECT_EQ(FormatList3({}, '.'), "");
}
