#pragma once
// How the program names itself to the maker's web service and in mail.

namespace quillon::net {

inline constexpr const char* ProductName = "Quillon";
inline constexpr const char* RunningVersion = "2.2";
inline constexpr const char* ServiceAppId = "4";

// The service offers downloads by this tag, so it names the platform the
// program was built for: a download for another system could not run here.
#if defined(_WIN64)
inline constexpr const char* OsTag = "Win64";
#elif defined(_WIN32)
inline constexpr const char* OsTag = "Win32";
#elif defined(__APPLE__) && defined(__aarch64__)
inline constexpr const char* OsTag = "MacArm64";
#elif defined(__APPLE__)
inline constexpr const char* OsTag = "Mac64";
#elif defined(__linux__) && defined(__x86_64__)
inline constexpr const char* OsTag = "Linux64";
#elif defined(__linux__) && defined(__aarch64__)
inline constexpr const char* OsTag = "LinuxArm64";
#elif defined(__linux__) && defined(__i386__)
inline constexpr const char* OsTag = "Linux32";
#else
inline constexpr const char* OsTag = "Other";
#endif

}  // namespace quillon::net
