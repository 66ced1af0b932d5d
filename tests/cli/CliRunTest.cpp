// Whole analyses through the command line: a few small runs in-process and the
// exit statuses of the built program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "CliTestSupport.h"
#include "JsonReport.h"
#include "PipeWatchdog.h"
#include "SmallFileSystem.h"
#include "core/AnalysisLog.h"
#include "core/AtomicFile.h"
#include "settings/SettingsFile.h"

extern char** environ;

namespace quillon::cli {
namespace {

using test::Fixture;
using test::RunCliWith;
using test::TTempFolder;

// Small enough to fit in a blink: 200 rows, two samples, 2 starts of K 2 and 3.
const std::string TwoGroups = Fixture("cli_two_groups.txt");
const std::vector<std::string> Quick{"--init", "2",      "--kmin", "2",         "--kmax",
                                     "3",      "--seed", "1",      "--threads", "1"};

const std::string Example = std::string(QUILLON_EXAMPLES) + "/ALL_8samples_head.txt";

std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The smallest row mean (in single precision, as the summary takes it) above 6
// of the two-group fixture.
float LowestUpperGroupMean(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  float lowest = std::numeric_limits<float>::infinity();
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string name, a, b;
    std::getline(cells, name, '\t');
    std::getline(cells, a, '\t');
    std::getline(cells, b, '\t');
    float x = 0, y = 0;
    std::from_chars(a.data(), a.data() + a.size(), x);
    std::from_chars(b.data(), b.data() + b.size(), y);
    const float mean = (x + y) / 2.0f;
    if (mean > 6.0f) lowest = std::min(lowest, mean);
  }
  return lowest;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A run without --seed draws one, logs it and reports it: given back as
// --seed it repeats the run's tables.
TEST(CliRun, TheSeedDrawnIsLoggedAndReportedAndRepeatsTheRun) {
  const std::vector<std::string> unseeded{"--init", "2", "--kmin", "2", "--kmax", "3", "--threads", "2"};
  TTempFolder first, second;
  const auto drawn = RunCliWith(Args(unseeded, {"--out", first.Str(), "--json", TwoGroups}));
  ASSERT_EQ(drawn.Status, ExitOk) << drawn.Err;
  const TJson json = TJson::parse(drawn.Out);
  ASSERT_TRUE(json["settings"]["seed"].is_number_unsigned()) << drawn.Out;
  const std::string seed = std::to_string(json["settings"]["seed"].get<std::uint64_t>());
  EXPECT_NE(drawn.Err.find("   Random seed: " + seed + "\n"), std::string::npos) << drawn.Err;

  const auto repeated = RunCliWith(Args(unseeded, {"--seed", seed, "--out", second.Str(), TwoGroups}));
  ASSERT_EQ(repeated.Status, ExitOk) << repeated.Err;
  for (const std::string& table : first.Files())
    EXPECT_EQ(quillon::test::ReadBytes(first.File(table)), quillon::test::ReadBytes(second.File(table)))
        << table;
}

TEST(CliRun, WholeAnalysisWritesThreeTablesAndTheSummary) {
  TTempFolder out;
  const auto result = RunCliWith(Args(Quick, {"--out", out.Str(), "--json", TwoGroups}));
  ASSERT_EQ(result.Status, ExitOk) << result.Err;
  EXPECT_EQ(Sorted(out.Files()), (std::vector<std::string>{"cli_two_groups [Decompositions table].txt",
                                                           "cli_two_groups [Filtered Data].txt",
                                                           "cli_two_groups [Noise level table].txt"}));
  for (const char* step :
       {"[1] Data import", "[2] Model fitting", "[3] Noise level selection", "[4] Filtration"})
    EXPECT_NE(result.Err.find(step), std::string::npos) << step;
  EXPECT_NE(
      result.Err.find("quillon-cli: wrote \"" + out.Str() + "/cli_two_groups [Noise level table].txt\""),
      std::string::npos)
      << result.Err;

  const TJson json = TJson::parse(result.Out);
  EXPECT_EQ(json["input"], TwoGroups);
  EXPECT_EQ(json["analysis_name"], "cli_two_groups");
  EXPECT_EQ(json["settings"]["filter"], "S");
  EXPECT_EQ(json["settings"]["scale"], "log");
  EXPECT_EQ(json["settings"]["columns"], TJson::parse(R"(["S1","S2"])"));
  EXPECT_EQ(json["settings"]["annotation"], "Gene");
  EXPECT_EQ(json["settings"]["seed"], 1);
  ASSERT_EQ(json["samples"].size(), 1u);
  const auto& sample = json["samples"][0];
  EXPECT_EQ(sample["name"], "Average signal");
  EXPECT_EQ(sample["values"], 200);
  const auto k = sample["components"].get<std::size_t>();
  EXPECT_EQ(sample["mean"].size(), k);
  EXPECT_TRUE(std::is_sorted(sample["mean"].begin(), sample["mean"].end()));
  EXPECT_FALSE(sample["bic"].is_null());
  // The rows are means around 3 and around 9, half each. The level sits on a
  // data value, the lowest mean where the upper component dominates, so that
  // row (equal to the level, not above it) goes with the lower half.
  EXPECT_FLOAT_EQ(json["noise_level"].get<float>(), LowestUpperGroupMean(TwoGroups));
  EXPECT_EQ(json["rows"], TJson::parse(R"({"in":200,"removed":101,"marked":0,"out":99,"unjudged":0})"));
  EXPECT_EQ(json["files"].size(), 3u);

  std::ifstream filtered(out.Str() + "/cli_two_groups [Filtered Data].txt");
  std::string header;
  std::getline(filtered, header);
  EXPECT_EQ(header, "Gene\tS1\tS2\r");
}

TEST(CliRun, SettingsFileChoosesTheInitialConditions) {
  TTempFolder folder;
  TStoredSettings stored = DefaultStoredSettings(1);
  stored.InitialConditions = 3;
  stored.KMin = 2;
  stored.KMax = 3;
  TRecordingLog log;
  const std::string file = folder.File("QuillonSettings.xml");
  ASSERT_TRUE(SaveSettings(file, stored, log));
  const auto result =
      RunCliWith({"--settings", file, "--seed", "1", "--out", folder.Str() + "/out", "--json", TwoGroups});
  ASSERT_EQ(result.Status, ExitOk) << result.Err;
  const TJson json = TJson::parse(result.Out);
  EXPECT_EQ(json["settings"]["init"], 3);
  EXPECT_EQ(json["settings"]["kmax"], 3);
  EXPECT_EQ(json["settings"]["threads"], 1);
}

TEST(CliRun, IndividualSamplesOnSeveralColumnsNoteTheForcedMethod) {
  TTempFolder out;
  const auto result = RunCliWith(Args(Quick, {"--filter", "IS", "--method", "top3", "--out", out.Str(),
                                              "--json", "--name", "is run", TwoGroups}));
  ASSERT_EQ(result.Status, ExitOk) << result.Err;
  EXPECT_NE(result.Err.find("Note: with \"IS - Individual Sample\" on several columns"), std::string::npos)
      << result.Err;
  EXPECT_NE(result.Err.find("--method top3 was not used"), std::string::npos) << result.Err;
  const TJson json = TJson::parse(result.Out);
  EXPECT_EQ(json["settings"]["method"], "first");
  EXPECT_EQ(json["samples"].size(), 2u);
  EXPECT_EQ(Sorted(out.Files()),
            (std::vector<std::string>{"is run [Decompositions table].txt", "is run [Filtered Data].txt",
                                      "is run [Noise level table].txt"}));
}

TEST(CliRun, NoNoiseLevelStillWritesTheFittedTables) {
  // Top-3 needs more than three components; the manual list has no entry 99.
  for (const std::vector<std::string>& method :
       {std::vector<std::string>{"--method", "top3"}, {"--method", "manual", "--manual-index", "99"}}) {
    SCOPED_TRACE(method.back());
    TTempFolder out;
    const auto result = RunCliWith(Args(Quick, Args(method, {"--out", out.Str(), "--json", TwoGroups})));
    EXPECT_EQ(result.Status, ExitNoNoiseLevel) << result.Err;
    EXPECT_NE(result.Err.find("Noise level could not be selected"), std::string::npos) << result.Err;
    EXPECT_EQ(Sorted(out.Files()), (std::vector<std::string>{"cli_two_groups [Decompositions table].txt",
                                                             "cli_two_groups [Noise level table].txt"}));
    const TJson json = TJson::parse(result.Out);
    EXPECT_TRUE(json["noise_level"].is_null());
    EXPECT_TRUE(json["rows"]["out"].is_null());
  }
}

// Rows whose values are all equal have no variance to summarise them by: the
// failure says so, not only that the sample was empty.
TEST(CliRun, VarianceOfConstantRowsSaysWhyNothingCanBeFitted) {
  TTempFolder folder;
  const std::string table = folder.Str() + "/constant.txt";
  std::ofstream(table) << "Gene\tA\tB\tC\ng1\t5\t5\t5\ng2\t3\t3\t3\ng3\t7\t7\t7\n";
  for (const char* filter : {"V", "LV"}) {
    SCOPED_TRACE(filter);
    const auto result = RunCliWith(Args(Quick, {"--filter", filter, "--out", folder.Str(), table}));
    EXPECT_EQ(result.Status, ExitFitFailed) << result.Err;
    EXPECT_NE(result.Err.find(std::string("Reason: no row has a variance above 0: ") + filter +
                              " fits the log2 of each row's variance"),
              std::string::npos)
        << result.Err;
  }
}

TEST(CliRun, ManualIndexPicksThatIntersectionPoint) {
  TTempFolder out;
  const auto result = RunCliWith(
      Args(Quick, {"--method", "manual", "--manual-index", "0", "--out", out.Str(), "--json", TwoGroups}));
  ASSERT_EQ(result.Status, ExitOk) << result.Err;
  const TJson json = TJson::parse(result.Out);
  EXPECT_EQ(json["settings"]["manual_index"], 0);
  EXPECT_EQ(json["noise_level"], json["samples"][0]["intersections"][0]);
}

TEST(CliRun, InputThatCannotBeUsedExitsWithBadInputStatus) {
  TTempFolder folder;
  const std::string mismatch = folder.Str() + "/mismatch.txt";
  std::ofstream(mismatch) << "Gene\tS1\tS2\ng1\t1\t2\ng2\t3\ng3\t5\t6\n";
  const std::string words = folder.Str() + "/words.txt";
  std::ofstream(words) << "Gene\tS1\tS2\ng1\t1\t2\ng2\t3\t4\ng3\tx\t6\n";
  const std::string oneLine = folder.Str() + "/one.txt";
  std::ofstream(oneLine) << "Gene\tS1\tS2\n";
  struct TCase {
    std::vector<std::string> Args;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {{folder.Str() + "/missing.txt"}, "cannot read"},
      {{folder.Str()}, "is a folder"},
      {{oneLine}, "holds no table"},
      {{mismatch}, "read only in part"},
      {{words}, "not a number"},
      {{"--columns", "Gene", TwoGroups}, "not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const auto result = RunCliWith(Args(c.Args, {"--out", folder.Str() + "/out"}));
    EXPECT_EQ(result.Status, ExitBadInput);
    EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
  }
}

TEST(CliRun, ChoicesThatDoNotFitTheTableAreRefused) {
  TTempFolder out;
  struct TCase {
    std::vector<std::string> Args;
    std::string Named;
  };
  const std::vector<TCase> cases = {
      {{"--columns", "S1,S3", TwoGroups}, "--columns"},
      {{"--annotation", "Name", TwoGroups}, "--annotation"},
      {{"--columns", "S1", "--filter", "V", TwoGroups}, "--summary V"},
      {{"--columns", "S1", "--ttest", TwoGroups}, "--ttest"},
      {{"--out", TwoGroups, TwoGroups}, "--out"},  // a file where the folder should be
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Named);
    const auto result = RunCliWith(Args({"--out", out.Str()}, c.Args));
    EXPECT_EQ(result.Status, ExitUsage);
    EXPECT_NE(result.Err.find("quillon-cli: " + c.Named), std::string::npos) << result.Err;
  }
  EXPECT_TRUE(out.Files().empty());
}

TEST(CliRun, AnInterruptBeforeTheRunLeavesNoFiles) {
  TTempFolder out;
  const std::atomic<bool> interrupted{true};
  const auto result = RunCliWith(Args(Quick, {"--out", out.Str(), "--json", TwoGroups}), &interrupted);
  EXPECT_EQ(result.Status, ExitInterrupted);
  EXPECT_EQ(result.Out, "");
  EXPECT_TRUE(out.Files().empty());
}

// The result files of an earlier run of the same name, each with its own text.
std::vector<std::string> WriteEarlierResults(const TTempFolder& out) {
  std::vector<std::string> files;
  for (const std::string& file : {NoiseLevelTableFileName(out.Str() + "/", "cli_two_groups"),
                                  DecompositionsTableFileName(out.Str() + "/", "cli_two_groups"),
                                  FilteredTableFileName(out.Str() + "/", "cli_two_groups")}) {
    std::ofstream(file, std::ios::binary) << "earlier result of " << file;
    files.push_back(file);
  }
  return files;
}

// The earlier results are there as they were, and nothing else is.
void ExpectEarlierResults(const TTempFolder& out, const std::vector<std::string>& earlier) {
  EXPECT_EQ(out.Files().size(), earlier.size());
  for (const auto& file : earlier) EXPECT_EQ(quillon::test::ReadBytes(file), "earlier result of " + file);
}

// An interrupt from another thread at any moment of a run: either the run
// stops and the earlier results are kept as they were, or it was done and
// all three are new. Under ThreadSanitizer (make tsan) this is the command
// line's race test.
TEST(CliRun, AnInterruptAtAnyMomentKeepsTheEarlierResultsOrReplacesThemAll) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    TTempFolder out;
    const std::vector<std::string> earlier = WriteEarlierResults(out);
    std::atomic<bool> interrupt{false};
    const auto delay = std::chrono::microseconds(delayMicroseconds(rng));
    std::thread stopper([&interrupt, delay] {
      std::this_thread::sleep_for(delay);
      interrupt = true;
    });
    const auto result =
        RunCliWith(Args(Quick, {"--threads", "2", "--out", out.Str(), TwoGroups}), &interrupt);
    stopper.join();
    if (result.Status == ExitInterrupted) {
      ExpectEarlierResults(out, earlier);
    } else {
      EXPECT_EQ(result.Status, ExitOk) << result.Err;
      EXPECT_EQ(out.Files().size(), 3u) << result.Err;
      for (const auto& file : earlier) EXPECT_NE(quillon::test::ReadBytes(file), "earlier result of " + file);
    }
  }
}

