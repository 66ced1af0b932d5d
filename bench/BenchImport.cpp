// Reads a generated expression table of realistic size and reports the read
// speed and the peak memory against the file size.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "Bench.h"
#include "table/TableImport.h"

namespace {

// Probe names in the first column, then values on a log2 scale written with
// six significant digits: 50,000 rows of 100 columns make about 40 MB.
bool WriteExpressionTable(const std::string& path, int rows, int cols) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::mt19937_64 random(20261215);
  std::uniform_real_distribution<double> value(2.0, 14.0);
  std::string line = "Probe";
  for (int k = 1; k < cols; ++k) line += "\tS" + std::to_string(k);
  line += '\n';
  std::fputs(line.c_str(), file);
  char cell[32];
  for (int r = 0; r < rows; ++r) {
    line = std::to_string(1000 + r) + "_at";
    for (int k = 1; k < cols; ++k) {
      std::snprintf(cell, sizeof cell, "\t%.6g", value(random));
      line += cell;
    }
    line += '\n';
    std::fputs(line.c_str(), file);
  }
  return std::fclose(file) == 0;
}

int BenchImport(const std::vector<std::string>& args) {
  const int rows = args.size() > 0 ? std::stoi(args[0]) : 50'000;
  const int cols = args.size() > 1 ? std::stoi(args[1]) : 100;
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("quillon-bench-import-" + std::to_string(std::random_device{}()));
  if (!WriteExpressionTable(path.string(), rows, cols)) {
    std::fprintf(stderr, "import: cannot write %s\n", path.c_str());
    return 1;
  }
  const double fileBytes = static_cast<double>(std::filesystem::file_size(path));

  quillon::TGridTable table;
  quillon::TRecordingLog log;
  // What the program holds before it reads (its libraries, the desktop ones
  // among them) is no memory of the import's.
  const double residentBefore = static_cast<double>(quillon::bench::ResidentBytes());
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t startCpu = std::clock();
  const quillon::TImportResult result = quillon::ImportTableFile(path.string(), table, '.', log);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpuSeconds = static_cast<double>(std::clock() - startCpu) / CLOCKS_PER_SEC;
  const double peakBytes = static_cast<double>(quillon::bench::PeakMemoryBytes());
  std::filesystem::remove(path);

  if (!result.Complete || table.Rows != rows || table.Cols != cols) {
    std::fprintf(stderr, "import: the table was not read whole\n");
    return 1;
  }
  // Copying the table allocates its cell text and cell ends again without
  // reading a byte: the floor that the cell layout and the machine's memory
  // set for the reader.
  const auto copyStart = std::chrono::steady_clock::now();
  quillon::TGridTable copy = table;
  copy.Data.SetCell(0, 0, table.Data.Cell(0, 0));  // a copy shares the cells until one changes
  const double copySeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - copyStart).count();

  // CPU time too: on a shared machine the wall clock also counts other processes.
  std::printf(
      "import: %d rows x %d columns, %.1f MB in %.3f s = %.0f MB/s (CPU %.3f s = %.0f MB/s); peak memory "
      "%.1f MB = %.2fx the file, of which the import's own %.1f MB = %.2fx (targets: >= 250 MB/s, <= "
      "1.3x)\n",
      rows, cols, fileBytes / 1e6, seconds, fileBytes / 1e6 / seconds, cpuSeconds,
      fileBytes / 1e6 / cpuSeconds, peakBytes / 1e6, peakBytes / fileBytes,
      (peakBytes - residentBefore) / 1e6, (peakBytes - residentBefore) / fileBytes);
  std::printf("import: copying the %d-row table alone takes %.3f s\n", copy.Rows, copySeconds);
  return 0;
}

const quillon::bench::TRegisterCommand reg("import", BenchImport);

}  // namespace
