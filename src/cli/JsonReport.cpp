#include "JsonReport.h"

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
               {"decimal", s.Decimal}};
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

}  // namespace

TJson ReportJson(const TAnalysisReport& report) {
  TJson samples = TJson::array();
  for (const auto& sample : report.Samples) samples.push_back(SampleJson(sample));
  // The level handed to the filtration is a float widened to double, so the
  // float keeps it exactly.
  const TJson level = report.NoiseLevel ? TJson(static_cast<float>(*report.NoiseLevel)) : TJson(nullptr);
  // The version lets a pipeline trace every summary to the program that wrote it.
  return TJson{{"version", QUILLON_VERSION},
               {"input", report.Input},
               {"analysis_name", report.AnalysisName},
               {"settings", SettingsJson(report.Settings)},
               {"samples", samples},
               {"noise_level", level},
               {"rows",
                {{"in", report.Rows.In},
                 {"removed", OrNull(report.Rows.Removed)},
                 {"marked", OrNull(report.Rows.Marked)},
                 {"out", OrNull(report.Rows.Out)}}},
               {"files", report.Files},
               {"seconds", static_cast<float>(report.Seconds)}};
}

std::string ReportJsonText(const TAnalysisReport& report) {
  return ReportJson(report).dump(2, ' ', false, TJson::error_handler_t::replace) + "\n";
}

}  // namespace quillon::cli
