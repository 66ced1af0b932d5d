#pragma once
// What the desktop program answers on its command line before any window or
// display exists: --help and --version, so that they work over a plain
// terminal (the man page is made from them).
#include <optional>
#include <string>

namespace quillon {

// The text to print for --help or --version among the arguments (the first
// of the two wins), or nothing when the program is to start. Arguments after
// "--" are file names.
std::optional<std::string> DesktopInfoText(int argc, const char* const argv[]);

// The table to load at start: the first argument that is no option, or the
// one after "--" (a file whose name starts with "-"). Options the toolkit
// did not take are passed over rather than read as a file.
std::optional<std::string> DesktopStartFile(int argc, const char* const argv[]);

}  // namespace quillon
