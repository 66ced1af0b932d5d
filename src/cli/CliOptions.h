#pragma once
// The command line's options: what the user asked for, before the table is
// read. Choices that depend on the table (data columns, annotation column,
// filter type, scale, analysis name) stay unset here when not given, and are
// made after the import the way the desktop wizard makes them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/AnalysisSettings.h"
#include "table/TableExport.h"

namespace quillon::cli {

struct TCliOptions {
  std::string InputFile;

  std::optional<TFilterType> Filter;                // unset: IS for one data column, else S
  std::optional<TScale> Scale;                      // unset: detected from the data
  std::optional<std::vector<std::string>> Columns;  // names or 1-based positions
  std::optional<std::string> Annotation;            // name or 1-based position; "none" for no column

  int InitialConditions = 10;
  int KMin = 2;
  int KMax = 8;
  int Precision = 5;  // the stop threshold is 10^-Precision
  int Iterations = 5000;
  bool ZeroComponent = false;

  TNoiseMethod Method = TNoiseMethod::KMeans;
  std::optional<int> ManualIndex;  // only with Method Manual; unset means entry 0
  TFiltrationMethod Filtration = TFiltrationMethod::RemoveLow;
  bool TTest = false;
  std::string Alpha = "0.05";  // with a point as decimal separator
  bool QValues = false;

  int Threads = 1;
  std::optional<std::uint64_t> Seed;
  std::optional<std::string> Name;
  std::optional<std::string> OutDir;
  TDecimalSymbol Decimal = TDecimalSymbol::Dot;

  bool Json = false;
};

struct TParsedArguments {
  enum class TAction { Run, Help, Version, Refuse };
  TAction Action = TAction::Refuse;
  TCliOptions Options;
  std::string Error;  // with Refuse: why, naming the option
};

// Reads argv[1..argc-1]. Both "--opt value" and "--opt=value" are accepted and
// "--" ends the options. --help and --version act as soon as they are met, so
// a refusal of an earlier argument still wins. defaultThreads is the worker
// count without --threads.
TParsedArguments ParseCliArguments(int argc, const char* const argv[], int defaultThreads);

// The text of --help: synopsis, one line per option, exit statuses.
std::string UsageText();

// Texts of option values as the user writes them (also the JSON's values).
const char* FilterOptionText(TFilterType type);              // "S", "V", "LV", "IS"
const char* ScaleOptionText(TScale scale);                   // "linear", "log"
const char* MethodOptionText(TNoiseMethod method);           // "kmeans", "top3", "first", "manual"
const char* FiltrationOptionText(TFiltrationMethod method);  // "low", "high", "mark"
const char* DecimalOptionText(TDecimalSymbol symbol);        // "dot", "comma"

// Limits of the numeric options.
inline constexpr int MinInitialConditions = 1, MaxInitialConditions = 1000;
inline constexpr int MinComponents = 1, MaxComponents = 10;
inline constexpr int MinPrecision = 2, MaxPrecision = 9;
inline constexpr int MinIterations = 100, MaxIterations = 10000;
inline constexpr int MinThreads = 1, MaxThreads = 1024;

}  // namespace quillon::cli
