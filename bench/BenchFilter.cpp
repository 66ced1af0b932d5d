// Filtration and q-values on a table of 50,000 rows: both must stay well
// under a second.
#include <chrono>
#include <cstdio>
#include <string>

#include "Bench.h"
#include "core/AnalysisLog.h"
#include "core/Random.h"
#include "noise/QValues.h"
#include "run/AnalysisSteps.h"

namespace {

using namespace quillon;

constexpr int BenchRows = 50000;
constexpr int BenchSamples = 4;

// Times one call of work by the monotonic clock, so a change of the system time cannot distort it;
// time spent waiting for the processor counts too.
template <typename F>
double Milliseconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A log-scale table: a name column and four samples, a third of the rows noise
// around 2 and the rest signal around 8.
void FillTable(TAnalysis& analysis) {
  // The fixed seed gives the same table on every run, so timings of different builds compare.
  TRandomEngine engine(42);
  TGridTable& table = analysis.ImportedTable;
  table.Headers = {"Name"};
  for (int s = 0; s < BenchSamples; ++s) table.Headers.push_back("S" + std::to_string(s + 1));
  table.Cols = BenchSamples + 1;
  // Leaves out the name column, so these headers line up with the four values per row in Nums,
  // while Cols counts all five columns.
  table.HeadersNum.assign(table.Headers.begin() + 1, table.Headers.end());
  table.Rows = BenchRows;
  analysis.RowSummary.assign(BenchRows, 0.0f);
  for (int j = 0; j < BenchRows; ++j) {
    // Rows 0, 3, 6 and so on are noise. The draw below moves a value by at most 1 from its centre,
    // so noise stays within 1 to 3 and signal within 7 to 9.
    const double centre = j % 3 == 0 ? 2.0 : 8.0;
    std::vector<std::string> cells{"gene" + std::to_string(j)};
    std::vector<float> values;
    float sum = 0.0f;
    for (int s = 0; s < BenchSamples; ++s) {
      const float v = static_cast<float>(centre + 2.0 * (UniformDraw(engine) - 0.5));
      values.push_back(v);
      sum += v;
      cells.push_back(std::to_string(v));
    }
    analysis.RowSummary[static_cast<std::size_t>(j)] = sum / BenchSamples;
    table.Data.AppendRow(cells);
    table.Nums.AppendRow(values);
  }
  // One flag per column, written out for four samples: a change of BenchSamples must change this
  // list as well.
  analysis.Import.DataColumns = {false, true, true, true, true};
  analysis.Import.AnnotationColumn = 0;
  analysis.Settings.FilterType = TFilterType::Signal;
  analysis.Settings.Scale = TScale::Logarithmic;
}

// Fills the table once, outside the timing, and runs each case on that same analysis.
int BenchFilter(const std::vector<std::string>&) {
  TRecordingLog log;
  TAnalysis analysis(log);
  FillTable(analysis);
  struct TCase {
    const char* name;
    TFiltrationMethod method;
    bool tTest, correction;
  } cases[] = {{"classic, remove low", TFiltrationMethod::RemoveLow, false, false},
               {"classic, result column", TFiltrationMethod::AddColumn, false, false},
               {"t-test", TFiltrationMethod::RemoveLow, true, false},
               {"t-test with q-values", TFiltrationMethod::RemoveLow, true, true}};
  for (const auto& c : cases) {
    TFiltrationSettings settings;
    settings.TTest = c.tTest;
    settings.MultipleTesting = c.correction;
    settings.Seed = 1;
    TFiltrationOutcome outcome;
    // The level 5.0 lies in the gap between 3 and 7, so each row mean falls clearly on one side.
    const double ms = Milliseconds([&] { outcome = FilterRows(analysis, 5.0, c.method, settings); });
    std::printf("filter %-24s %d rows: %8.1f ms  (%s)\n", c.name, BenchRows, ms, outcome.Summary.c_str());
  }
  return 0;
}

int BenchQValues(const std::vector<std::string>&) {
  TRandomEngine draw(7);
  TTab1d p(BenchRows);
  for (auto& v : p) {
    const double u = UniformDraw(draw);
    // About 70% of the p-values stay uniform; the others are squeezed towards zero, at most 0.01:
    // u = 0.5 becomes 0.0025.
    v = static_cast<float>(UniformDraw(draw) < 0.7 ? u : u * u * 0.01);
  }
  // A separate engine, so the random draws of QValues do not depend on how many made the p-values.
  TRandomEngine engine(1);
  TTab1d q;
  const double ms = Milliseconds([&] { q = QValues(p, engine); });
  std::printf("qvalues %d p-values, %d bootstrap rounds: %8.1f ms\n", BenchRows, BootstrapRounds(BenchRows),
              ms);
  return 0;
}

// Constructing these objects at program start enters the commands in the map; a name used twice
// would keep only the later command.
const quillon::bench::TRegisterCommand registerFilter("filter", BenchFilter);
const quillon::bench::TRegisterCommand registerQValues("qvalues", BenchQValues);

}  // namespace
