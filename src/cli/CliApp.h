#pragma once
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "noise/LevelStability.h"
#include "run/Analysis.h"

namespace quillon::cli {

// Exit statuses of quillon-cli.
inline constexpr int ExitOk = 0;            // the filtered table was written
inline constexpr int ExitWriteFailed = 1;   // a result file, the summary or the log could not be written
inline constexpr int ExitUsage = 2;         // bad options or arguments
inline constexpr int ExitBadInput = 3;      // FILE unreadable, incomplete, unparsable or without data columns
inline constexpr int ExitFitFailed = 4;     // a model fit failed
inline constexpr int ExitNoNoiseLevel = 5;  // no noise level could be selected; the fitted tables are written
inline constexpr int ExitFlagged =
    6;  // with --strict: the level keeps no row or every row; the results are written
inline constexpr int ExitInterrupted = 130;  // stopped by Ctrl-C (SIGINT); no result files
// Stopped as by Ctrl-C, by the signals a batch system or a closed terminal
// sends: 128 plus the signal's number, as the shell reports a program that
// the signal ended.
inline constexpr int ExitHangUp = 129;      // SIGHUP
inline constexpr int ExitTerminated = 143;  // SIGTERM

// Draws one chart figure per fitted sample of analysis, with the component
// colours of the noise level selection, and saves them under the names of
// automatic saving. The command line itself links no drawing code: the
// program hands a writer in where one is built.
struct TFigureFiles {
  std::vector<std::string> Files;
  std::string Error;  // empty when every figure was written
};
struct TFigureRequest {
  TFigureKind Kind = TFigureKind::Emf;
  std::vector<std::uint32_t> Colours;  // of the component curves
  std::vector<bool> NoiseComponents;   // dashed in the paper look
  TFigureStyle Style = TFigureStyle::Screen;
  TFigureSize Size;
  int Dpi = FigureDpiRange.Default;
  std::optional<int> LabelDecimals;
  std::optional<bool> Legend;
  std::optional<std::string> Title;  // empty: none
  double FontSize = FigureFontRange.Default;
  double LineWidth = FigureLineRange.Default;
  bool MarkAll = false;
  // The method that chose the level and, when a stability check ran and
  // its band is wanted, the check's report (the band of that method's
  // levels is drawn behind the marker).
  TNoiseMethod Method = TNoiseMethod::KMeans;
  const TStabilityReport* Stability = nullptr;
  char DecimalSeparator = '.';
  bool Overview = false;  // also every sample's panel in one figure
};
// The figures join results, the run's other files waiting for their names.
using TFigureWriter = std::function<TFigureFiles(const TAnalysis& analysis, const TFigureRequest& request,
                                                 TCommitSet& results)>;

// The whole command line: parses the arguments, runs the analysis and returns
// the exit status. Output goes to the given streams so tests can run it
// in-process. interrupt, when given, is watched during the analysis: once it
// reads true the analysis stops and ExitInterrupted is returned (main points
// it at the flag its SIGINT, SIGTERM and SIGHUP handler sets).
// figures, when given, draws the figures; without one, --figures other than
// none is refused. in is the standard input, which FILE "-" reads.
int RunCli(int argc, const char* const argv[], std::FILE* out, std::FILE* err,
           const std::atomic<bool>* interrupt = nullptr, const TFigureWriter* figures = nullptr,
           std::FILE* in = stdin);

}  // namespace quillon::cli
