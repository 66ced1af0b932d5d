// The update service's reply parser on any body up to the transfer's 4 MiB
// cap: it either refuses the reply or gives entries within the bounds, each
// with a version label (or none, for a blank record), and never more entries
// than the normalised text has lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon::net;
  const std::string body(reinterpret_cast<const char*>(data), size);
  const TUpdateReply reply = ParseUpdateReply(body);
  if (!reply.Error.empty()) {
    if (!reply.Updates.empty()) std::abort();
    return 0;
  }
  const auto lines = static_cast<std::size_t>(std::count(reply.Text.begin(), reply.Text.end(), '\n')) + 1;
  if (reply.Updates.size() > lines || reply.Updates.size() > MaxUpdateRecords) std::abort();
  for (const TUpdateData& update : reply.Updates) {
    if (!update.app_ver.empty() && !LooksLikeVersion(update.app_ver)) std::abort();
    if (update.file_url.size() > MaxFieldBytes || update.updated_files.size() > MaxFieldBytes) std::abort();
  }
  return 0;
}
