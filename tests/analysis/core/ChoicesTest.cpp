// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/Choices.h"

namespace quillon {
namespace {

// Settings files store the summarisation's code, and the window's list has
// the rows in table order: the stored codes may never move, and a row's
// place is its code.
TEST(Choices, SummaryCodesAreStoredFilesCodesAndListPlaces) {
  const std::vector<std::pair<std::string, int>> stored{{"S", 0}, {"V", 1}, {"LV", 2}, {"IS", 3}, {"C", 4}};
  ASSERT_EQ(SummaryChoices().size(), stored.size());
  std::set<std::string> keywords;
  for (std::size_t i = 0; i < SummaryChoices().size(); ++i) {
    const TSummaryChoice& choice = SummaryChoices()[i];
    SCOPED_TRACE(std::string(choice.Keyword));
    EXPECT_EQ(std::string(choice.Keyword), stored[i].first);
    EXPECT_EQ(choice.SettingsCode, stored[i].second);
    EXPECT_EQ(static_cast<int>(choice.Type), choice.SettingsCode);
    EXPECT_EQ(SummaryOfSettingsCode(choice.SettingsCode), choice.Type);
    EXPECT_EQ(SummaryOfKeyword(choice.Keyword), choice.Type);
    EXPECT_EQ(&SummaryChoiceOf(choice.Type), &choice);
    EXPECT_TRUE(keywords.insert(std::string(choice.Keyword)).second);
    // A summarised sample is named in tables and file names; one fitted per
    // column carries the column's name.
    EXPECT_EQ(choice.Summary == nullptr, choice.SampleLabel.empty());
    EXPECT_EQ(choice.Summary == nullptr, choice.AxisTitle.empty());
  }
  EXPECT_FALSE(SummaryOfKeyword("s"));
  EXPECT_FALSE(SummaryOfSettingsCode(5));
  EXPECT_EQ(SummaryKeywordList("|"), "S|V|LV|IS|C");
}

// The counts summary read through the table: deeper libraries do not win,
// and zeros and ones count alike (the signal mean over positive values put
// 0, 0, 0, 5 above 1, 1, 22, 24).
TEST(Choices, CountsSummaryRanksCountsByTheirShare) {
  const TSummaryChoice& counts = SummaryChoiceOf(TFilterType::Counts);
  ASSERT_TRUE(counts.UsesLibrarySizes);
  TSummaryContext context;
  CountsLibraries({1e6, 1e6, 1e6, 1e6}, context);
  std::vector<float> sparse{0, 0, 0, 5};
  std::vector<float> steady{1, 1, 22, 24};
  EXPECT_LT(counts.Summary(sparse, context), counts.Summary(steady, context));
  // The same share of a library twice as deep gives the same log CPM.
  TSummaryContext deeper;
  CountsLibraries({1e6, 2e6}, deeper);
  std::vector<float> shallowRow{10, 10};
  std::vector<float> deepRow{10, 20};
  const float perLibrary = counts.Summary(deepRow, deeper);
  EXPECT_FLOAT_EQ(perLibrary, static_cast<float>(std::log2((10 + 4.0 / 3) / (1e6 + 8.0 / 3) * 1e6)));
  EXPECT_LT(counts.Summary(shallowRow, deeper), perLibrary);
}

}  // namespace
}  // namespace quillon