// Late in the run, after the fitted tables were written: a Ctrl-C while the
// figures are drawn, or a disk that fills up in the filtered table. Either
// way no new result takes a name, and the earlier ones stay byte for byte.
TEST(CliRun, ALateStopOrFailureKeepsTheEarlierResults) {
  struct TCase {
    const char* What;
    bool StopAtFigures;
    long DiskFullAfter;  // bytes per file; -1: room enough
    int Status;
  };
  // The fitted tables take a few hundred bytes, the filtered one about two thousand.
  const std::vector<TCase> cases = {
      {"stop while the figures are drawn", true, -1, ExitInterrupted},
      {"disk full in the filtered table", false, 1'000, ExitWriteFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder out;
    const std::vector<std::string> earlier = WriteEarlierResults(out);
    std::atomic<bool> interrupt{false};
    bool figuresDrawn = false;
    const TFigureWriter figures = [&](const TAnalysis&, const TFigureRequest&, TCommitSet& results) {
      figuresDrawn = true;
      // The fitted tables and the filtered one (written before the figures,
      // so that the cells can go first) wait for their names.
      EXPECT_EQ(results.FileNames().size(), c.DiskFullAfter >= 0 ? 2u : 3u);
      if (c.StopAtFigures) interrupt = true;
      return TFigureFiles{};
    };
    std::optional<TDiskFullForTesting> diskFull;
    if (c.DiskFullAfter >= 0) diskFull.emplace(static_cast<std::size_t>(c.DiskFullAfter));
    std::vector<const char*> argv{"quillon-cli"};
    const std::vector<std::string> args = Args(Quick, {"--out", out.Str(), TwoGroups});
    for (const auto& arg : args) argv.push_back(arg.c_str());
    test::TCapturedStream output, errors;
    const int status =
        RunCli(static_cast<int>(argv.size()), argv.data(), output.Get(), errors.Get(), &interrupt, &figures);
    EXPECT_TRUE(figuresDrawn);
    EXPECT_EQ(status, c.Status) << errors.Text();
    EXPECT_EQ(errors.Text().find("quillon-cli: wrote"), std::string::npos) << errors.Text();
    ExpectEarlierResults(out, earlier);
  }
}

// Output that cannot be written is a failure, never a success.
TEST(CliRun, OutputStreamsThatFailGiveExitOne) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TTempFolder out;
  struct TCase {
    const char* What;
    std::vector<std::string> Args;
    bool FullOut, FullErr;
  };
  const std::vector<TCase> cases = {
      {"help", {"--help"}, true, false},
      {"version", {"--version"}, true, false},
      {"json summary", Args(Quick, {"--out", out.Str(), "--json", TwoGroups}), true, false},
      {"log", Args(Quick, {"--out", out.Str(), TwoGroups}), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<const char*> argv{"quillon-cli"};
    for (const auto& arg : c.Args) argv.push_back(arg.c_str());
    test::TCapturedStream captured;
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    const int status = RunCli(static_cast<int>(argv.size()), argv.data(), c.FullOut ? full : captured.Get(),
                              c.FullErr ? full : captured.Get());
    std::fclose(full);
    EXPECT_EQ(status, ExitWriteFailed) << captured.Text();
    if (c.FullOut && c.Args.size() > 2) {
      EXPECT_NE(captured.Text().find("cannot write the summary to standard output: No space left on device"),
                std::string::npos)
          << captured.Text();
    }
  }
}

// A folder that cannot take the results is found before the fitting starts.
TEST(CliRun, AResultFolderThatCannotBeWrittenFailsBeforeTheFitting) {
  TTempFolder folder;
  const std::string readOnly = folder.File("read-only");
  const quillon::test::TSmallFileSystem small(readOnly, "1m");
  if (!small.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  std::filesystem::copy_file(TwoGroups, readOnly + "/table.txt");
  if (!small.MakeReadOnly()) GTEST_SKIP() << "cannot make the file system read-only";
  // A file system without a free block still takes an empty file.
  const std::string full = folder.File("full");
  const quillon::test::TSmallFileSystem fullSystem(full, "64k");
  if (!fullSystem.Mounted()) GTEST_SKIP() << "cannot mount a second small file system here";
  std::ofstream filler(full + "/filler", std::ios::binary);
  const std::string block(4096, 'f');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
  }
  filler.close();
  struct TCase {
    const char* What;
    std::vector<std::string> Args;
  };
  const std::vector<TCase> cases = {
      {"beside the table", {readOnly + "/table.txt"}},
      {"--out inside it", {"--out", readOnly + "/new", TwoGroups}},
      {"--out on a file system without free blocks", {"--out", full, TwoGroups}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const auto result = RunCliWith(Args(Quick, c.Args));
    EXPECT_EQ(result.Status, ExitWriteFailed) << result.Err;
    EXPECT_EQ(result.Err.find("[2] Model fitting"), std::string::npos) << result.Err;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(full), std::filesystem::directory_iterator()),
            1);
}

// What the result files would meet after the fitting is found before it: a
// name longer than the file system takes (a long --name, or a long sample
// name in a figure's name), a pipe or a folder where a result goes. Nothing
// is left behind, and a pipe is never waited on.
TEST(CliRun, ResultNamesThatCannotBeWrittenFailBeforeTheFitting) {
  TTempFolder tables;
  const std::string longHeader(250, 'h');
  const std::string longSample = tables.Write(
      "long_sample.txt", "Gene\t" + longHeader + "\n" + [] {
        std::string rows;
        for (int i = 0; i < 40; ++i)
          rows += "g" + std::to_string(i) + "\t" + std::to_string(i % 7 + 1) + ".5\n";
        return rows;
      }());
  const std::string results = "cli_two_groups [Noise level table].txt";
  struct TCase {
    const char* What;
    std::vector<std::string> Args;  // --out comes with each case
    const char* InTheWay;           // a pipe ("|") or folder ("/") of the name results, or nothing
    std::string Reason;
  };
  const std::vector<TCase> cases = {
      {"a long --name", {"--name", std::string(240, 'n'), TwoGroups}, "", "File name too long"},
      {"a long sample name in a figure's name", {"--figures", "svg", longSample}, "", "File name too long"},
      {"a pipe in a result's place", {TwoGroups}, "|", "Is a pipe, not a regular file"},
      {"a folder in a result's place", {TwoGroups}, "/", "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder out;
    const std::string inTheWay = out.File(results);
    if (std::string(c.InTheWay) == "|") {
      ASSERT_EQ(mkfifo(inTheWay.c_str(), 0600), 0);
    }
    if (std::string(c.InTheWay) == "/") std::filesystem::create_directory(inTheWay);
    // A stand-in for the figures: the names are checked as if they were drawn.
    const TFigureWriter figures = [](const TAnalysis&, const TFigureRequest&, TCommitSet&) {
      return TFigureFiles{};
    };
    std::vector<const char*> argv{"quillon-cli"};
    const std::vector<std::string> args = Args(Args(Quick, {"--out", out.Str()}), c.Args);
    for (const auto& arg : args) argv.push_back(arg.c_str());
    test::TCapturedStream output, errors;
    int status = -1;
    EXPECT_TRUE(quillon::test::FinishesWithin(inTheWay, std::chrono::seconds(60), [&] {
      status =
          RunCli(static_cast<int>(argv.size()), argv.data(), output.Get(), errors.Get(), nullptr, &figures);
    }));
    const std::string err = errors.Text();
    EXPECT_EQ(status, ExitWriteFailed) << err;
    EXPECT_NE(err.find("quillon-cli: cannot write the results into '" + out.Str() + "/': Cannot write file "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(c.Reason), std::string::npos) << err;
    EXPECT_EQ(err.find("[2] Model fitting"), std::string::npos) << err;
    EXPECT_EQ(out.Files().size(), std::string(c.InTheWay).empty() ? 0u : 1u);
  }
}

// The built program, started with its output streams in files and, when
// given, its standard input from that descriptor.
class TProgram {
 public:
  // out, when given, is the descriptor standard output goes to instead of a file.
  explicit TProgram(const std::vector<std::string>& args, const std::string& folder, int in = -1,
                    int out = -1)
      : OutFile(folder + "/stdout.txt"), ErrFile(folder + "/stderr.txt") {
    std::vector<std::string> all{QUILLON_CLI_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0)
      posix_spawn_file_actions_adddup2(&actions, out, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
    const int failed = posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) Pid = -1;
  }

  // The exit status, or -1 when the program did not exit by itself.
  int Wait() {
    int status = 0;
    if (Pid <= 0 || waitpid(Pid, &status, 0) != Pid) return -1;
    Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Wait, but a program still running after seconds is killed (and -1).
  int WaitAtMost(int seconds) {
    for (int i = 0; i < seconds * 100 && Pid > 0; ++i) {
      int status = 0;
      if (waitpid(Pid, &status, WNOHANG) == Pid) {
        Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Signal(SIGKILL);
    Wait();
    return -1;
  }
  // Polls stderr until it holds text; false when it did not within seconds.
  bool AwaitErr(const std::string& text, int seconds) const {
    for (int i = 0; i < seconds * 100; ++i) {
      if (Err().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Signal(int signal) const { kill(Pid, signal); }
  std::string Err() const { return ReadAll(ErrFile); }
  std::string Out() const { return ReadAll(OutFile); }

 private:
  static std::string ReadAll(const std::string& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
  }

  std::string OutFile, ErrFile;
  pid_t Pid = -1;
};

TEST(CliProgram, ExitStatuses) {
  TTempFolder folder;
  struct TCase {
    std::vector<std::string> Args;
    int Status;
  };
  const std::vector<TCase> cases = {
      {{"--help"}, ExitOk},
      {{"--kmin", "0", TwoGroups}, ExitUsage},
      {{}, ExitUsage},
      {{folder.Str() + "/missing.txt"}, ExitBadInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.empty() ? "(no arguments)" : c.Args.front());
    TProgram program(c.Args, folder.Str());
    EXPECT_EQ(program.Wait(), c.Status) << program.Err();
  }
}

// Ctrl-C, a cancelled batch job (SIGTERM) and a closed terminal (SIGHUP) stop
// the run alike: no result file, no hidden part file, and the status the
// shell gives a program ended by that signal.
TEST(CliProgram, StopSignalsEndTheFittingWithoutResultFiles) {
  const struct {
    int Signal;
    const char* Name;
    int Status;
  } cases[] = {
      {SIGINT, "SIGINT", ExitInterrupted},
      {SIGTERM, "SIGTERM", ExitTerminated},
      {SIGHUP, "SIGHUP", ExitHangUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const std::string out = folder.Str() + "/results";
    // Far more fitting than the test waits for: every sample, many starts, all K.
    TProgram program({"--filter", "IS", "--init", "1000", "--kmin", "1", "--kmax", "10", "--threads", "1",
                      "--out", out, Example},
                     folder.Str());
    ASSERT_TRUE(program.AwaitErr("[2] Model fitting", 60)) << program.Err();
    program.Signal(c.Signal);
    EXPECT_EQ(program.WaitAtMost(60), c.Status) << program.Err();
    EXPECT_NE(program.Err().find("   Analysis of was interrupetd after "), std::string::npos)
        << program.Err();
    EXPECT_NE(program.Err().find("quillon-cli: interrupted"), std::string::npos) << program.Err();
    EXPECT_TRUE(std::filesystem::is_empty(out));
  }
}

// A reader of standard output that went away (quillon-cli --json | head -c 10):
// the failed write is reported and gives status 1, rather than the program
// being ended by SIGPIPE without a word.
TEST(CliProgram, AReaderThatWentAwayIsAFailedWrite) {
  TTempFolder folder;
  const struct {
    const char* What;
    std::vector<std::string> Args;
  } cases[] = {
      {"help", {"--help"}},
      {"version", {"--version"}},
      {"summary", Args(Quick, {"--json", "--out", folder.Str() + "/results", TwoGroups})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    TProgram program(c.Args, folder.Str(), -1, ends[1]);
    close(ends[1]);
    EXPECT_EQ(program.WaitAtMost(60), ExitWriteFailed) << program.Err();
    EXPECT_NE(program.Err().find(std::string("quillon-cli: cannot write the ") + c.What +
                                 " to standard output: Broken pipe"),
              std::string::npos)
        << program.Err();
  }
}

// Standard input that never ends: a pipe whose writer sends the start of a
// table and then nothing, or a device of zero bytes without line ends. Ctrl-C
// ends the first, the line limit the second; neither leaves a result file.
TEST(CliProgram, StandardInputThatNeverEnds) {
  TTempFolder folder;
  const std::string out = folder.Str() + "/results";
  {
    SCOPED_TRACE("Ctrl-C while a pipe sends nothing");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const std::string start = "Gene\tS1\tS2\nA\t1\t2\n";
    ASSERT_EQ(write(ends[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
    TProgram program({"--name", "piped", "--out", out, "-"}, folder.Str(), ends[0]);
    close(ends[0]);
    ASSERT_TRUE(program.AwaitErr("[1] Data import", 30)) << program.Err();
    program.Signal(SIGINT);
    EXPECT_EQ(program.WaitAtMost(20), ExitInterrupted) << program.Err();
    close(ends[1]);
    EXPECT_NE(program.Err().find("quillon-cli: interrupted"), std::string::npos) << program.Err();
  }
  if (std::filesystem::exists("/dev/zero")) {
    SCOPED_TRACE("/dev/zero");
    const int zeros = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zeros, 0);
    TProgram program({"--name", "zeros", "--out", out, "-"}, folder.Str(), zeros);
    close(zeros);
    EXPECT_EQ(program.WaitAtMost(120), ExitBadInput) << program.Err();
    EXPECT_NE(
        program.Err().find("quillon-cli: standard input has a line longer than 64 MiB: it is not a text "
                           "table"),
        std::string::npos)
        << program.Err();
  }
  EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::is_empty(out));
}

// Without the desktop libraries the figures cannot be drawn: asking for them
// is refused before any work, and the default writes none.
TEST(CliRun, FiguresRefusedWhereNoneCanBeDrawn) {
  const auto refused = RunCliWith({"--figures", "emf", Fixture("cli_two_groups.txt")});
  EXPECT_EQ(refused.Status, ExitUsage);
  EXPECT_NE(refused.Err.find("--figures emf: this build of quillon-cli draws no figures"), std::string::npos)
      << refused.Err;
  const auto bad = RunCliWith({"--figures", "gif", Fixture("cli_two_groups.txt")});
  EXPECT_EQ(bad.Status, ExitUsage);
}

}  // namespace
}  // namespace quillon::cli
