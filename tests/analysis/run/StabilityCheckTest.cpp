// The stability check: repeats of a completed run on the workers, their
// report, its repeatability whatever the number of workers, and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CellGridTesting.h"
#include "run/StabilityCheck.h"
#include "table/TableExport.h"
#include "table/TableImport.h"

using namespace quillon;

namespace {

// 300 rows of one sample on the log scale in five groups far apart (means 1,
// 3, 5, 8 and 11), fitted with five components: every method finds its
// crossing under any seed.
void LoadFiveGroups(TAnalysis& analysis) {
  TGridTable& table = analysis.ImportedTable;
  table = TGridTable{};
  table.Headers = {"Name", "Value"};
  table.Cols = 2;
  std::mt19937 rng(2024);
  // Taking r % 5 interleaves the groups and gives each 60 rows. The closest means are 2 apart,
  // eight times the 0.25 deviation, so the groups practically never overlap.
  const double means[] = {1.0, 3.0, 5.0, 8.0, 11.0};
  for (int r = 0; r < 300; ++r) {
    std::normal_distribution<double> value(means[r % 5], 0.25);
    char cell[32];
    std::snprintf(cell, sizeof cell, "%.4f", value(rng));
    table.Data.AppendRow({"g" + std::to_string(r), cell});
  }
  // Rows is set apart from the cells appended to Data, so it has to change together with the loop
  // bound.
  table.Rows = 300;
  analysis.Import.DataColumns = {false, true};
  analysis.Import.AnnotationColumn = 0;
}

// Equal KMin and KMax pin the number of components, leaving only the seed to vary the fit. Seed 11
// comes back as the report's BaseSeed in the first test.
TFitSettings FiveComponents() {
  TFitSettings settings;
  settings.FilterType = TFilterType::Signal;
  settings.Scale = TScale::Logarithmic;
  settings.InitialConditions = 10;
  settings.KMin = 5;
  settings.KMax = 5;
  settings.Seed = 11;
  return settings;
}

struct TFittedAnalysis {
  TRecordingLog Log;
  TAnalysis Analysis{Log};
  TRunOutcome Run;
  TFittedAnalysis() {
    LoadFiveGroups(Analysis);
    TRunObserver observer;
    TAnalysisRun run(Analysis, FiveComponents(), TNoiseChoice{}, 2, observer);
    // If the run does not start, Run keeps its default value, so tests using this fixture assert
    // the Completed status before relying on anything else.
    if (run.Start()) Run = run.Wait();
  }
};

// What a stability check reads of a completed run, so that each check of a
// test logs into a log of its own.
void CopyRun(const TAnalysis& from, TAnalysis& to) {
  // The target keeps the log it was built with. A field of the analysis that the check newly comes
  // to read must be added here, or the copies would show it the target's default.
  to.Settings = from.Settings;
  to.ImportedTable = from.ImportedTable;
  to.Import = from.Import;
  to.FitDataSet = from.FitDataSet;
  to.FitResults = from.FitResults;
  to.RowSummary = from.RowSummary;
}

std::vector<std::string> Notes(const TRecordingLog& log) {
  std::vector<std::string> notes;
  // Searching backwards from position 0 can match only at the start of a line, so this is a prefix
  // test. Other log lines are dropped, which lets the notes of two checks be compared directly.
  for (const std::string& line : log.Messages())
    if (line.rfind("   Note: over ", 0) == 0) notes.push_back(line);
  return notes;
}

TEST(StabilityCheck, WellSeparatedGroupsGiveOneGroupPerMethodWhateverTheWorkers) {
  TFittedAnalysis fitted;
  ASSERT_EQ(fitted.Run.Status, TRunStatus::Completed);
  std::vector<TStabilityReport> reports;
  std::vector<std::vector<std::string>> notes;
  std::vector<std::string> tables;
  // The same four-seed check runs with one worker and then with three. Reports, notes and exported
  // tables are collected by index, so entry 0 belongs to one worker and entry 1 to three.
  for (const int workers : {1, 3}) {
    SCOPED_TRACE(workers);
    TRecordingLog log;
    TAnalysis copy(log);
    CopyRun(fitted.Analysis, copy);
    TRunObserver observer;
    TStabilityCheck check(copy, 4, TFiltrationMethod::RemoveLow, {}, workers, observer);
    ASSERT_TRUE(check.Start());
    const TStabilityOutcome outcome = check.Wait();
    ASSERT_EQ(outcome.Status, TRunStatus::Completed);
    reports.push_back(outcome.Report);
    notes.push_back(Notes(log));
    tables.push_back(
        GridTableText(StabilityTable(outcome.Report, copy.ImportedTable, copy.Import), TDecimalSymbol::Dot));
  }
  const TStabilityReport& report = reports.front();
  EXPECT_EQ(report.Seeds, 4);
  EXPECT_EQ(report.BaseSeed, 11u);
  ASSERT_EQ(report.Methods.size(), 3u);
  // The run's own levels serve as the reference: the report must list the methods in the same
  // order, and its first repeat must reproduce each level exactly.
  const auto& runLevels = fitted.Run.Noise.Levels;
  ASSERT_EQ(runLevels.size(), 3u);
  for (std::size_t m = 0; m < 3; ++m) {
    const TMethodStability& method = report.Methods[m];
    SCOPED_TRACE(MethodText(method.Method));
    EXPECT_EQ(method.Method, runLevels[m].Method);
    // The first repeat is the run itself.
    EXPECT_EQ(method.Levels.front(), runLevels[m].Level);
    EXPECT_EQ(method.Groups.size(), 1u);
    EXPECT_EQ(method.NoLevel, 0);
    EXPECT_EQ(method.KeptSometimes, 0);
    EXPECT_EQ(method.KeptAlways, *runLevels[m].Kept);
    // With no row kept only sometimes, the rows always kept and never kept must account for the
    // whole table.
    EXPECT_EQ(method.KeptAlways + method.KeptNever, 300);
    // Byte for byte whatever the number of workers.
    EXPECT_EQ(reports[1].Methods[m].Levels, method.Levels);
    EXPECT_EQ(reports[1].Methods[m].KeptBy, method.KeptBy);
  }
  ASSERT_EQ(notes.front().size(), 3u);
  EXPECT_NE(notes.front()[0].find(" K-means gives "), std::string::npos) << notes.front()[0];
  EXPECT_NE(notes.front()[0].find(": 100 % near "), std::string::npos) << notes.front()[0];
  EXPECT_NE(notes.front()[0].find("; no row depends on the seed"), std::string::npos) << notes.front()[0];
  EXPECT_EQ(notes[1], notes[0]);
  EXPECT_EQ(tables[1], tables[0]);
  // Cutting at the newline leaves the carriage return in the header, so this also pins the CR LF
  // line ending. The annotation column comes first, followed by one column per method.
  EXPECT_EQ(tables[0].substr(0, tables[0].find('\n')), "Name\tK-means seeds\tTop-3 seeds\tFirst seeds\r");
}

// Five groups of 84 values fitted with 2 to 8 components from three starts
// each: the chosen model differs between seeds, and so do some methods'
// levels. Two checks of the same seed and count give the same report.
TEST(StabilityCheck, LevelsSplitOverSeedsShowEveryGroupAndTheRowsBetween) {
  TRecordingLog runLog;
  TAnalysis analysis(runLog);
  const TImportResult imported =
      ImportTableFile(QUILLON_FIXTURES "/five_groups.txt", analysis.ImportedTable, '.', runLog);
  ASSERT_TRUE(imported.Complete);
  analysis.Import.DataColumns = imported.DataColumns;
  analysis.Import.AnnotationColumn = imported.AnnotationColumn;
  TFitSettings settings;
  settings.FilterType = TFilterType::IndividualSample;
  settings.Scale = TScale::Logarithmic;
  settings.InitialConditions = 3;
  settings.Seed = 1;
  TRunObserver observer;
  {
    // The inner scope destroys the run object before any check copies the analysis it filled.
    TAnalysisRun run(analysis, settings, TNoiseChoice{}, 2, observer);
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.Wait().Status, TRunStatus::Completed);
  }

