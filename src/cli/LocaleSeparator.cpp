/*
 * Reads the decimal separator out of a number formatted by snprintf, which follows LC_NUMERIC.
 */
#include "LocaleSeparator.h"

#include <cstdio>

namespace quillon::cli {

char LocaleDecimalSeparator() {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f", 1.1);
  return buffer[1];
}

}  // namespace quillon::cli
