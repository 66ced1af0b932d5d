#pragma once
#include <atomic>
#include <cstdio>

namespace quillon::cli {

// Exit statuses of quillon-cli.
inline constexpr int ExitOk = 0;            // the filtered table was written
inline constexpr int ExitWriteFailed = 1;   // a result file could not be written
inline constexpr int ExitUsage = 2;         // bad options or arguments
inline constexpr int ExitBadInput = 3;      // FILE unreadable, incomplete, unparsable or without data columns
inline constexpr int ExitFitFailed = 4;     // a model fit failed
inline constexpr int ExitNoNoiseLevel = 5;  // no noise level could be selected; the fitted tables are written
inline constexpr int ExitInterrupted = 130;  // stopped by Ctrl-C; no result files

// The whole command line: parses the arguments, runs the analysis and returns
// the exit status. Output goes to the given streams so tests can run it
// in-process. interrupt, when given, is watched during the analysis: once it
// reads true the analysis stops (main points it at the SIGINT flag).
int RunCli(int argc, const char* const argv[], std::FILE* out, std::FILE* err,
           const std::atomic<bool>* interrupt = nullptr);

}  // namespace quillon::cli
