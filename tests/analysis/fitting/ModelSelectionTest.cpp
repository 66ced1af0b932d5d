#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "CellGridTesting.h"
#include "run/AnalysisSteps.h"

using namespace quillon;

namespace {

struct TModel {
  TTab1d alpha, mi, sigma;
};

// Two equal components at 2 and 8 on values spread over 0 .. 10: one point at 5.
const TModel TwoAt2And8{{0.5f, 0.5f}, {2, 8}, {1, 1}};
// Three on 0 .. 16: points at 5 and 11.
const TModel ThreeAt2And8And14{{1 / 3.0f, 1 / 3.0f, 1 / 3.0f}, {2, 8, 14}, {1, 1, 1}};
const TModel OneAt5{{1}, {5}, {1}};

TTab1d Spread(float to, int steps) {
  TTab1d x;
  for (int i = 0; i <= steps; ++i) x.push_back(to * static_cast<float>(i) / static_cast<float>(steps));
  return x;
}

TSingleFitResults DoneTask(int sample, const std::string& label, const TModel& model, float bic) {
  TSingleFitResults task;
  task.SampIdx = sample;
  task.SampleLab = label;
  task.Ncomp = static_cast<int>(model.mi.size());
  task.alpha = model.alpha;
  task.mi = model.mi;
  task.sigma = model.sigma;
  task.BIC = bic;
  task.IsStart = task.IsDone = true;
  return task;
}

class ModelSelectionTest : public ::testing::Test {
 protected:
  TRecordingLog Log;
  TAnalysis Analysis{Log};
  TFitSettings Settings;
  std::atomic<bool> Abort{false};

  // One summarised sample with the given values.
  void OneSample(const TTab1d& values) {
    Analysis.FitDataSet = {{values, static_cast<int>(values.size())}};
    Settings.FilterType = TFilterType::Signal;
  }
  // Individual samples, one per chosen column named A, B, C...
  void IndividualSamples(const std::vector<TTab1d>& values) {
    Settings.FilterType = TFilterType::IndividualSample;
    Analysis.ImportedTable.HeadersNum.clear();
    Analysis.FitDataSet.clear();
    for (std::size_t s = 0; s < values.size(); ++s) {
      Analysis.ImportedTable.HeadersNum.push_back(std::string(1, static_cast<char>('A' + s)));
      Analysis.FitDataSet.push_back({values[s], static_cast<int>(values[s].size())});
    }
  }
  TAssembly Assemble() { return AssembleFitResults(Analysis, Settings, Abort); }
};

}  // namespace

TEST_F(ModelSelectionTest, MedianChoosesTheCountAndSmallestBicTheStart) {
  OneSample(Spread(10, 100));
  Settings.KMin = 2;
  Settings.KMax = 3;
  // Medians 20 and 20: the smaller count wins.
  auto twoComponents = [](float bic, float mean) {
    return DoneTask(0, "Average signal", {{0.5f, 0.5f}, {2, mean}, {1, 1}}, bic);
  };
  Analysis.FitQueue = {twoComponents(10, 8), DoneTask(0, "Average signal", ThreeAt2And8And14, 20),
                       twoComponents(20, 8), DoneTask(0, "Average signal", ThreeAt2And8And14, 5),
                       twoComponents(30, 8), DoneTask(0, "Average signal", ThreeAt2And8And14, 40)};
  Assemble();
  EXPECT_EQ(Analysis.FitResults[0].Kcomp, 2);

  // BICs 5, 3, 3, 9, ...: the first of the two 3s; an unfinished task (BIC 0) takes no part.
  const float bics[] = {5, 3, 3, 9, 10, 11, 12, 13, 14, 15};
  Analysis.FitQueue.clear();
  Settings.KMax = 2;
  for (int start = 0; start < 10; ++start)
    Analysis.FitQueue.push_back(twoComponents(bics[start], 6.0f + start));
  TSingleFitResults unfinished = twoComponents(0, 100);
  unfinished.IsDone = false;
  unfinished.mi.clear();
  Analysis.FitQueue.push_back(unfinished);
  const TAssembly assembly = Assemble();
  EXPECT_EQ(assembly.ChosenTasks, std::vector<std::size_t>{1});
  EXPECT_EQ(Analysis.FitResults[0].mi, (TTab1d{2, 7}));
  EXPECT_EQ(Analysis.NoiseLevelTable.Data[0][2], "3.000");
}