  std::vector<TStabilityReport> reports;
  std::vector<std::vector<std::string>> notes;
  for (int check = 0; check < 2; ++check) {
    TRecordingLog log;
    TAnalysis copy(log);
    CopyRun(analysis, copy);
    TStabilityCheck stability(copy, 8, TFiltrationMethod::RemoveLow, {}, 2, observer);
    ASSERT_TRUE(stability.Start());
    const TStabilityOutcome outcome = stability.Wait();
    ASSERT_EQ(outcome.Status, TRunStatus::Completed);
    reports.push_back(outcome.Report);
    notes.push_back(Notes(log));
  }

  // Counts the methods that reach the split-level assertions below, so that the test cannot pass
  // by skipping them all.
  int split = 0;
  const TStabilityReport& report = reports.front();
  ASSERT_EQ(notes.front().size(), report.Methods.size());
  for (std::size_t m = 0; m < report.Methods.size(); ++m) {
    const TMethodStability& method = report.Methods[m];
    SCOPED_TRACE(MethodText(method.Method));
    ASSERT_TRUE(method.RowsJudged());
    EXPECT_EQ(method.KeptAlways + method.KeptNever + method.KeptSometimes, 420);
    // Each of the eight seeds either falls into one level group or yields no level, so the two
    // counts must add up to 8.
    int seeds = method.NoLevel;
    for (const TLevelGroup& group : method.Groups) seeds += group.Seeds;
    EXPECT_EQ(seeds, 8);
    // The comparison below needs at least two groups and a level from every seed, so other methods
    // are left out.
    if (method.Groups.size() < 2 || method.NoLevel > 0) continue;
    // The bounds rely on the groups being in ascending order of level: the top of the first and
    // the bottom of the last enclose the gap.
    ++split;
    // The rows between two groups' levels are kept under some seeds only. A
    // level lies on a value, and a row on a level is not above it.
    const double lowest = method.Groups.front().High, highest = method.Groups.back().Low;
    const auto& values = analysis.ImportedTable;
    int between = 0;
    for (int j = 0; j < values.Rows; ++j) {
      // Compared in single precision, as the filtration compares the values.
      const float v = std::stof(std::string(values.Data.Cell(static_cast<std::size_t>(j), 1)));
      // With bounds 4.0 and 6.0, a value of 6.0 counts, since it is above the low level but not
      // above the high one. A value of 4.0 does not, since neither level keeps it.
      between += v > lowest && v <= highest ? 1 : 0;
    }
    // The count is only a lower bound, because levels inside one group may differ too and make
    // further rows depend on the seed.
    EXPECT_GE(method.KeptSometimes, between);
    // Needed as well because between could be 0, which would make the previous expectation hold
    // for any report.
    EXPECT_GT(method.KeptSometimes, 0);
    const std::string& note = notes.front()[m];
    for (const std::string& share : StabilityTexts(method, 8, '.').Shares)
      EXPECT_NE(note.find(share + " near "), std::string::npos) << note;
    EXPECT_NE(note.find(" rows depend on the seed"), std::string::npos) << note;
  }
  EXPECT_GT(split, 0) << "no method's level split over the seeds";

