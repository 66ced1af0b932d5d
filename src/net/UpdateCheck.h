#pragma once
// The version check: the request to the maker's web service and its reply.
#include <string>
#include <vector>

namespace quillon::net {

// One newer version, as the service lists it.
struct TUpdateData {
  std::string app_ver;
  std::string changelog;  // "- " before each entry of the change list, one per line
  std::string file_url;
  std::string updated_files;
};
using TUpdatesData = std::vector<TUpdateData>;

// The service address followed by the version check query.
std::string UpdateRequestUrl(const std::string& serviceUrl);

// The reply with its records one per line (CR LF between them), "</br>" read
// as a line break, trimmed at both ends. Empty when no newer version exists.
std::string NormalizedUpdateReply(const std::string& body);

// One entry per line of the normalised reply, newest first. A blank line gives
// an entry of empty fields, a record with fewer than four fields leaves the
// missing ones empty, and fields past the fourth are ignored.
TUpdatesData ParseUpdateReply(const std::string& body);

}  // namespace quillon::net
