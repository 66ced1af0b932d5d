// quillon-bench soak [N]: N back-to-back command-line analyses of a small
// generated table in this one process, about half of them stopped by an
// interrupt at a random moment (import, fitting, filtration or writing).
// Prints the thread count and resident memory after a warm-up and at the end;
// a run that ends other than completed or interrupted, or a thread count or
// memory that grows, makes it fail.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Bench.h"
#include "CliApp.h"

namespace {

namespace fs = std::filesystem;

long ThreadCount() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

void WriteSmallTable(const std::string& path, int rows) {
  std::mt19937_64 rng(20261215);
  std::bernoulli_distribution expressed(0.4);
  std::normal_distribution<double> low(4.0, 0.8), high(9.0, 1.5), noise(0.0, 0.3);
  std::ofstream out(path, std::ios::binary);
  out << "Probe\tA\tB\tC\tD\n";
  char cell[32];
  for (int r = 0; r < rows; ++r) {
    out << "p" << r;
    const double level = expressed(rng) ? high(rng) : low(rng);
    for (int c = 0; c < 4; ++c) {
      std::snprintf(cell, sizeof cell, "\t%.4f", level + noise(rng));
      out << cell;
    }
    out << '\n';
  }
}

struct TSoak {
  std::string Table, Out;
  std::FILE* Null = nullptr;
  std::mt19937_64 Rng{7};
  double MeanSeconds = 0.05;

  // One analysis, interrupted after delay when one is given; its exit status.
  int Analysis(int index, std::optional<std::chrono::microseconds> delay) {
    const std::string seed = std::to_string(index + 1);
    const char* argv[] = {"quillon-cli", "--json", "--threads", "2",          "--seed",
                          seed.c_str(),  "--out",  Out.c_str(), Table.c_str()};
    std::atomic<bool> interrupt{false};
    std::thread stopper;
    if (delay)
      stopper = std::thread([&interrupt, delay] {
        std::this_thread::sleep_for(*delay);
        interrupt = true;
      });
    const int status = quillon::cli::RunCli(std::size(argv), argv, Null, Null, &interrupt);
    if (stopper.joinable()) stopper.join();
    return status;
  }

  std::optional<std::chrono::microseconds> RandomDelay() {
    if (std::bernoulli_distribution(0.5)(Rng)) return std::nullopt;
    std::uniform_real_distribution<double> fraction(0.0, 1.2);
    return std::chrono::microseconds(static_cast<long>(fraction(Rng) * MeanSeconds * 1e6));
  }
};

int BenchSoak(const std::vector<std::string>& args) {
  const std::optional<int> runCount = quillon::bench::CountArgument(args, 200, "soak", "N");
  if (!runCount) return 2;
  const int runs = *runCount;
  const fs::path folder =
      fs::temp_directory_path() / ("quillon-bench-soak-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder / "out");
  TSoak soak;
  soak.Table = (folder / "soak.txt").string();
  soak.Out = (folder / "out").string();
  soak.Null = std::fopen("/dev/null", "w");
  WriteSmallTable(soak.Table, 400);

  // Warm-up: the allocator's per-thread pools and the first run's one-time
  // allocations are in place before the counting starts.
  const int warmUp = std::max(3, runs / 100);
  const auto warmStart = std::chrono::steady_clock::now();
  for (int i = 0; i < warmUp; ++i) soak.Analysis(i, std::nullopt);
  soak.MeanSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - warmStart).count() / warmUp;
  const long threadsStart = ThreadCount();
  const long rssStart = quillon::bench::ResidentBytes();
  std::printf("soak: start: threads %ld rss %.1f MB (after %d warm-up runs of %.3f s)\n", threadsStart,
              rssStart / 1e6, warmUp, soak.MeanSeconds);

  int completed = 0, interrupted = 0, other = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    const int status = soak.Analysis(i, soak.RandomDelay());
    if (status == quillon::cli::ExitOk)
      ++completed;
    else if (status == quillon::cli::ExitInterrupted)
      ++interrupted;
    else {
      ++other;
      std::fprintf(stderr, "soak: run %d ended with exit status %d\n", i + 1, status);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long threadsEnd = ThreadCount();
  const long rssEnd = quillon::bench::ResidentBytes();
  std::printf("soak: end: threads %ld rss %.1f MB after %d runs in %.1f s (%d completed, %d interrupted)\n",
              threadsEnd, rssEnd / 1e6, runs, seconds, completed, interrupted);
  std::fclose(soak.Null);
  std::error_code ignored;
  fs::remove_all(folder, ignored);

  // The resident size moves by a page or so with the allocator's bookkeeping;
  // a leak of even a few bytes per run over a long soak shows well above that.
  const bool threadsGrew = threadsEnd > threadsStart;
  const bool rssGrew = rssEnd > rssStart + rssStart / 20 + (1 << 20);
  if (threadsGrew || rssGrew || other > 0) {
    std::fprintf(stderr, "soak: FAILED:%s%s%s\n", threadsGrew ? " threads grew" : "",
                 rssGrew ? " resident memory grew" : "", other > 0 ? " runs failed" : "");
    return 1;
  }
  return 0;
}

}  // namespace

static quillon::bench::TRegisterCommand reg("soak", BenchSoak);
