// The typed level reader on any text: it reads a finite number or refuses the
// text with std::invalid_argument, nothing else.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/NumberParse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char separator : {'.', ','}) {
    try {
      if (!std::isfinite(quillon::ParseLevelText(text, separator))) std::abort();
    } catch (const std::invalid_argument&) {
    }
  }
  return 0;
}
