/*
 * Scans the arguments from index 1 on, once for a request for information and once for the file to
 * load; both scans treat "--" as the end of the options.
 */
#include "DesktopCommandLine.h"

#include <string_view>

#include "ProgramVersion.h"

namespace quillon {

namespace {

const char* const UsageText =
    "Usage: quillon [FILE]\n"
    "The desktop program of Quillon: a wizard that estimates the noise level of a tab-delimited table\n"
    "with Gaussian mixture models, shows the fitted models and filters the table's rows.\n"
    "FILE, when given, is loaded at start as by \"Load\" on the \"Input data\" page.\n"
    "\n"
    "Options:\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "quillon-cli runs the same analysis without a window.\n";

}  // namespace

std::optional<std::string> DesktopInfoText(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // With "-- --help" the scan ends here, so --help counts as a file name.
    if (arg == "--") break;
    if (arg == "--help") return UsageText;
    if (arg == "--version") return std::string("quillon ") + QUILLON_VERSION + "\n";
  }
  return std::nullopt;
}

std::optional<std::string> DesktopStartFile(int argc, const char* const argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only the argument right after "--" is taken, even an empty one; a trailing "--" gives no
    // file.
    if (arg == "--") return i + 1 < argc ? std::optional<std::string>(argv[i + 1]) : std::nullopt;
    // Empty arguments and a lone "-" are passed over too.
    if (!arg.empty() && arg.front() != '-') return std::string(arg);
  }
  return std::nullopt;
}

}  // namespace quillon
