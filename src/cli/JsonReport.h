#pragma once
// The --json summary of one analysis: a plain record filled by the command
// line, and its JSON text.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "noise/LevelStability.h"
#include "run/RunSummary.h"

namespace quillon::cli {

// Keys keep the order in which they are written. Floating-point numbers are
// stored as single floats: the analysis computes in single precision, and the
// serialiser then writes the shortest text that reads back as the same float
// (0.1f as 0.1, not 0.10000000149011612).
using TJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                   std::uint64_t, float>;

// The effective value of every option of the run.
struct TSettingsReport {
  std::string Filter;  // "S", "V", "LV", "IS", "C"
  std::string Scale;   // "linear", "log"
  std::vector<std::string> Columns;
  std::optional<std::string> Annotation;  // the annotation column's name
  int InitialConditions = 0;
  int KMin = 0;
  int KMax = 0;
  int Precision = 0;
  int Iterations = 0;
  bool ZeroComponent = false;
  double PriorCount = 0;  // of the counts summary C
  int MinSupport = 0;
  int MinSamples = 1;
  std::string Method;
  std::optional<int> ManualIndex;
  std::string Filtration;
  bool TTest = false;
  float Alpha = 0.05f;
  bool QValues = false;
  int Threads = 0;
  std::optional<std::uint64_t> Seed;
  std::string Name;
  std::string Out;  // the folder of the result files
  std::string Decimal;
  std::string Header;   // "auto", "yes", "no"
  std::string Missing;  // "fail", "skip"
};

// The library's summary of the run, as the JSON shows it.
using TSampleReport = TSampleSummary;
using TRowsReport = TRowCounts;

struct TAnalysisReport {
  std::string Input;
  std::string AnalysisName;
  TSettingsReport Settings;
  std::vector<TSampleReport> Samples;
  std::optional<double> NoiseLevel;
  std::vector<TMethodLevel> Levels;
  TRowsReport Rows;
  std::vector<std::string> Warnings;
  std::optional<TStabilityReport> Stability;  // with --stability
  std::vector<std::string> Files;
  double Seconds = 0;
};

TJson ReportJson(const TAnalysisReport& report);

// The object as indented text with a final line feed. Bytes that are not
// UTF-8 (table texts in an 8-bit code page) are replaced, never refused.
std::string ReportJsonText(const TAnalysisReport& report);

}  // namespace quillon::cli
