// quillon-bench job [ROWS]: the whole default analysis (signal mean, K 2..8,
// 10 random starts, precision e-5, 5000 iterations) of a generated table,
// from the start of the run to the selected noise level, with one and with
// two workers.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Bench.h"
#include "run/RunDriver.h"

namespace {

using namespace quillon;

constexpr int SampleColumns = 4;

// ROWS features of SampleColumns samples on the log scale: most of them
// unexpressed around 4, the rest expressed around 9, each sample with its
// own measurement noise; a name column first.
void GenerateTable(TAnalysis& analysis, int rows) {
  std::mt19937_64 rng(20240611);
  std::bernoulli_distribution expressed(0.4);
  std::normal_distribution<double> low(4.0, 0.8), high(9.0, 1.5), noise(0.0, 0.3);
  TGridTable& table = analysis.ImportedTable;
  table = TGridTable{};
  table.Cols = SampleColumns + 1;
  table.Rows = rows;
  table.Headers.push_back("Probe");
  for (int c = 0; c < SampleColumns; ++c) table.Headers.push_back("Sample" + std::to_string(c + 1));
  char cell[32];
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> row{"probe" + std::to_string(r)};
    const double level = expressed(rng) ? high(rng) : low(rng);
    for (int c = 0; c < SampleColumns; ++c) {
      std::snprintf(cell, sizeof cell, "%.4f", level + noise(rng));
      row.push_back(cell);
    }
    table.Data.AppendRow(row);
  }
  analysis.Import.DataColumns.assign(static_cast<std::size_t>(table.Cols), true);
  analysis.Import.DataColumns[0] = false;
}

struct TTiming {
  double Wall = -1.0;  // negative when the run did not complete
  double Cpu = 0.0;    // processor time of the whole process
};

// One whole run, from Start to the selected noise level. The processor time
// tells a slow machine from a slow run when other work shares the cores.
TTiming TimeRun(TAnalysis& analysis, int workers) {
  TFitSettings settings;  // the configuration page's defaults
  settings.Scale = TScale::Logarithmic;
  settings.Seed = 1;
  TRunObserver observer;
  TTiming timing;
  const std::clock_t cpuStart = std::clock();
  const auto start = std::chrono::steady_clock::now();
  TAnalysisRun run(analysis, settings, TNoiseChoice{}, workers, observer);
  if (!run.Start() || run.Wait().Status != TRunStatus::Completed) return timing;
  timing.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timing.Cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  return timing;
}

int BenchJob(const std::vector<std::string>& args) {
  const std::optional<int> rowCount = bench::CountArgument(args, 50000, "job", "ROWS");
  if (!rowCount) return 2;
  const int rows = *rowCount;
  TRecordingLog log;
  TAnalysis analysis(log);
  GenerateTable(analysis, rows);

  const TTiming one = TimeRun(analysis, 1);
  const TTiming two = TimeRun(analysis, 2);
  if (one.Wall < 0.0 || two.Wall < 0.0) {
    std::fprintf(stderr, "job: the run did not complete\n");
    for (const std::string& line : log.Messages()) std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
  }
  std::printf(
      "job: %d rows x %d samples, default analysis: 1 worker %.3f s (cpu %.3f s), 2 workers %.3f s (cpu %.3f "
      "s), "
      "ratio %.2f\n",
      rows, SampleColumns, one.Wall, one.Cpu, two.Wall, two.Cpu, two.Wall / one.Wall);
  return 0;
}

}  // namespace

static quillon::bench::TRegisterCommand reg("job", BenchJob);
