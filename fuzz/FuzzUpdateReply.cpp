// The update service's reply parser on any body; each entry it gives must be
// a line of the normalised reply, so there are never more entries than lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon::net;
  const std::string body(reinterpret_cast<const char*>(data), size);
  const std::string normal = NormalizedUpdateReply(body);
  const TUpdatesData updates = ParseUpdateReply(body);
  const auto lines = static_cast<std::size_t>(std::count(normal.begin(), normal.end(), '\n')) + 1;
  if (updates.size() > lines) std::abort();
  return 0;
}
