// quillon-bench stability FILE [N]: the default analysis of the table FILE
// (header line of names, the numeric columns, seed 1) once on one worker,
// then the stability check of N seeds (default 20) on every processor,
// against the goal of N runs spread over the workers: N x one run / workers,
// plus 5 %. Prints each method's note too.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Bench.h"
#include "fitting/FitData.h"
#include "run/StabilityCheck.h"
#include "table/TableImport.h"

namespace {

using namespace quillon;

// Wall keeps its negative start value unless the timed work succeeds, so one test tells a failed
// run from a very quick one.
struct TTiming {
  double Wall = -1.0;  // negative when it did not complete
  double Cpu = 0.0;
};

// The work is called once and must return true on success. On false the untouched TTiming goes
// back, with Wall still at -1 and Cpu at 0.
template <typename TWork>
TTiming Time(TWork&& work) {
  TTiming timing;
  const std::clock_t cpuStart = std::clock();
  const auto start = std::chrono::steady_clock::now();
  if (!work()) return timing;
  timing.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // std::clock counts the processor time of every thread in the process, so with several workers
  // Cpu can exceed Wall: 8 threads busy for 2 s give about 16 s.
  timing.Cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  return timing;
}

int BenchStability(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fprintf(stderr, "stability: give the table, FILE [N]\n");
    return 2;
  }
  // CountArgument reads the first element of its list, so the file name is dropped and N, if
  // given, comes first.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  const std::optional<int> seeds = bench::CountArgument(rest, 20, "stability", "N");
  if (!seeds) return 2;
  // hardware_concurrency may return 0 when the number is unknown; at least 1 keeps the division in
  // the goal valid.
  const int workers = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

  TRecordingLog log;
  TAnalysis analysis(log);
  const TImportResult imported =
      ImportTableFile(args[0], analysis.ImportedTable, '.', log, THeaderMode::Names);
  if (!imported.Complete) {
    std::fprintf(stderr, "stability: cannot read %s\n", args[0].c_str());
    return 1;
  }
  analysis.Import.DataColumns = imported.DataColumns;
  analysis.Import.AnnotationColumn = imported.AnnotationColumn;
  const TPrepareOutcome prepared =
      PrepareNumericTable(analysis.ImportedTable, analysis.Import.DataColumns, false, '.', log);
  if (!prepared.Ok) {
    std::fprintf(stderr, "stability: the data columns of %s cannot be read\n", args[0].c_str());
    return 1;
  }
  TFitSettings settings;  // the configuration page's defaults
  settings.Scale = prepared.Scale;
  // A table with exactly one checked column gets IndividualSample, any other count Signal.
  settings.FilterType =
      analysis.Import.CheckedCount() == 1 ? TFilterType::IndividualSample : TFilterType::Signal;
  settings.Seed = 1;

  TRunObserver observer;
  const TTiming run = Time([&] {
    TAnalysisRun one(analysis, settings, TNoiseChoice{}, 1, observer);
    // Wait is reached only if Start returned true; a refused start or any status but Completed
    // counts as failure.
    return one.Start() && one.Wait().Status == TRunStatus::Completed;
  });
  // Declared outside the timed lambda because the notes and levels are printed from it after the
  // clock has stopped.
  TStabilityOutcome outcome;
  const TTiming check = Time([&] {
    TStabilityCheck stability(analysis, *seeds, TFiltrationMethod::RemoveLow, {}, workers, observer);
    if (!stability.Start()) return false;
    outcome = stability.Wait();
    return outcome.Status == TRunStatus::Completed;
  });
  // The check runs even if the single run failed, so both are judged here, before run.Wall enters
  // the goal.
  if (run.Wall < 0.0 || check.Wall < 0.0) {
    std::fprintf(stderr, "stability: the run or the check did not complete\n");
    for (const std::string& line : log.Messages()) std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
  }
  // With 20 seeds, a single run of 2 s and 8 workers this gives 20 x 2 / 8 x 1.05 = 5.25 s. A
  // missed goal is only printed; the exit status stays 0.
  const double goal = *seeds * run.Wall / workers * 1.05;
  std::printf(
      "stability: %d rows, one run on 1 worker %.2f s (cpu %.2f s); %d seeds on %d workers %.2f s (cpu %.2f "
      "s); "
      "goal <= %d x %.2f s / %d + 5 %% = %.2f s: %s (%.2f of the goal)\n",
      analysis.ImportedTable.Rows, run.Wall, run.Cpu, *seeds, workers, check.Wall, check.Cpu, *seeds,
      run.Wall, workers, goal, check.Wall <= goal ? "met" : "missed", check.Wall / goal);
  for (const std::string& note : StabilityNotes(outcome.Report, '.'))
    std::printf("stability:%s\n", note.c_str());
  for (const TMethodStability& method : outcome.Report.Methods) {
    std::printf("stability: %s levels by seed:", MethodText(method.Method));
    for (const double level : method.Levels) std::printf(" %.5f", level);
    std::printf("\n");
  }
  return 0;
}

}  // namespace

static quillon::bench::TRegisterCommand reg("stability", BenchStability);
