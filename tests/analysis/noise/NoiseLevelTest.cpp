/*
 * Checks how a noise level is chosen from fitted mixture models and what the choice leaves behind.
 * A method marks leading components as noise and picks a stored intersection row, whose first
 * value is the level; the selection then writes that level into the analysis, colours the
 * components and logs its steps. The helpers that find the boundary and the row are tested first,
 * then the whole selection through TSelectionRun, and last the warning for a level that keeps no
 * row or every row. A level that cannot be found is NaN throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "noise/IntersectionChoice.h"
#include "run/AnalysisSteps.h"

using namespace quillon;

namespace {

// With a removing filtration, red marks the components to be removed and green those kept; blue
// replaces red when rows are only marked in a new column.
constexpr std::uint32_t Red = ColourLightRed, Green = ColourLightGreen, Blue = ColourBlue;

// A model of K components with the given intersection rows stored.
TFitResult Model(int K, const std::vector<TIntersectionRow>& rows) {
  // Weights are equal, means are 0, 1, 2 and so on, and deviations are 0.5. A row reads (level,
  // component before it, component that takes over), so {2.0f, 1, 2} says component 2 takes over
  // from component 1 at 2.0.
  TFitResult result;
  result.Kcomp = K;
  for (int i = 0; i < K; ++i) {
    result.alpha.push_back(1.0f / static_cast<float>(K));
    result.mi.push_back(static_cast<float>(i));
    result.sigma.push_back(0.5f);
  }
  // ISct tells how many leading entries of IStab count; later entries are to be ignored.
  result.ISct = static_cast<int>(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) result.IStab[r] = rows[r];
  return result;
}

// Holds what one selection needs. Log has to stay declared before Analysis, because members are
// initialised in declaration order and Analysis is built on Log.
struct TSelectionRun {
  TRecordingLog Log;
  TAnalysis Analysis{Log};
  std::atomic<bool> Abort{false};

  // The fixed last argument, 7, keeps K-means repeatable. The call changes Analysis, so a second
  // Select on the same object starts from the first one's results.
  TNoiseSelection Select(const TNoiseChoice& choice) { return SelectNoiseLevel(Analysis, choice, Abort, 7); }
};

// The manual count and index stay at their defaults, which stand for an empty list; tests of a
// manual choice set both themselves.
TNoiseChoice Choice(TNoiseMethod method, TFiltrationMethod filtration = TFiltrationMethod::RemoveLow) {
  TNoiseChoice choice;
  choice.Method = method;
  choice.Filtration = filtration;
  return choice;
}

}  // namespace

TEST(LabelBoundary, LeadingRunIsNoiseAndTheLastChangeIsTheBoundary) {
  struct TCase {
    TIntTab1d labels;
    std::vector<bool> noise;
    // Index of the first component after the last label change, or 0 when the label never changes.
    // In {0, 1, 0, 1} only component 0 is noise, yet the boundary is 3, so the two results need
    // not meet.
    int boundary;
  } cases[] = {
      {{0, 0, 1, 1, 1}, {true, true, false, false, false}, 2},
      {{1, 1, 0, 0, 0}, {true, true, false, false, false}, 2},
      {{0, 1, 0, 1}, {true, false, false, false}, 3},
      {{0, 0, 0}, {true, true, true}, 0},
      {{1}, {true}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.labels));
    // Only changes between neighbouring labels matter, not their values: {0, 0, 1, 1, 1} and {1,
    // 1, 0, 0, 0} give the same answer.
    const TLabelBoundary result = LabelBoundary(c.labels);
    EXPECT_EQ(result.Noise, c.noise);
    EXPECT_EQ(result.Boundary, c.boundary);
  }
}

TEST(LabelBoundary, KMeansLabelsPickTheLastRowEnteringTheBoundary) {
  const TFitResult model = Model(5, {{1.0f, 0, 1}, {2.0f, 1, 2}, {3.0f, 2, 3}, {3.5f, 3, 2}, {4.0f, 2, 4}});
  // The boundary is component 2, entered by row 1 at 2.0 and again by row 3 at 3.5; the later row
  // wins.
  EXPECT_EQ(PickFromLabels(model, {0, 0, 1, 1, 1}).Row, 3);
  EXPECT_EQ(PickFromLabels(model, {1, 1, 0, 0, 0}).Row, 3);
  // The last change is at component 3, which only row 2 enters.
  EXPECT_EQ(PickFromLabels(model, {0, 1, 0, 1, 1}).Row, 2);
  // A failed clustering (one label throughout) marks nothing, even where
  // component 0 takes over again.
  EXPECT_EQ(PickFromLabels(Model(2, {{1.0f, 0, 1}, {5.0f, 1, 0}}), {0, 0}).Row, -1);
}

TEST(LastRowEntering, SearchesOnlyTheStoredRows) {
  TFitResult model = Model(3, {{1.0f, 0, 1}, {2.0f, 1, 2}});
  // This entry would match a search for component 1, so finding row 0 proves that the search stops
  // at ISct.
  model.IStab[5] = {9.0f, 0, 1};  // beyond ISct
  EXPECT_EQ(LastRowEntering(model, 1), 0);
  // A count above the capacity must be cut to 99, indices 0 to 98. The entry at index 99 is a
  // decoy: the answer has to be row 5, which the larger count now brings into range.
  model.ISct = 150;  // only 99 rows are kept
  model.IStab[99] = {9.5f, 0, 1};
  EXPECT_EQ(LastRowEntering(model, 1), 5);
  EXPECT_EQ(LastRowEntering(model, 2), 1);
  // No row enters component 7, and -1 says so; 0 could not, being a valid row.
  EXPECT_EQ(LastRowEntering(model, 7), -1);
  // The stored index must equal the whole number exactly.
  model.IStab[5][2] = 1.0001f;
  EXPECT_EQ(LastRowEntering(model, 1), 0);
}

TEST(SelectNoiseLevel, MethodsOnTheFirstModel) {
  struct TCase {
    const char* name;
    TFitResult model;
    TNoiseChoice choice;
    double level;  // NaN: not selected
    std::vector<bool> noise;
    std::string methodLine;
  };
  TNoiseChoice manualThird = Choice(TNoiseMethod::Manual);
  // Four entries are offered although the model stores three rows. Index 2 is the last one backed
  // by a row; index 3 is within the count but has no row behind it, so it yields no level.
  manualThird.ManualCount = 4;
  manualThird.ManualIndex = 2;
  TNoiseChoice manualBeyond = manualThird;
  manualBeyond.ManualIndex = 3;
  TNoiseChoice manualNone = manualThird;
  // A list with entries but no selection: components still get colours, all green, unlike with an
  // empty list.
  manualNone.ManualIndex = -1;
  const double none = std::nan("");
  const std::vector<TIntersectionRow> fourRows{{1.0f, 0, 1}, {2.0f, 1, 2}, {3.0f, 2, 3}};
  // Top-3 treats the last three components as signal. With five, that starts at component 2,
  // entered at 2.0 and 4.0, and the later level wins; with three, nothing is left to be noise.
  // First looks for the last entry into component 1, so {2, 1} at 3.0 beats {0, 1} at 1.0. A
  // single component is marked as noise by First and K-means, but without an intersection there is
  // no level.
  const TCase cases[] = {
      {"Top-3 with three components",
       Model(3, {{1.0f, 0, 1}, {2.0f, 1, 2}}),
       Choice(TNoiseMethod::Top3),
       none,
       {false, false, false},
       "   Method: Top-3"},
      {"Top-3 with five components",
       Model(5, {{1.0f, 0, 1}, {2.0f, 1, 2}, {3.0f, 2, 3}, {4.0f, 3, 2}, {5.0f, 2, 4}}),
       Choice(TNoiseMethod::Top3),
       4.0,
       {true, true, false, false, false},
       "   Method: Top-3"},
      {"First component, one row",
       Model(2, {{1.5f, 0, 1}}),
       Choice(TNoiseMethod::First),
       1.5,
       {true, false},
       "   Method: First"},
      {"First component dominating twice",
       Model(3, {{1.0f, 0, 1}, {2.0f, 1, 2}, {3.0f, 2, 1}}),
       Choice(TNoiseMethod::First),
       3.0,
       {true, false, false},
       "   Method: First"},
      {"First component, one component",
       Model(1, {}),
       Choice(TNoiseMethod::First),
       none,
       {true},
       "   Method: First"},
      {"Manual, third entry",
       Model(4, fourRows),
       manualThird,
       3.0,
       {true, true, true, false},
       "   Method: Manual"},
      {"Manual, entry beyond the rows",
       Model(4, fourRows),
       manualBeyond,
       none,
       {false, false, false, false},
       "   Method: Manual"},
      {"Manual, nothing selected",
       Model(4, fourRows),
       manualNone,
       none,
       {false, false, false, false},
       "   Method: Manual"},
      {"K-means, one component",
       Model(1, {}),
       Choice(TNoiseMethod::KMeans),
       none,
       {true},
       "   Method: K-means"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSelectionRun run;
    run.Analysis.FitResults = {c.model};
    // A leftover from an earlier selection. A failed one must replace it with NaN, or later steps
    // would filter by an outdated level.
    run.Analysis.SelectedNoiseLevel = 99.0;
    const TNoiseSelection s = run.Select(c.choice);
    EXPECT_TRUE(s.Ran);
    EXPECT_EQ(s.NoiseComponents, c.noise);
    ASSERT_EQ(s.Colours.size(), c.noise.size());
    for (std::size_t i = 0; i < c.noise.size(); ++i) EXPECT_EQ(s.Colours[i], c.noise[i] ? Red : Green) << i;
    const auto lines = run.Log.Messages();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[3] Noise level selection");
    // rfind with position 0 tests for a prefix; the rest of the line varies with the model.
    EXPECT_EQ(lines[3].rfind("   Note: levels by method: K-means ", 0), 0u) << lines[3];
    // The chosen automatic method's entry is the chosen level itself.
    ASSERT_EQ(s.Levels.size(), 3u);
    // Levels holds the three automatic methods, so in the manual cases no entry matches and the
    // loop checks nothing.
    for (const TMethodLevel& entry : s.Levels) {
      if (entry.Method != c.choice.Method) continue;
      // Two NaN levels count as agreeing, which == alone would deny.
      EXPECT_TRUE(entry.Level == s.Level || (std::isnan(entry.Level) && std::isnan(s.Level)));
    }
    EXPECT_EQ(lines[1], c.methodLine);
    if (std::isnan(c.level)) {
      EXPECT_TRUE(std::isnan(s.Level));
      EXPECT_TRUE(std::isnan(run.Analysis.SelectedNoiseLevel));
      EXPECT_TRUE(std::isnan(run.Analysis.FitResults[0].Noise));
      EXPECT_FALSE(s.NextEnabled);
      EXPECT_EQ(lines[2], "   Noise level could not be selected");
    } else {
      EXPECT_EQ(s.Level, c.level);
      EXPECT_EQ(run.Analysis.SelectedNoiseLevel, c.level);
      // The model stores its level as float while the analysis keeps a double, hence the cast.
      EXPECT_EQ(run.Analysis.FitResults[0].Noise, static_cast<float>(c.level));
      EXPECT_TRUE(s.NextEnabled);
    }
    EXPECT_EQ(s.SampleLevels.size(), 1u);
  }
}

TEST(SelectNoiseLevel, LogsTheLevelInTheUsersNumberFormat) {
  for (const char sep : {'.', ','}) {
    TSelectionRun run;
    run.Analysis.DecimalSeparator = sep;
    run.Analysis.FitResults = {Model(2, {{1.5f, 0, 1}})};
    run.Select(Choice(TNoiseMethod::First));
    const auto lines = run.Log.Messages();
    ASSERT_EQ(lines.size(), 4u);
    // Levels are logged with five decimals, in the separator set for the analysis. Two components
    // leave Top-3 without a level, while K-means and First both arrive at the single row, 1.5.
    EXPECT_EQ(lines[2], std::string("   Selected noise level:  1") + sep + "50000");
    // No table is loaded, so every level keeps its 0 rows.
    EXPECT_EQ(lines[3], std::string("   Note: levels by method: K-means 1") + sep + "50000 keeps 0 rows (0" +
                            sep + "0%); Top-3 none; First 1" + sep + "50000 keeps 0 rows (0" + sep + "0%)");
  }
}

TEST(SelectNoiseLevel, ManualWithAnEmptyListDecidesNothing) {
  TSelectionRun run;
  run.Analysis.FitResults = {Model(3, {{1.0f, 0, 1}, {2.0f, 1, 2}})};
  // Without a manual count there is no list to choose from, so the colours and noise flags stay
  // empty and the method line ends without a name. K-means still reports 2.00000, the row entering
  // component 2, and First 1.00000, the row entering component 1.
  const TNoiseSelection s = run.Select(Choice(TNoiseMethod::Manual));
  EXPECT_TRUE(s.Colours.empty());
  EXPECT_TRUE(s.NoiseComponents.empty());
  EXPECT_FALSE(s.NextEnabled);
  // The other methods' levels are still offered.
  EXPECT_EQ(
      run.Log.Messages(),
      (std::vector<std::string>{
          "[3] Noise level selection", "   Method: ", "   Noise level could not be selected",
          "   Note: levels by method: K-means 2.00000 keeps 0 rows (0.0%); Top-3 none; First 1.00000 keeps "
          "0 rows (0.0%)"}));
}

TEST(SelectNoiseLevel, ColoursFollowTheFiltrationMethod) {
  struct TCase {
    TFiltrationMethod method;
    // Component 0 is the noise in all three cases and the level stays 1.25. RemoveLow paints it
    // red; RemoveHigh swaps the colours, because there the components above the level go;
    // AddColumn removes nothing and shows it in blue.
    std::vector<std::uint32_t> colours;
  } cases[] = {{TFiltrationMethod::RemoveLow, {Red, Green, Green}},
               {TFiltrationMethod::RemoveHigh, {Green, Red, Red}},
               {TFiltrationMethod::AddColumn, {Blue, Green, Green}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    TSelectionRun run;
    run.Analysis.FitResults = {Model(3, {{1.25f, 0, 1}, {2.0f, 1, 2}})};
    const TNoiseSelection s = run.Select(Choice(TNoiseMethod::First, c.method));
    EXPECT_EQ(s.Colours, c.colours);
    EXPECT_EQ(s.Level, 1.25);
  }
}

TEST(SelectNoiseLevel, KMeansSplitsTheComponentsIntoLowAndHigh) {
  TFitResult model;
  model.Kcomp = 4;
  model.alpha = {0.40f, 0.35f, 0.15f, 0.10f};
  // The means form two clear groups, 1.0 and 1.4 against 10.0 and 10.5, so the label changes once,
  // at component 2. The row entering component 2 is the second, which puts the level at 6.1.
  model.mi = {1.0f, 1.4f, 10.0f, 10.5f};
  model.sigma = {0.5f, 0.6f, 0.5f, 0.4f};
  model.ISct = 3;
  model.IStab[0] = {1.2f, 0, 1};
  model.IStab[1] = {6.1f, 1, 2};
  model.IStab[2] = {10.2f, 2, 3};
  TSelectionRun run;
  run.Analysis.FitResults = {model};
  const TNoiseSelection s = run.Select(Choice(TNoiseMethod::KMeans));
  EXPECT_EQ(s.NoiseComponents, (std::vector<bool>{true, true, false, false}));
  // 6.1 has no exact binary form, so the expected value must take the same way from float to
  // double; the double literal 6.1 would differ.
  EXPECT_EQ(s.Level, static_cast<double>(6.1f));
  EXPECT_EQ(run.Log.Messages()[1], "   Method: K-means");
}

TEST(SelectNoiseLevel, IndividualSamplesUseTheLowestFirstComponentLevel) {
  TSelectionRun run;
  run.Analysis.Settings.FilterType = TFilterType::IndividualSample;
  run.Analysis.FitResults = {Model(2, {{2.0f, 0, 1}}), Model(1, {}), Model(3, {{1.5f, 0, 1}, {4.0f, 1, 2}})};
  // Top-3 is asked for, but with individual samples First is used, as the log below shows. Own
  // levels are 2.0, none and 1.5; the sample without one is skipped and the lowest becomes the
  // table's level.
  const TNoiseSelection s = run.Select(Choice(TNoiseMethod::Top3));
  EXPECT_EQ(s.Level, 1.5);
  ASSERT_EQ(s.SampleLevels.size(), 3u);
  EXPECT_EQ(s.SampleLevels[0], 2.0);
  EXPECT_TRUE(std::isnan(s.SampleLevels[1]));
  EXPECT_EQ(s.SampleLevels[2], 1.5);
  EXPECT_EQ(s.NoiseComponents, (std::vector<bool>{true, false}));  // the first sample's model
  // The first model receives the table's level, 1.5, and not its own 2.0, which stays available in
  // SampleLevels.
  EXPECT_EQ(run.Analysis.FitResults[0].Noise, 1.5f);
  EXPECT_EQ(run.Analysis.SelectedNoiseLevel, 1.5);
  // Three lines instead of four: the comparison of methods is left out for several samples.
  EXPECT_EQ(run.Log.Messages(), (std::vector<std::string>{"[3] Noise level selection", "   Method: First",
                                                          "   Selected noise level:  1.50000"}));

  // No sample with a level: none for the table.
  run.Analysis.FitResults = {Model(1, {}), Model(1, {})};
  EXPECT_FALSE(run.Select(Choice(TNoiseMethod::First)).NextEnabled);
}

TEST(SelectNoiseLevel, DoesNothingWithoutResultsOrAfterAStop) {
  TSelectionRun empty;
  // A marker value: with no fit results the call must return before it resets the level or logs
  // anything.
  empty.Analysis.SelectedNoiseLevel = 2.0;
  EXPECT_FALSE(empty.Select(Choice(TNoiseMethod::First)).Ran);
  EXPECT_EQ(empty.Analysis.SelectedNoiseLevel, 2.0);
  EXPECT_TRUE(empty.Log.Messages().empty());

  TSelectionRun stopped;
  stopped.Analysis.FitResults = {Model(2, {{1.5f, 0, 1}})};
  // The flag is set before the call, so the selection must not begin: Noise keeps its initial 0
  // instead of becoming 1.5 or NaN.
  stopped.Abort = true;
  EXPECT_FALSE(stopped.Select(Choice(TNoiseMethod::First)).Ran);
  EXPECT_EQ(stopped.Analysis.FitResults[0].Noise, 0.0f);
  EXPECT_TRUE(stopped.Log.Messages().empty());
}

TEST(ExtremeResultWarning, NamesTheOtherMethodsShares) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each entry is (method, level, rows kept). First has neither level nor count and is reported as
  // "no level" rather than as 0 %.
  const std::vector<TMethodLevel> levels{{TNoiseMethod::KMeans, 13.4, 0},
                                         {TNoiseMethod::Top3, 5.2, 2544},
                                         {TNoiseMethod::First, nan, std::nullopt}};
  struct TCase {
    int kept, rows;
    TNoiseMethod chosen;
    char sep;
    std::string warning;
  } cases[] = {
      {0, 5088, TNoiseMethod::KMeans, '.',
       "Warning: the noise level keeps no row of 5088; rows kept by the other methods: Top-3 50.0%, First no "
       "level"},
      {5088, 5088, TNoiseMethod::Manual, ',',
       "Warning: the noise level keeps every row (5088); rows kept by the other methods: K-means 0,0%, Top-3 "
       "50,0%, First no level"},
      {1, 5088, TNoiseMethod::KMeans, '.', ""},
      {5087, 5088, TNoiseMethod::KMeans, '.', ""},
      {0, 0, TNoiseMethod::KMeans, '.', ""},  // no table, nothing to warn of
  };
  // The text appears only at the two extremes, 0 or all rows; 1 and 5087 of 5088 stay silent. The
  // chosen method is left out of the list, so K-means sees Top-3 at 2544 / 5088 = 50.0% and First,
  // while Manual, having no entry, sees all three.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kept) + " of " + std::to_string(c.rows));
    EXPECT_EQ(ExtremeResultWarning(c.kept, c.rows, c.chosen, levels, c.sep), c.warning);
  }
  // Several individual samples have no other methods to name.
  EXPECT_EQ(ExtremeResultWarning(0, 40, TNoiseMethod::First, {}, '.'),
            "Warning: the noise level keeps no row of 40");
}
