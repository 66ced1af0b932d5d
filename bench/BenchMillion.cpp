// quillon-bench million [ROWS] [--short-cells]: the whole default analysis of
// a generated table of ROWS rows (1,000,000 without an argument) by 10
// samples, the way the command line runs it: import, fitting (with model and
// noise level selection and the two fit tables saved), filtration (with the
// filtered table saved), figures. Prints each stage's time and the peak
// memory after it against the file size. The analysis runs in a fresh child
// process, so the peak is its own and not what earlier commands of
// `quillon-bench all` left behind; then quillon-cli itself (QUILLON_CLI, or the
// one built beside this program) runs the same table with its defaults, and
// its peak is what a user of the command line sees.
//
// --short-cells writes values with four decimals and no probe names, as
// instruments write them: the cells' text is then small against what a cell
// costs besides it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Bench.h"
#include "core/AtomicFile.h"
#include "fitting/FitData.h"
#include "noise/Filtration.h"
#include "run/AnalysisSteps.h"
#include "run/RunDriver.h"
#include "table/TableImport.h"
#ifdef QUILLON_BENCH_FIGURES
#include "ChartFigureWriter.h"
#endif

extern char** environ;

namespace {

using namespace quillon;
namespace fs = std::filesystem;

constexpr int Samples = 10;
// Set in the child's environment to the table it analyses.
constexpr const char* ChildMarker = "QUILLON_BENCH_MILLION_TABLE";
constexpr const char* ShortCellsOption = "--short-cells";

// Ten samples on the log scale: most features unexpressed around 4, the rest
// expressed around 9, each sample with its own noise. Long cells: probe names
// and five decimals; short cells: four decimals and no names.
bool WriteTable(const std::string& path, int rows, bool shortCells) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::mt19937_64 rng(20261215);
  std::bernoulli_distribution expressed(0.4);
  std::normal_distribution<double> low(4.0, 0.8), high(9.0, 1.5), noise(0.0, 0.3);
  std::string line = shortCells ? "" : "Probe\t";
  for (int k = 1; k <= Samples; ++k) line += "Sample" + std::to_string(k) + (k < Samples ? "\t" : "\n");
  std::fputs(line.c_str(), file);
  const char* format = shortCells ? "%.4f" : "%.5f";
  char cell[32];
  for (int r = 0; r < rows; ++r) {
    line = shortCells ? "" : "probe" + std::to_string(r) + "\t";
    const double level = expressed(rng) ? high(rng) : low(rng);
    for (int k = 0; k < Samples; ++k) {
      std::snprintf(cell, sizeof cell, format, level + noise(rng));
      line += cell;
      line += k + 1 < Samples ? '\t' : '\n';
    }
    std::fputs(line.c_str(), file);
  }
  // A write error sticks to the stream and shows in its close.
  const bool written = std::ferror(file) == 0;
  return std::fclose(file) == 0 && written;
}

// Wall and processor time of one stage: on a shared machine the wall clock
// also counts other processes.
struct TStageClock {
  std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
  std::clock_t Cpu = std::clock();
  std::string Text() const {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f s (CPU %.2f s)",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall).count(),
                  static_cast<double>(std::clock() - Cpu) / CLOCKS_PER_SEC);
    return text;
  }
};

int Fail(const char* stage, const TRecordingLog& log) {
  std::fprintf(stderr, "million: the %s failed\n", stage);
  for (const std::string& line : log.Messages()) std::fprintf(stderr, "%s\n", line.c_str());
  return 1;
}

