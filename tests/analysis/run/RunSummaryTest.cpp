/*
 * Checks how SummariseRun condenses a finished run, without fitting anything. A fixture fills the
 * analysis and the outcome by hand, and each test passes both to SummariseRun with a requested
 * noise choice and an optional filtration outcome. The second sample is deliberately incomplete,
 * so one run shows both present and absent values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "run/RunSummary.h"

using namespace quillon;

namespace {

// A completed two-sample run whose fits and selection are given directly.
struct TFinishedRun {
  // Log must stay declared before Analysis, which is constructed from it; members are initialised
  // in declaration order.
  TStampedLog Log{[](const TLogLine&) {}};
  TAnalysis Analysis{Log};
  TRunOutcome Outcome;

  TFinishedRun() {
    Analysis.ImportedTable.Rows = 50;
    for (const char* name : {"A", "B"}) {
      TFitResult& fit = Analysis.FitResults.emplace_back();
      fit.SampleName = name;
      fit.Nrow = 50;
      fit.Kcomp = 2;
      fit.alpha = {0.4f, 0.6f};
      fit.mi = {1.0f, 5.0f};
      fit.sigma = {0.5f, 1.0f};
      fit.ISct = 1;
      fit.IStab[0] = {2.5f, 0.0f, 1.0f};
    }
    Analysis.FitQueue.resize(3);
    Analysis.FitQueue[2].BIC = 321.5f;
    Outcome.Status = TRunStatus::Completed;
    // Sample A takes task 2, so its Bic is FitQueue[2].BIC, 321.5. Index 7 is outside the three
    // entries, so sample B must get no Bic.
    Outcome.Assembly.ChosenTasks = {2, 7};  // the second index lies past the queue
    Outcome.Assembly.SavedFiles = {"n.txt", "d.txt"};
    Outcome.Noise.Ran = true;
    Outcome.Noise.Method = TNoiseMethod::First;
    Outcome.Noise.SampleLevels = {2.5, std::nan("")};
    Analysis.SelectedNoiseLevel = 2.5;
  }
};

TEST(SummariseRun, SamplesLevelAndMethodComeFromTheRun) {
  TFinishedRun run;
  TNoiseChoice asked;
  // K-means is requested while the outcome records First, and that difference is what makes
  // MethodReplaced true.
  asked.Method = TNoiseMethod::KMeans;
  const TRunSummary summary = SummariseRun(run.Analysis, run.Outcome, asked, nullptr);
  ASSERT_EQ(summary.Samples.size(), 2u);
  EXPECT_EQ(summary.Samples[0].Name, "A");
  EXPECT_EQ(summary.Samples[0].Bic, 321.5f);
  EXPECT_FALSE(summary.Samples[1].Bic);
  EXPECT_EQ(summary.Samples[0].Intersections, std::vector<float>{2.5f});
  EXPECT_EQ(summary.Samples[0].Noise, 2.5f);
  EXPECT_FALSE(summary.Samples[1].Noise);
  EXPECT_EQ(summary.NoiseLevel, 2.5);
  EXPECT_EQ(summary.Method, TNoiseMethod::First);
  EXPECT_TRUE(summary.MethodReplaced);
  EXPECT_FALSE(summary.ManualIndex);
  EXPECT_EQ(summary.Rows.In, 50);
  EXPECT_FALSE(summary.Rows.Out);
  EXPECT_FALSE(summary.AllTablesWritten);  // no filtration yet
}

TEST(SummariseRun, AllTablesWrittenOnlyWhenEveryTableWas) {
  struct TCase {
    std::vector<std::string> FitFiles, FilteredFiles;
    bool Expected;
  };
  const TCase cases[] = {
      {{"n.txt", "d.txt"}, {"f.txt"}, true},
      {{"n.txt"}, {"f.txt"}, false},
      {{"n.txt", "d.txt"}, {}, false},
  };
  for (const auto& c : cases) {
    // The trace number encodes both file counts: the three cases print 21, 11 and 20.
    SCOPED_TRACE(c.FitFiles.size() * 10 + c.FilteredFiles.size());
    TFinishedRun run;
    run.Outcome.Assembly.SavedFiles = c.FitFiles;
    TFiltrationOutcome filtration;
    filtration.Done = true;
    filtration.Filtered = 20;
    // 20 removed and 30 kept add up to the fixture's 50 rows.
    filtration.RowsOut = 30;
    filtration.SavedFiles = c.FilteredFiles;
    const TRunSummary summary = SummariseRun(run.Analysis, run.Outcome, TNoiseChoice{}, &filtration);
    EXPECT_EQ(summary.AllTablesWritten, c.Expected);
    EXPECT_EQ(summary.Files.size(), c.FitFiles.size() + c.FilteredFiles.size());
    EXPECT_EQ(summary.Rows.Removed, 20);
    EXPECT_EQ(summary.Rows.Out, 30);
  }
}

}  // namespace