  for (std::size_t m = 0; m < report.Methods.size(); ++m) {
    EXPECT_EQ(reports[1].Methods[m].Levels, report.Methods[m].Levels);
    EXPECT_EQ(reports[1].Methods[m].KeptBy, report.Methods[m].KeptBy);
  }
  EXPECT_EQ(notes[1], notes[0]);
}

// A fit that waits for the stop flag, and tells when the first one began.
struct TStalledFit {
  std::latch Began{1};
  std::atomic<bool> Counted{false};
  TFitOutcome operator()(const TFitDataSet&, const TSingleFitResults&, TRandomEngine&,
                         const std::atomic<bool>& abort) {
    // Several workers may enter at once, but the latch starts at 1 and must not be counted down
    // below zero. The exchange lets just the first caller through.
    if (!Counted.exchange(true)) Began.count_down();
    while (!abort) std::this_thread::yield();
    return TFitOutcome{};
  }
};

TEST(StabilityCheck, StopsOnCancelAndOnAFailedFit) {
  TFittedAnalysis fitted;
  ASSERT_EQ(fitted.Run.Status, TRunStatus::Completed);
  {
    // Declared before the check, which calls it through a reference, so it is still alive when the
    // check is destroyed. The lambda is needed because a latch and an atomic cannot be copied.
    TStalledFit stalled;
    TRunObserver observer;
    TStabilityCheck check(fitted.Analysis, 3, TFiltrationMethod::RemoveLow, {}, 2, observer, {},
                          [&stalled](const TFitDataSet& d, const TSingleFitResults& t, TRandomEngine& e,
                                     const std::atomic<bool>& abort) { return stalled(d, t, e, abort); });
    ASSERT_TRUE(check.Start());
    // Waiting for the first fit to begin makes the cancel land in the middle of a fit, not before
    // any work. The stalled fit returns only once the abort flag is set, so Wait would hang if
    // Cancel did not raise it.
    stalled.Began.wait();
    check.Cancel();
    EXPECT_EQ(check.Wait().Status, TRunStatus::Interrupted);
    EXPECT_EQ(fitted.Log.Messages().back().rfind("   Stability check was interrupted after ", 0), 0u);
  }
  {
    // The same fitted analysis is used again, so this part also requires that an interrupted check
    // leaves it fit for another start.
    TRunObserver observer;
    TStabilityCheck check(fitted.Analysis, 3, TFiltrationMethod::RemoveLow, {}, 2, observer, {},
                          [](const TFitDataSet&, const TSingleFitResults&, TRandomEngine&,
                             const std::atomic<bool>&) -> TFitOutcome { throw TFitFailure("no values"); });
    ASSERT_TRUE(check.Start());
    EXPECT_EQ(check.Wait().Status, TRunStatus::Failed);
    const auto& lines = fitted.Log.Messages();
    // The line is looked for anywhere in the log, as others may follow it. It has a fixed wording
    // and does not carry the exception's own text.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   Error: Model fitting failed for the provided data"),
              lines.end());
  }
}

// The table is loaded but never fitted. Start must refuse, Wait must still return with NotStarted
// although nothing was launched, and the refusal must leave no line in the log.
TEST(StabilityCheck, NeedsACompletedRun) {
  TRecordingLog log;
  TAnalysis analysis(log);
  LoadFiveGroups(analysis);
  TRunObserver observer;
  TStabilityCheck check(analysis, 3, TFiltrationMethod::RemoveLow, {}, 2, observer);
  EXPECT_FALSE(check.Start());
  EXPECT_EQ(check.Wait().Status, TRunStatus::NotStarted);
  EXPECT_TRUE(log.Messages().empty());
}

}  // namespace