TEST_F(ModelSelectionTest, OneSampleGivesItsRowAndTheMinimum) {
  const TTab1d x = Spread(10, 100);
  OneSample(x);
  Settings.KMin = Settings.KMax = 2;
  Analysis.FitQueue = {DoneTask(0, "Average signal", TwoAt2And8, 1234.5678f)};
  const TAssembly assembly = Assemble();

  EXPECT_TRUE(assembly.Complete);
  EXPECT_EQ(Analysis.NoiseLevelTable.Headers, NoiseLevelTableHeaders());
  EXPECT_EQ(Analysis.DecompositionsTable.Headers, DecompositionsTableHeaders());
  EXPECT_EQ(Analysis.NoiseLevelTable.Cols, 8);
  ASSERT_EQ(Analysis.NoiseLevelTable.Rows, 2);
  EXPECT_EQ(quillon::test::CellsOf(Analysis.NoiseLevelTable.Data[0]),
            (std::vector<std::string>{"Average signal", "5.00000", "1234.568", "2", "5.00000", "0.500; 0.500",
                                      "2.000; 8.000", "1.000; 1.000"}));
  EXPECT_EQ(quillon::test::CellsOf(Analysis.NoiseLevelTable.Data[1]),
            (std::vector<std::string>{"Minimum", "5.00000", "", "", "", "", "", ""}));
  EXPECT_EQ(assembly.ChartItems, std::vector<std::string>{"Average signal"});
  EXPECT_EQ(assembly.ManualLevelItems, std::vector<std::string>{"5.00000"});
  EXPECT_EQ(assembly.ManualSelected, 0);

  ASSERT_EQ(Analysis.FitResults.size(), 1u);
  const TFitResult& result = Analysis.FitResults[0];
  EXPECT_EQ(result.SampleName, "Average signal");
  EXPECT_EQ(result.Noise, 5.0f);
  EXPECT_EQ(result.Kcomp, 2);
  EXPECT_EQ(result.Nrow, 101);
  EXPECT_EQ(result.ISct, 1);
  EXPECT_EQ(result.IStab.size(), 100u);
  EXPECT_EQ(result.IStab[0], (TIntersectionRow{5, 0, 1}));
  // The chart's histogram comes with the model: 101 values, round(sqrt(101)) = 10 bins over 0 to 10.
  EXPECT_EQ(result.Histogram.Values, 101);
  EXPECT_EQ(result.Histogram.Centres.size(), 10u);
  EXPECT_EQ(result.Histogram.Smallest, x.front());
  EXPECT_EQ(result.Histogram.Largest, x.back());
  EXPECT_NEAR(result.Histogram.BinWidth, 1.0, 1e-6);
  EXPECT_EQ(result.mi, TwoAt2And8.mi);
  // 101 values in 10 bins of width 1: F = 101. The curve peaks at the means,
  // 0.5 / sqrt(2 pi) (1 + e^-18) per unit, hand-computed; float parameters, so 1e-5 relative.
  const double peak = 0.5 / std::sqrt(2 * std::numbers::pi) * (1 + std::exp(-18.0)) * 101;
  EXPECT_NEAR(Analysis.CurvePeak, peak, peak * 1e-5);
  EXPECT_TRUE(Log.Messages().empty());
}

TEST_F(ModelSelectionTest, SampleWithoutIntersectionsGetsNA) {
  OneSample(Spread(10, 100));
  Settings.KMin = Settings.KMax = 1;
  Analysis.FitQueue = {DoneTask(0, "Average signal", OneAt5, 10)};
  const TAssembly assembly = Assemble();
  const auto& row = Analysis.NoiseLevelTable.Data[0];
  EXPECT_EQ(row[1], "NA");
  EXPECT_EQ(row[4], "NA");
  EXPECT_EQ(Analysis.NoiseLevelTable.Data[1][1], "NA");
  EXPECT_EQ(Analysis.FitResults[0].Noise, 0.0f);
  EXPECT_EQ(Analysis.FitResults[0].ISct, 0);
  EXPECT_TRUE(assembly.ManualLevelItems.empty());
  EXPECT_EQ(assembly.ManualSelected, -1);
}