// The stages in the child, in the command line's order.
int RunAnalysis(const std::string& path) {
  const double fileBytes = static_cast<double>(fs::file_size(path));
  const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> times;
  std::string memory;
  const auto stageDone = [&](const char* stage, const TStageClock& clock) {
    times.push_back(std::string(stage) + " " + clock.Text());
    char text[96];
    std::snprintf(text, sizeof text, "%s%s %.2fx", memory.empty() ? "" : ", ", stage,
                  static_cast<double>(bench::PeakMemoryBytes()) / fileBytes);
    memory += text;
  };

  TRecordingLog log;
  TAnalysis analysis(log);
  const TStageClock importClock;
  const TImportResult imported = ImportTableFile(path, analysis.ImportedTable, '.', log);
  if (!imported.Complete) return Fail("import", log);
  analysis.Import.DataColumns = imported.DataColumns;
  analysis.Import.AnnotationColumn = imported.AnnotationColumn;
  analysis.Import.AnalysisName = imported.AnalysisName;
  analysis.Import.OutputFolder = fs::path(path).parent_path().string() + "/";
  const TPrepareOutcome prepared =
      PrepareNumericTable(analysis.ImportedTable, analysis.Import.DataColumns, true, '.', log,
                          TMissingValues::Fail, TParsedValues::Drop);
  if (!prepared.Ok) return Fail("import", log);
  stageDone("import", importClock);

  TFitSettings settings;  // the defaults of the configuration page and the command line
  settings.Scale = prepared.Scale;
  settings.Seed = 1;
  settings.AutoSave = true;
  settings.AnalysisName = analysis.Import.AnalysisName;
  settings.OutputFolder = analysis.Import.OutputFolder;
  TRunObserver observer;
  const TStageClock fitClock;
  TAnalysisRun run(analysis, settings, TNoiseChoice{}, workers, observer);
  if (!run.Start()) return Fail("fitting", log);
  const TRunOutcome outcome = run.Wait();
  if (outcome.Status != TRunStatus::Completed) return Fail("fitting", log);
  stageDone("fitting", fitClock);

  // As the command line: the filtered table is written first, then the
  // cells and values go, and only then does the figure writer start Qt.
  analysis.FitDataSet = TFitDataSet();
  const TStageClock filterClock;
  const TFiltrationOutcome filtration =
      FilterRows(analysis, analysis.SelectedNoiseLevel, TFiltrationMethod::RemoveLow, TFiltrationSettings{});
  if (!filtration.Done || filtration.SavedFiles.empty()) return Fail("filtration", log);
  stageDone("filtration", filterClock);

#ifdef QUILLON_BENCH_FIGURES
  analysis.ImportedTable.Data.Clear();
  analysis.FilteredTable.Data.Clear();
  analysis.RowSummary = TTab1d();
  const TStageClock figureClock;
  cli::TFigureRequest request;  // EMF, as the command line draws them by default
  request.Colours = outcome.Noise.Colours;
  request.NoiseComponents = outcome.Noise.NoiseComponents;
  TCommitSet figureFiles;
  const cli::TFigureFiles figures = cli::ChartFigureWriter()(analysis, request, figureFiles);
  if (!figures.Error.empty() || figures.Files.empty() || !figureFiles.Commit()) {
    std::fprintf(stderr, "million: the figures failed: %s\n", figures.Error.c_str());
    return 1;
  }
  stageDone("figures", figureClock);
#endif

  std::printf("million: %d workers, default settings, in the library\n", workers);
  std::string timeLine;
  for (const std::string& time : times) timeLine += (timeLine.empty() ? "" : ", ") + time;
  std::printf("million: %s\n", timeLine.c_str());
  std::printf("million: peak memory after %s the file\n", memory.c_str());
  return 0;
}

// Runs program with args and waits for it; its resources in usage.
int Spawn(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& extraEnv,
          bool quiet, rusage& usage) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = extraEnv;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  std::fflush(stdout);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "million: cannot start %s\n", program.c_str());
    return 1;
  }
  int status = 0;
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The command line's default run of the table, measured from outside.
void RunCommandLine(const fs::path& self, const fs::path& table, double fileBytes) {
  const char* asked = std::getenv("QUILLON_CLI");
  const fs::path program =
      asked != nullptr ? fs::path(asked) : self.parent_path().parent_path() / "src/cli/quillon-cli";
  std::error_code missing;
  if (!fs::exists(program, missing)) {
    std::printf("million: no quillon-cli at %s (set QUILLON_CLI); its run is left out\n", program.c_str());
    return;
  }
  const fs::path out = table.parent_path() / "cli";
  rusage usage{};
  const auto start = std::chrono::steady_clock::now();
  const int status =
      Spawn(program.string(), {program.string(), "--seed", "1", "--out", out.string(), table.string()}, {},
            true, usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) {
    std::printf("million: quillon-cli exited with %d\n", status);
    return;
  }
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;  // ru_maxrss is in KiB
  std::printf(
      "million: quillon-cli default run %.2f s (CPU %.2f s), peak memory %.1f MB = %.2fx the file (target "
      "<= 1.5x)\n",
      seconds, cpu, peak / 1e6, peak / fileBytes);
}

int BenchMillion(const std::vector<std::string>& args) {
  if (const char* table = std::getenv(ChildMarker)) return RunAnalysis(table);
  std::vector<std::string> rest;
  bool shortCells = false;
  for (const std::string& arg : args) {
    if (arg == ShortCellsOption)
      shortCells = true;
    else
      rest.push_back(arg);
  }
  const std::optional<int> rowCount = bench::CountArgument(rest, 1'000'000, "million", "ROWS");
  if (!rowCount) return 2;
  const int rows = *rowCount;

  const fs::path folder =
      fs::temp_directory_path() / ("quillon-bench-million-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  const fs::path path = folder / "million.txt";
  const auto cleanUp = [&] {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  };
  if (!WriteTable(path.string(), rows, shortCells)) {
    std::fprintf(stderr, "million: cannot write %s\n", path.c_str());
    cleanUp();
    return 1;
  }
  const double fileBytes = static_cast<double>(fs::file_size(path));
  std::printf("million: %d rows x %d samples, %s, %.1f MB\n", rows, Samples,
              shortCells ? "short cells (four decimals, no names)" : "probe names and five decimals",
              fileBytes / 1e6);

  const fs::path self = fs::read_symlink("/proc/self/exe");
  rusage usage{};
  const int status = Spawn(self.string(), {self.string(), "million"},
                           {std::string(ChildMarker) + "=" + path.string()}, false, usage);
  if (status == 0) RunCommandLine(self, path, fileBytes);
  cleanUp();
  return status;
}

}  // namespace

static quillon::bench::TRegisterCommand reg("million", BenchMillion);
