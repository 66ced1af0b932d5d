#pragma once
// How the program names itself to the maker's web service and in mail.

#include "ProgramVersion.h"

namespace quillon::net {

inline constexpr const char* ProductName = "Quillon";
inline constexpr const char* RunningVersion = QUILLON_SHORT_VERSION;
inline constexpr const char* ServiceAppId = "4";
// The service offers downloads by this tag.
inline constexpr const char* OsTag = QUILLON_PLATFORM;

}  // namespace quillon::net
