#pragma once
// The command line's options turned into the library's settings, before the
// table is read. Choices that depend on the table (data columns, annotation
// column, filter type, scale, analysis name, output folder) stay unset here
// when not given, and are made after the import the way the desktop wizard
// makes them.
//
// Adding an option: a field here when no library setting holds it, and one
// row in the option table of CliOptions.cpp (name, value placeholder, help,
// and how its value sets the settings). Checks that involve several options
// go into CheckCombination there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/AnalysisSettings.h"
#include "core/FigureSize.h"
#include "core/SettingRanges.h"
#include "table/TableExport.h"

namespace quillon::cli {

enum class TFigureKind { Emf, Svg, Pdf, Png, None };
enum class TFigureStyle { Screen, Paper };

struct TCliSettings {
  std::string InputFile;

  // Table-dependent choices; unset means "as the import proposes".
  std::optional<TFilterType> Filter;                // unset: IS for one data column, else S
  std::optional<TScale> Scale;                      // unset: detected from the data
  std::optional<std::vector<std::string>> Columns;  // names or 1-based positions
  std::optional<std::string> Annotation;            // name or 1-based position; "none" for no column
  std::optional<std::string> Name;
  std::optional<std::string> OutDir;

  // The library's settings. Fit.FilterType, Scale, AnalysisName and
  // OutputFolder are filled after the import; the seed is in Fit and Filtration.
  TFitSettings Fit;
  TNoiseChoice Noise;  // Noise.ManualIndex -1: the run's default entry
  TFiltrationSettings Filtration;
  TDecimalSymbol Decimal = TDecimalSymbol::Dot;
  THeaderMode Header = THeaderMode::Automatic;
  TMissingValues Missing = TMissingValues::Fail;
  int Threads = 1;

  // Seeds of the stability check (0: none) and whether its table is written.
  int Stability = 0;
  bool StabilityTable = false;

  bool Json = false;
  // A result the library warns of (a level that keeps no row or every row)
  // fails the run with ExitFlagged once the results are written.
  bool Strict = false;
  // One figure of the chart per sample; unset: EMF when this build draws
  // figures, else none.
  std::optional<TFigureKind> Figures;
  TFigureStyle FigureStyle = TFigureStyle::Screen;
  TFigureSize FigureSize;
  int Dpi = FigureDpiRange.Default;
  // How the figures look; unset: the look's own choice.
  std::optional<int> LabelDecimals;
  std::optional<bool> Legend;
  std::optional<std::string> FigureTitle;  // empty: no title
  double FontSize = FigureFontRange.Default;
  double LineWidth = FigureLineRange.Default;
  bool MarkAll = false;          // every intersection marked, the chosen level apart
  bool StabilityBand = true;     // with --stability: the band of levels behind the marker
  bool FiguresOverview = false;  // one more figure with every sample's panel

  bool operator==(const TCliSettings&) const = default;
};

// The settings of a command line without options, with defaultThreads workers.
TCliSettings DefaultCliSettings(int defaultThreads);

struct TParsedArguments {
  enum class TAction { Run, Help, Version, Refuse };
  TAction Action = TAction::Refuse;
  TCliSettings Settings;
  std::string Error;  // with Refuse: why, naming the option
};

// Reads argv[1..argc-1] into settings; touches nothing else. Both
// "--opt value" and "--opt=value" are accepted and "--" ends the options.
// --help and --version act as soon as they are met, so a refusal of an
// earlier argument still wins. defaultThreads is the worker count without
// --threads.
TParsedArguments ParseCliArguments(int argc, const char* const argv[], int defaultThreads);

// The text of --help: synopsis, one line per option, exit statuses.
std::string UsageText();
// Every option's name without its "--", in the order --help lists them.
std::vector<std::string> OptionNames();

// Texts of option values as the user writes them (also the JSON's values).
const char* FilterOptionText(TFilterType type);              // "S", "V", "LV", "IS", "C"
const char* ScaleOptionText(TScale scale);                   // "linear", "log"
const char* MethodOptionText(TNoiseMethod method);           // "kmeans", "top3", "first", "manual"
const char* FiltrationOptionText(TFiltrationMethod method);  // "low", "high", "mark"
const char* DecimalOptionText(TDecimalSymbol symbol);        // "dot", "comma"
const char* FigureOptionText(TFigureKind kind);              // "emf", "svg", "pdf", "png", "none"
// The file format of a kind of figure; EMF for none.
TFigureFormat FigureFormatOf(TFigureKind kind);
const char* FigureStyleOptionText(TFigureStyle style);  // "screen", "paper"
const char* HeaderOptionText(THeaderMode mode);         // "auto", "yes", "no"
const char* MissingOptionText(TMissingValues missing);  // "fail", "skip"

// The analysis name the command line takes from FILE: its name without the
// folder and without the extension .tsv, .txt or .csv (and a .gz after it),
// so that exp.rep1.tsv and exp.rep2.tsv name results of their own.
std::string AnalysisNameOfFile(const std::string& file);

// text with its control characters written as escapes (\n, \t, \x07), so
// that a message shows them on one line.
std::string VisibleText(std::string_view text);

}  // namespace quillon::cli
