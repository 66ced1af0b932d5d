/*
 * Splits a time point into local calendar fields and prints them at fixed width.
 */
#include "core/DateTimeText.h"

#include <cstdio>
#include <ctime>

namespace quillon {

std::string DateTimeText(TTimePoint t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  char buffer[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

}  // namespace quillon
