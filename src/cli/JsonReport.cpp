#include "JsonReport.h"

#include <charconv>
#include <cmath>

#include "CliOptions.h"
#include "ProgramVersion.h"

namespace quillon::cli {

namespace {

template <typename T>
TJson OrNull(const std::optional<T>& value) {
  return value ? TJson(*value) : TJson(nullptr);
}

TJson FloatList(const std::vector<float>& values) {
  TJson list = TJson::array();
  for (float v : values) list.push_back(v);
  return list;
}

TJson SettingsJson(const TSettingsReport& s) {
  return TJson{{"filter", s.Filter},
               {"scale", s.Scale},
               {"columns", s.Columns},
               {"annotation", OrNull(s.Annotation)},
               {"init", s.InitialConditions},
               {"kmin", s.KMin},
               {"kmax", s.KMax},
               {"precision", s.Precision},
               {"iterations", s.Iterations},
               {"zero", s.ZeroComponent},
               {"prior_count", s.PriorCount},
               {"method", s.Method},
               {"manual_index", OrNull(s.ManualIndex)},
               {"filtration", s.Filtration},
               {"ttest", s.TTest},
               {"alpha", s.Alpha},
               {"qvalues", s.QValues},
               {"threads", s.Threads},
               {"seed", OrNull(s.Seed)},
               {"name", s.Name},
               {"out", s.Out},
               {"decimal", s.Decimal},
               {"header", s.Header},
               {"missing", s.Missing},
               {"min_support", s.MinSupport},
               {"min_samples", s.MinSamples}};
}

TJson SampleJson(const TSampleReport& s) {
  return TJson{{"name", s.Name},
               {"values", s.Values},
               {"components", s.Components},
               {"bic", OrNull(s.Bic)},
               {"alpha", FloatList(s.Alpha)},
               {"mean", FloatList(s.Mean)},
               {"sigma", FloatList(s.Sigma)},
               {"intersections", FloatList(s.Intersections)},
               {"noise", OrNull(s.Noise)}};
}

// The levels as the doubles the filtration compares with, in 17 significant
// digits: a reader that compares rows with them in double precision judges a
// row equal to a level as the filtration does. The float's shortest text
// (3.2838 for 3.2837998867034912) would move a level by up to half a float
// step. The tree holds floats only, so the text is mended after the dump: the
// number after anchor, whose indentation makes it unique, is written again.
void WriteExactNumber(std::string& text, const std::string& anchor, double value) {
  const std::size_t at = text.find(anchor);
  if (at == std::string::npos || !std::isfinite(value)) return;
  const std::size_t begin = at + anchor.size();
  const std::size_t end = text.find_first_of(",\n", begin);
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17);
  std::string number(digits, written.ptr);
  // A whole level still reads as a real number ("6.0", not "6").
  if (number.find_first_of(".e") == std::string::npos) number += ".0";
  text.replace(begin, end - begin, number);
}

// Each automatic method's level and the rows the filtration keeps at it, by
// the method's option name.
TJson LevelsJson(const std::vector<TMethodLevel>& levels, int rows) {
  TJson object = TJson::object();
  for (const TMethodLevel& entry : levels) {
    const bool has = !std::isnan(entry.Level);
    TJson share = nullptr;
    if (entry.Kept && rows > 0) share = static_cast<float>(*entry.Kept) / static_cast<float>(rows);
    object[MethodOptionText(entry.Method)] =
        TJson{{"level", has ? TJson(static_cast<float>(entry.Level)) : TJson(nullptr)},
              {"kept", OrNull(entry.Kept)},
              {"share", share}};
  }
  return object;
}

TJson LevelOrNull(double level) {
  return std::isnan(level) ? TJson(nullptr) : TJson(static_cast<float>(level));
}

// Each method over the seeds: its level per seed, their median and range,
// the groups with their shares of the seeds, and the rows kept under every
// seed, under none and under some.
TJson StabilityJson(const std::optional<TStabilityReport>& report) {
  if (!report) return nullptr;
  TJson methods = TJson::object();
  for (const TMethodStability& m : report->Methods) {
    TJson levels = TJson::array();
    for (const double level : m.Levels) levels.push_back(LevelOrNull(level));
    TJson groups = TJson::array();
    for (const TLevelGroup& g : m.Groups)
      groups.push_back(TJson{{"low", static_cast<float>(g.Low)},
                             {"high", static_cast<float>(g.High)},
                             {"median", static_cast<float>(g.Median)},
                             {"seeds", g.Seeds},
                             {"share", static_cast<float>(g.Seeds) / static_cast<float>(report->Seeds)}});
    TJson rows = nullptr;
    if (m.RowsJudged())
      rows = TJson{{"always", m.KeptAlways}, {"never", m.KeptNever}, {"some", m.KeptSometimes}};
    methods[MethodOptionText(m.Method)] = TJson{{"levels", levels},
                                                {"median", LevelOrNull(m.Median)},
                                                {"low", LevelOrNull(m.Low)},
                                                {"high", LevelOrNull(m.High)},
                                                {"no_level", m.NoLevel},
                                                {"groups", groups},
                                                {"kept", rows}};
  }
  return TJson{{"seeds", report->Seeds},
               {"seed", report->BaseSeed},
               {"filtration", FiltrationOptionText(report->Filtration)},
               {"group_gap", static_cast<float>(LevelGroupGap)},
               {"methods", methods}};
}

}  // namespace

TJson ReportJson(const TAnalysisReport& report) {
  TJson samples = TJson::array();
  for (const auto& sample : report.Samples) samples.push_back(SampleJson(sample));
  // Held as a float here (the tree's numbers are floats); ReportJsonText
  // writes the double itself.
  const TJson level = report.NoiseLevel ? TJson(static_cast<float>(*report.NoiseLevel)) : TJson(nullptr);
  // The version lets a pipeline trace every summary to the program that wrote it.
  return TJson{{"version", QUILLON_VERSION},
               {"input", report.Input},
               {"analysis_name", report.AnalysisName},
               {"settings", SettingsJson(report.Settings)},
               {"samples", samples},
               {"noise_level", level},
               {"levels", LevelsJson(report.Levels, report.Rows.In)},
               {"rows",
                {{"in", report.Rows.In},
                 {"removed", OrNull(report.Rows.Removed)},
                 {"marked", OrNull(report.Rows.Marked)},
                 {"out", OrNull(report.Rows.Out)},
                 {"unjudged", OrNull(report.Rows.Unjudged)}}},
               {"warnings", report.Warnings},
               {"stability", StabilityJson(report.Stability)},
               {"files", report.Files},
               {"seconds", static_cast<float>(report.Seconds)}};
}

std::string ReportJsonText(const TAnalysisReport& report) {
  std::string text = ReportJson(report).dump(2, ' ', false, TJson::error_handler_t::replace) + "\n";
  if (report.NoiseLevel) WriteExactNumber(text, "\n  \"noise_level\": ", *report.NoiseLevel);
  for (const TMethodLevel& entry : report.Levels)
    WriteExactNumber(
        text,
        std::string("\n    \"") + MethodOptionText(entry.Method) + "\": {\n      \"level\": ", entry.Level);
  return text;
}

}  // namespace quillon::cli
