// The command line's own pieces: the JSON summary, column resolution, the
// console and the interrupt watcher.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "CliTestSupport.h"
#include "Console.h"
#include "InterruptWatcher.h"
#include "JsonReport.h"
#include "TableChoices.h"

namespace quillon::cli {
namespace {

// A filled report whose numbers agree with each other: 200 rows in, 100 removed and 100 out, and
// two components with two weights, means and sigmas and one crossing point. Tests that need a
// particular value change their own copy.
TAnalysisReport SampleReport() {
  TAnalysisReport report;
  report.Input = "data/t.txt";
  report.AnalysisName = "t";
  report.Settings.Filter = "S";
  report.Settings.Columns = {"S1", "S2"};
  // The largest unsigned 64-bit number. A double cannot hold it exactly, so a seed that passed
  // through one on its way to the text would come back changed.
  report.Settings.Seed = 18446744073709551615ULL;
  TSampleReport sample;
  sample.Name = "Average signal";
  sample.Values = 200;
  sample.Components = 2;
  sample.Bic = 812.5f;
  sample.Alpha = {0.5f, 0.5f};
  sample.Mean = {0.1f, 9.0f};
  sample.Sigma = {0.3f, 0.5f};
  sample.Intersections = {6.0517535f};
  sample.Noise = 6.0517535f;
  report.Samples.push_back(sample);
  // Widened from the float, which makes it 6.0517535209655762 and not the double 6.0517535. The
  // noise level tests depend on that difference.
  report.NoiseLevel = static_cast<double>(6.0517535f);
  report.Rows.In = 200;
  report.Rows.Removed = 100;
  report.Rows.Marked = 0;
  report.Rows.Out = 100;
  report.Rows.Unjudged = 0;
  report.Files = {"data/t [Filtered Data].txt"};
  report.Seconds = 0.25;
  return report;
}

// The keys are compared as lists, so one that is renamed, added, dropped or moved fails. This
// needs a JSON type that keeps the order of insertion; plain nlohmann::json sorts its keys.
TEST(JsonReport, HasEveryKeyInOrder) {
  const TJson json = TJson::parse(ReportJsonText(SampleReport()));
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "input", "analysis_name", "settings", "samples",
                                            "noise_level", "levels", "rows", "warnings", "stability", "files",
                                            "seconds"}));
  std::vector<std::string> settingKeys;
  for (const auto& item : json["settings"].items()) settingKeys.push_back(item.key());
  EXPECT_EQ(
      settingKeys,
      (std::vector<std::string>{
          "filter",    "scale",      "columns", "annotation",  "init",       "kmin",         "kmax",
          "precision", "iterations", "zero",    "prior_count", "method",     "manual_index", "filtration",
          "ttest",     "alpha",      "qvalues", "threads",     "seed",       "name",         "out",
          "decimal",   "header",     "missing", "min_support", "min_samples"}));
  const auto& sample = json["samples"][0];
  // For a sample only the presence of the keys is checked, not their order, and an additional key
  // would pass.
  for (const char* key :
       {"name", "values", "components", "bic", "alpha", "mean", "sigma", "intersections", "noise"})
    EXPECT_TRUE(sample.contains(key)) << key;
  EXPECT_EQ(json["rows"], TJson::parse(R"({"in":200,"removed":100,"marked":0,"out":100,"unjudged":0})"));
  // Read as an unsigned 64-bit integer, since going through a double would round it.
  EXPECT_EQ(json["settings"]["seed"].get<std::uint64_t>(), 18446744073709551615ULL);
}

TEST(JsonReport, FloatsAreWrittenShortestAndReadBackExactly) {
  const std::string text = ReportJsonText(SampleReport());
  EXPECT_NE(text.find("0.1,"), std::string::npos) << text;  // 0.1f, not 0.10000000149011612
  const auto parsed = nlohmann::json::parse(text);          // read back as double, as any reader would
  for (const auto& [key, expected] : {std::pair<const char*, float>{"noise", 6.0517535f}, {"bic", 812.5f}}) {
    SCOPED_TRACE(key);
    // The short text is read as a double and then narrowed. It need not equal the widened float,
    // only lead back to the same float.
    EXPECT_EQ(static_cast<float>(parsed["samples"][0][key].get<double>()), expected);
  }
  EXPECT_EQ(static_cast<float>(parsed["noise_level"].get<double>()), 6.0517535f);
  // A float that needs all nine significant digits survives too.
  TAnalysisReport report;
  // The next float above one third, a neighbour that is easily lost: text cut a digit short could
  // read back as another float.
  const float awkward = std::nextafter(1.0f / 3.0f, 1.0f);
  report.Samples.emplace_back().Mean = {awkward};
  const auto back = nlohmann::json::parse(ReportJsonText(report));
  EXPECT_EQ(static_cast<float>(back["samples"][0]["mean"][0].get<double>()), awkward);
}

