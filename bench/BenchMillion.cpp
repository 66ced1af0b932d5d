// quillon-bench million [ROWS]: the whole default analysis of a generated
// table of ROWS rows (1,000,000 without an argument) by 10 samples, the way
// the command line runs it: import, fitting (with model and noise level
// selection and the two fit tables saved), filtration (with the filtered
// table saved). Prints each stage's time and the peak memory against the
// file size. The analysis runs in a fresh child process, so the peak is its
// own and not what earlier commands of `quillon-bench all` left behind.
#include <spawn.h>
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
#include "fitting/FitData.h"
#include "noise/Filtration.h"
#include "run/RunDriver.h"
#include "table/TableImport.h"

extern char** environ;

namespace {

using namespace quillon;
namespace fs = std::filesystem;

constexpr int Samples = 10;
constexpr const char* ChildMarker = "QUILLON_BENCH_MILLION_CHILD";

// Probe names, then ten samples on the log scale: most features unexpressed
// around 4, the rest expressed around 9, each sample with its own noise.
bool WriteTable(const std::string& path, int rows) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::mt19937_64 rng(20261215);
  std::bernoulli_distribution expressed(0.4);
  std::normal_distribution<double> low(4.0, 0.8), high(9.0, 1.5), noise(0.0, 0.3);
  std::string line = "Probe";
  for (int k = 1; k <= Samples; ++k) line += "\tSample" + std::to_string(k);
  line += '\n';
  std::fputs(line.c_str(), file);
  char cell[32];
  for (int r = 0; r < rows; ++r) {
    line = "probe" + std::to_string(r);
    const double level = expressed(rng) ? high(rng) : low(rng);
    for (int k = 0; k < Samples; ++k) {
      std::snprintf(cell, sizeof cell, "\t%.5f", level + noise(rng));
      line += cell;
    }
    line += '\n';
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

int RunAnalysis(int rows) {
  const fs::path folder =
      fs::temp_directory_path() / ("quillon-bench-million-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  const std::string path = (folder / "million.txt").string();
  if (!WriteTable(path, rows)) {
    std::fprintf(stderr, "million: cannot write %s\n", path.c_str());
    return 1;
  }
  const double fileBytes = static_cast<double>(fs::file_size(path));
  const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  TRecordingLog log;
  TAnalysis analysis(log);
  const TStageClock importClock;
  const TImportResult imported = ImportTableFile(path, analysis.ImportedTable, '.', log);
  if (!imported.Complete) return Fail("import", log);
  analysis.Import.DataColumns = imported.DataColumns;
  analysis.Import.AnnotationColumn = imported.AnnotationColumn;
  analysis.Import.AnalysisName = imported.AnalysisName;
  analysis.Import.OutputFolder = folder.string() + "/";
  const TPrepareOutcome prepared =
      PrepareNumericTable(analysis.ImportedTable, analysis.Import.DataColumns, true, '.', log);
  if (!prepared.Ok) return Fail("import", log);
  const std::string importTime = importClock.Text();
  const double importPeak = static_cast<double>(bench::PeakMemoryBytes());

  TFitSettings settings;  // the defaults of the configuration page and the command line
  settings.Scale = prepared.Scale;
  settings.Seed = 1;
  settings.AutoSave = true;
  settings.AnalysisName = analysis.Import.AnalysisName;
  settings.OutputFolder = analysis.Import.OutputFolder;
  TRunObserver observer;
  const TStageClock fitClock;
  TAnalysisRun run(analysis, settings, TNoiseChoice{}, workers, observer);
  if (!run.Start() || run.Wait().Status != TRunStatus::Completed) return Fail("fitting", log);
  const std::string fitTime = fitClock.Text();
  const double fitPeak = static_cast<double>(bench::PeakMemoryBytes());

  const TStageClock filterClock;
  const TFiltrationOutcome filtration =
      FilterRows(analysis, analysis.SelectedNoiseLevel, TFiltrationMethod::RemoveLow, TFiltrationSettings{});
  if (!filtration.Done || filtration.SavedFiles.empty()) return Fail("filtration", log);
  const std::string filterTime = filterClock.Text();
  const double peak = static_cast<double>(bench::PeakMemoryBytes());

  std::printf("million: %d rows x %d samples, %.1f MB, %d workers, default settings\n", rows, Samples,
              fileBytes / 1e6, workers);
  std::printf("million: import %s, fitting %s, filtration %s\n", importTime.c_str(), fitTime.c_str(),
              filterTime.c_str());
  std::printf(
      "million: peak memory %.1f MB = %.2fx the file (after import %.2fx, after fitting %.2fx; target < "
      "2x)\n",
      peak / 1e6, peak / fileBytes, importPeak / fileBytes, fitPeak / fileBytes);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}

int BenchMillion(const std::vector<std::string>& args) {
  const std::optional<int> rowCount = bench::CountArgument(args, 1'000'000, "million", "ROWS");
  if (!rowCount) return 2;
  const int rows = *rowCount;
  if (std::getenv(ChildMarker) != nullptr) return RunAnalysis(rows);

  std::fflush(stdout);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string rowsText = std::to_string(rows);
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("million"),
                  const_cast<char*>(rowsText.c_str()), nullptr};
  std::vector<std::string> environment{std::string(ChildMarker) + "=1"};
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    std::fprintf(stderr, "million: cannot start %s\n", self.c_str());
    return 1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

static quillon::bench::TRegisterCommand reg("million", BenchMillion);
