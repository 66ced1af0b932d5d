#pragma once
// The version check: the request to the maker's web service and its reply.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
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

// Bounds of a reply the window will show. A real list names a handful of
// versions with a few lines of notes each; anything past these is not the
// update service talking (a portal's login page, a hostile server), and
// showing it would only tie up the window.
inline constexpr std::size_t MaxUpdateRecords = 1000;
inline constexpr std::size_t MaxVersionLabelBytes = 32;
inline constexpr std::size_t MaxFieldBytes = 16384;

struct TUpdateReply {
  TUpdatesData Updates;  // newest first; empty: the running version is the newest
  std::string Text;      // the reply with its records one per line (CR LF between them), trimmed
  std::string Error;     // why the reply is no list of versions; empty when it is one
};

// Reads a reply (UTF-8) in one pass. Records are separated by CR LF, CR, LF
// or "</br>"; white space at both ends of the whole and of each record is
// ignored; a blank record between two others gives an entry of empty fields.
// A record is "version|changes|file|files": changes are separated by ';',
// missing fields stay empty and fields past the fourth are ignored. A reply
// with more than MaxUpdateRecords records, a field longer than MaxFieldBytes
// or a version label that does not look like one is refused as a whole, as
// is one whose reading was abandoned (abandon may be null).
TUpdateReply ParseUpdateReply(std::string_view body, const std::atomic<bool>* abandon = nullptr);

// A short label of letters, digits, dots, blanks and "+-_" holding at least
// one digit, such as "2.3", "2.3.1" or "3.0 beta 2".
bool LooksLikeVersion(std::string_view label);

}  // namespace quillon::net