// The level is written as the double the filtration compared with, in 17
// significant digits, not as the float's shortest text.
TEST(JsonReport, NoiseLevelReadsBackAsTheComparedDouble) {
  // The first three levels start as floats, so their 17-digit text differs from the short one.
  // -3.97 was never a float, and 6.0 shows that a whole number keeps its decimal point and gets no
  // padding zeros.
  const struct {
    double level;
    const char* text;
  } cases[] = {
      {static_cast<double>(6.0517535f), "6.0517535209655762"},  // float text 6.0517535
      {static_cast<double>(3.2838f), "3.2837998867034912"},     // float text 3.2838
      {static_cast<double>(1e-5f), "9.9999997473787516e-06"},   // float text 1e-05
      {-3.97, "-3.9700000000000002"},                           // a double that is no float
      {6.0, "6.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TAnalysisReport report = SampleReport();
    report.NoiseLevel = c.level;
    const std::string text = ReportJsonText(report);
    // The line break and indent before the key and the comma after the number pin the complete
    // text, so extra digits would fail. The comma also requires that another key follows.
    EXPECT_NE(text.find(std::string("\n  \"noise_level\": ") + c.text + ",\n"), std::string::npos) << text;
    EXPECT_EQ(nlohmann::json::parse(text)["noise_level"].get<double>(), c.level);
    // Equal to the double 6.0517535, which the widened float is not. The same quantity thus
    // appears in two forms: short for the sample, full for the level.
    EXPECT_EQ(nlohmann::json::parse(text)["samples"][0]["noise"], 6.0517535);  // the sample's own is a float
  }
}

TEST(JsonReport, MissingValuesAreNull) {
  TAnalysisReport report;
  report.Samples.emplace_back().Name = "A";
  // JSON has no way to write a NaN, so the writer needs a replacement for it.
  report.Samples[0].Mean = {std::numeric_limits<float>::quiet_NaN()};
  // Looks at the values before they become text. An untouched report and sample must give null,
  // not 0, which would read as a measured result.
  const TJson json = ReportJson(report);
  EXPECT_TRUE(json["noise_level"].is_null());
  EXPECT_TRUE(json["samples"][0]["noise"].is_null());
  EXPECT_TRUE(json["samples"][0]["bic"].is_null());
  EXPECT_TRUE(json["rows"]["removed"].is_null());
  EXPECT_TRUE(json["settings"]["seed"].is_null());
  EXPECT_NE(ReportJsonText(report).find("null"), std::string::npos);
}

TEST(JsonReport, TextThatIsNotUtf8IsReplacedNotRefused) {
  TAnalysisReport report;
  report.AnalysisName = "Probe \xB5g";  // a Latin-1 micro sign
  const std::string text = ReportJsonText(report);
  // The lone byte B5 is not valid UTF-8 and becomes U+FFFD, the three bytes EF BF BD, while the
  // text around it stays. By default nlohmann's dump throws on such input, which would lose the
  // whole report over one name.
  EXPECT_EQ(TJson::parse(text)["analysis_name"], "Probe \xEF\xBF\xBDg");
}

// A header's name is tried first and a position counted from 1 second. So 4 gives index 3, while 2
// gives index 2, the header of that name, and not index 1. Names are matched with their case, so
// probe finds nothing.
TEST(TableChoices, ColumnsByNameOrPosition) {
  const std::vector<std::string> headers{"Probe", "01005", "2", "S 3"};
  struct TCase {
    std::string Text;
    // Counted from 0, unlike the positions in the text; empty when nothing matches.
    std::optional<int> Column;
  };
  const std::vector<TCase> cases = {
      {"Probe", 0},
      {"S 3", 3},
      {"01005", 1},
      {"1", 0},
      {"4", 3},
      {"2", 2},  // a header named "2" wins over the position 2
      {"5", std::nullopt},
      {"0", std::nullopt},
      {"-1", std::nullopt},
      {"probe", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FindColumn(headers, c.Text), c.Column);
  }
}

TEST(TableChoices, DataAndAnnotationColumns) {
  const std::vector<std::string> headers{"Gene", "S1", "S2"};
  // S2 is found by name and 2 as the second column, S1. Naming S2 twice is harmless, because the
  // result holds one flag for each header and not a list of picks.
  const auto data = ResolveDataColumns(headers, {"S2", "2", "S2"});
  EXPECT_EQ(data.Error, "");
  EXPECT_EQ(data.Flags, (std::vector<bool>{false, true, true}));
  // One good entry does not save the list: the error must name both the option and the entry that
  // was not found.
  const auto unknown = ResolveDataColumns(headers, {"S1", "S9"});
  EXPECT_NE(unknown.Error.find("--columns"), std::string::npos);
  EXPECT_NE(unknown.Error.find("S9"), std::string::npos);

  // -1 tells that no annotation column is wanted, which is a valid answer and not an error.
  EXPECT_EQ(ResolveAnnotationColumn(headers, "none").Column, -1);
  EXPECT_EQ(ResolveAnnotationColumn(headers, "S1").Column, 1);
  EXPECT_EQ(ResolveAnnotationColumn(headers, "3").Column, 2);
  EXPECT_NE(ResolveAnnotationColumn(headers, "4").Error.find("--annotation"), std::string::npos);
}

// The bar has 30 cells, so 50 percent fills 15 of them. The number is padded to three places to
// keep the width steady, and an empty message leaves no blanks at the end.
TEST(Console, ProgressBarText) {
  EXPECT_EQ(TConsole::ProgressText(0, "Fitting models..."),
            "[..............................]   0%  Fitting models...");
  EXPECT_EQ(TConsole::ProgressText(50, ""), "[###############...............]  50%");
  EXPECT_EQ(TConsole::ProgressText(100.0f, ""), "[##############################] 100%");
  // Values above 100 are held at the full bar, and NaN counts as 0, so neither can produce a bar
  // of the wrong length.
  EXPECT_EQ(TConsole::ProgressText(250.0f, ""), TConsole::ProgressText(100.0f, ""));
  EXPECT_EQ(TConsole::ProgressText(std::numeric_limits<float>::quiet_NaN(), ""),
            TConsole::ProgressText(0, ""));
}

// The flag given to the constructor says whether the stream is a terminal. Without one, no bar and
// no control codes may reach the stream, which keeps a redirected log plain text.
TEST(Console, BarIsWipedBeforeALogLineAndNeverDrawnOffATerminal) {
  test::TCapturedStream terminal;
  TConsole withBar(terminal.Get(), true);
  withBar.Progress(40, "Fitting models...");
  withBar.Progress(40, "Fitting models...");  // unchanged: not drawn again
  withBar.WriteLine("[12:00:00] line");
  withBar.WriteLine("[12:00:01] next");
  // A carriage return with the erase code clears the line before the bar is drawn and again before
  // the first log line. The second log line has no erase code, because no bar is left to wipe.
  EXPECT_EQ(terminal.Text(), "\r\033[K" + TConsole::ProgressText(40, "Fitting models...") +
                                 "\r\033[K[12:00:00] line\n[12:00:01] next\n");

  test::TCapturedStream file;
  TConsole withoutBar(file.Get(), false);
  withoutBar.Progress(40, "Fitting models...");
  // With no bar on show this must write nothing, as the expected text below holds only the log
  // line.
  withoutBar.ClearProgress();
  withoutBar.WriteLine("[12:00:00] line");
  EXPECT_EQ(file.Text(), "[12:00:00] line\n");
}

TEST(InterruptWatcher, CallsOnceWhenTheFlagIsSetAndNeverOtherwise) {
  std::atomic<bool> flag{false};
  // Atomic because the callback raises it on the watching thread while the test reads it here.
  std::atomic<int> calls{0};
  // The destructor joins the watching thread, so every look it took at the
  // flag is over when the count is read.
  {
    TInterruptWatcher quiet(&flag, [&] { ++calls; });
  }
  EXPECT_EQ(calls.load(), 0);
  {
    TInterruptWatcher watcher(&flag, [&] { ++calls; });
    flag = true;
    // Only an upper limit for a slow machine; the loop ends at the first call. A fixed wait would
    // be either too short at times or slow on every run.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (calls.load() == 0 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(calls.load(), 1);
  }
  // Read again after the destructor has joined the thread, since a second call could still have
  // come after the check inside the block.
  EXPECT_EQ(calls.load(), 1);  // the flag stays set; the watcher called only once
  // A null flag must be accepted. There is no count to check afterwards: the test passes if
  // construction and destruction both return.
  TInterruptWatcher nothingToWatch(nullptr, [&] { ++calls; });
}

}  // namespace
}  // namespace quillon::cli