TEST_F(ModelSelectionTest, IndividualSamplesShareTheirMinimum) {
  struct Case {
    const char* name;
    std::vector<TModel> models;  // per column
    std::string minimum;
    std::vector<std::string> manualItems;
  } cases[] = {
      {"only the second column has points", {OneAt5, ThreeAt2And8And14, OneAt5}, "5.00000", {"5.00000"}},
      {"the smallest of several",
       {ThreeAt2And8And14, {{0.5f, 0.5f}, {2, 4}, {1, 1}}, OneAt5},
       "3.00000",
       {"3.00000"}},
      {"no points anywhere", {OneAt5, OneAt5, OneAt5}, "NA", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IndividualSamples({Spread(16, 160), Spread(16, 160), Spread(16, 160)});
    Settings.KMin = 1;
    Settings.KMax = 3;
    Analysis.FitQueue.clear();
    for (int s = 0; s < 3; ++s)
      Analysis.FitQueue.push_back(DoneTask(s, std::string(1, 'A' + s), c.models[s], 1));
    const TAssembly assembly = Assemble();
    ASSERT_EQ(Analysis.NoiseLevelTable.Rows, 4);
    EXPECT_EQ(Analysis.NoiseLevelTable.Data[3][0], "Minimum");
    EXPECT_EQ(Analysis.NoiseLevelTable.Data[3][1], c.minimum);
    EXPECT_EQ(assembly.ManualLevelItems, c.manualItems);
    EXPECT_EQ(assembly.ManualSelected, c.manualItems.empty() ? -1 : 0);
    EXPECT_EQ(assembly.ChartItems, (std::vector<std::string>{"A", "B", "C"}));
  }
}

TEST_F(ModelSelectionTest, OneOrTwoValuesScaleByTheirRange) {
  struct Case {
    TTab1d values;
    double curvePeak;
  } cases[] = {
      // A single value: width 0, so every scaled density is 0 and the peak reads 1.
      {{3}, 1.0},
      // Two values 1 and 3 in one bin of width 2: F = 4; both sit one deviation from the mean.
      {{1, 3}, 4 * std::exp(-0.5) / std::sqrt(2 * std::numbers::pi)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.size());
    OneSample(c.values);
    Settings.KMin = Settings.KMax = 1;
    Analysis.FitQueue = {DoneTask(0, "Average signal", {{1}, {2}, {1}}, 1)};
    EXPECT_TRUE(Assemble().Complete);
    EXPECT_NEAR(Analysis.CurvePeak, c.curvePeak, c.curvePeak * 1e-6);
    EXPECT_EQ(Analysis.NoiseLevelTable.Data[0][1], "NA");
  }
}

TEST_F(ModelSelectionTest, AutoSaveWritesBothTablesNamedAfterTheAnalysis) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("quillon-selection-" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string prefix = folder.string() + "/";
  struct Case {
    std::string name;
    std::string noiseFile, decompositionsFile;
  } cases[] = {{"exp1", "exp1 [Noise level table].txt", "exp1 [Decompositions table].txt"},
               {"", " [Noise level table].txt", " [Decompositions table].txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log.Clear();
    OneSample(Spread(10, 100));
    Settings.KMin = Settings.KMax = 2;
    Settings.AutoSave = true;
    Settings.AnalysisName = c.name;
    Settings.OutputFolder = prefix;
    Analysis.FitQueue = {DoneTask(0, "Average signal", TwoAt2And8, 1)};
    const TAssembly assembly = Assemble();
    EXPECT_TRUE(std::filesystem::exists(folder / c.noiseFile));
    EXPECT_TRUE(std::filesystem::exists(folder / c.decompositionsFile));
    EXPECT_EQ(assembly.SavedFiles,
              (std::vector<std::string>{prefix + c.noiseFile, prefix + c.decompositionsFile}));
    EXPECT_EQ(Log.Messages(), (std::vector<std::string>{
                                  "   Noise level table was saved to: " + prefix + c.noiseFile,
                                  "   Decompositions table was saved to: " + prefix + c.decompositionsFile}));
  }

  // A folder that cannot be written: both failures are logged and the assembly still completes.
  Log.Clear();
  Settings.OutputFolder = (folder / "missing" / "").string();
  const TAssembly assembly = Assemble();
  EXPECT_TRUE(assembly.Complete);
  EXPECT_TRUE(assembly.SavedFiles.empty());
  const auto messages = Log.Messages();
  ASSERT_EQ(messages.size(), 2u);
  for (const std::string& message : messages) EXPECT_EQ(message.rfind("   Error: ", 0), 0u) << message;
  std::filesystem::remove_all(folder);
}

TEST_F(ModelSelectionTest, StopFlagEndsTheAssemblyBeforeTheSummary) {
  OneSample(Spread(10, 100));
  Settings.KMin = Settings.KMax = 2;
  Settings.AutoSave = true;
  Settings.OutputFolder = "/nonexistent-quillon/";
  Analysis.FitQueue = {DoneTask(0, "Average signal", TwoAt2And8, 1)};
  Abort = true;
  const TAssembly assembly = Assemble();
  EXPECT_FALSE(assembly.Complete);
  EXPECT_EQ(Analysis.NoiseLevelTable.Rows, 0);
  EXPECT_TRUE(assembly.ChartItems.empty());
  EXPECT_TRUE(Log.Messages().empty());
}

bool Logged(const TRecordingLog& log, const std::string& line) {
  const auto lines = log.Messages();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A component that holds a single row of 101 (weight 1/101) with its deviation
// at the floor: the shape EM gives when it shrinks a component onto the top
// value. Its BIC is the lowest, as an unbounded likelihood makes it.
TEST_F(ModelSelectionTest, CollapsedFitsAreNoCandidates) {
  const TTab1d x = Spread(10, 100);
  OneSample(x);
  Settings.KMin = 2;
  Settings.KMax = 3;
  Settings.MinSupport = 5;
  const auto task = [&](const TModel& model, float bic) {
    TSingleFitResults t = DoneTask(0, "Average signal", model, bic);
    t.NRow = static_cast<int>(x.size());
    return t;
  };
  const TModel collapsed{{0.5f, 0.49f, 0.01f}, {2, 8, 10}, {1, 1, 0.001f}};
  // Three starts per count: the collapsed three-component fits have the
  // smaller median, the best start of all is collapsed too.
  Analysis.FitQueue = {task(TwoAt2And8, 100), task(collapsed, 10),   task(TwoAt2And8, 101),
                       task(collapsed, 11),   task(TwoAt2And8, 102), task(ThreeAt2And8And14, 150)};
  TAssembly assembly = Assemble();
  EXPECT_EQ(Analysis.FitResults[0].Kcomp, 2);
  EXPECT_EQ(assembly.ChosenTasks, std::vector<std::size_t>{0});
  ASSERT_EQ(assembly.SetAside.size(), 1u);
  EXPECT_EQ(assembly.SetAside[0].SetAside, 2);
  EXPECT_EQ(assembly.SetAside[0].Fits, 6);
  EXPECT_TRUE(Logged(Log,
                     "   Degenerate fits set aside for Average signal: 2 of 6 (a component holds "
                     "fewer than 5 rows)"));
  // The table marks the two in a column of its own, by count then start.
  const TGridTable& table = Analysis.DecompositionsTable;
  ASSERT_EQ(table.Headers.size(), DecompositionsTableHeaders().size() + 1);
  EXPECT_EQ(table.Headers.back(), DegenerateColumnTitle);
  std::vector<std::string> marks;
  for (int r = 0; r < table.Rows; ++r) marks.emplace_back(table.Data[r][7]);
  EXPECT_EQ(marks, (std::vector<std::string>{"no", "no", "no", "yes", "yes", "no"}));

  // Without the guard the collapsed model wins, as it always did, and the
  // table keeps its usual columns.
  Settings.MinSupport = 0;
  assembly = Assemble();
  EXPECT_EQ(Analysis.FitResults[0].Kcomp, 3);
  EXPECT_EQ(assembly.ChosenTasks, std::vector<std::size_t>{1});
  EXPECT_EQ(Analysis.DecompositionsTable.Headers, DecompositionsTableHeaders());

  // Every fit collapsed: the choice falls back on all of them and the log warns.
  Settings.MinSupport = 5;
  Analysis.FitQueue = {task(collapsed, 10), task(collapsed, 11)};
  Settings.KMin = Settings.KMax = 3;
  assembly = Assemble();
  EXPECT_EQ(assembly.ChosenTasks, std::vector<std::size_t>{0});
  EXPECT_TRUE(Logged(Log,
                     "   Warning: every fit of Average signal (2) is degenerate (a component holds "
                     "fewer than 5 rows); its model was chosen among them"));
}

TEST(FitSupportTest, ASpikeHoldingManyRowsIsNoCollapse) {
  struct TCase {
    const char* what;
    TTab1d alpha, sigma;
    int rows, minSupport;
    bool degenerate;
  } cases[] = {
      {"one row of 5088 at the floor", {0.9998f, 0.0002f}, {1, 0.001f}, 5088, 10, true},
      {"a mass of zeros at the floor", {0.4f, 0.6f}, {0.001f, 1}, 5088, 10, false},
      {"just at the minimum", {0.5f, 0.5f}, {1, 1}, 20, 10, false},
      {"just below it", {0.55f, 0.45f}, {1, 1}, 20, 10, true},
      {"guard off", {0.9998f, 0.0002f}, {1, 0.001f}, 5088, 0, false},
      {"no row count recorded", {0.9998f, 0.0002f}, {1, 0.001f}, 0, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSingleFitResults task;
    task.IsDone = true;
    task.NRow = c.rows;
    task.Ncomp = static_cast<int>(c.alpha.size());
    task.alpha = c.alpha;
    task.sigma = c.sigma;
    task.mi = TTab1d(c.alpha.size(), 0.0f);
    EXPECT_EQ(IsDegenerateFit(task, c.minSupport), c.degenerate);
  }
}
