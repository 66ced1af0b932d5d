// The table cell number parser on any text, with either decimal separator.
// Beyond not crashing: a number read is finite and reads back as the same
// float from its shortest text.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/NumberParse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char separator : {'.', ','}) {
    const auto value = ParseTableNumber(text, separator);
    if (!value) continue;
    if (!std::isfinite(*value)) std::abort();
    char shortest[64];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, *value);
    std::string again(shortest, written.ptr);
    for (char& c : again)
      if (c == '.') c = separator;
    const auto reread = ParseTableNumber(again, separator);
    if (!reread || *reread != *value || std::signbit(*reread) != std::signbit(*value)) std::abort();
  }
  return 0;
}
