// Property: whatever table the reader accepts, "Add result into new column"
// gives back every chosen cell byte for byte, in its row and column, beside
// a result column of "1" and "0".
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "noise/Filtration.h"
#include "run/AnalysisSteps.h"
#include "table/TableImport.h"

namespace quillon {
namespace {

// Cell bytes the reader keeps as they are or has to judge: numbers in either
// decimal symbol, exponents, blanks, quotes, carriage returns, 8-bit bytes.
std::string RandomCell(std::mt19937_64& rng) {
  static const std::string alphabet = "0123456789.,-E eNAx\"'\r;\xe9\xff\x01";
  std::uniform_int_distribution<int> length(0, 12), pick(0, static_cast<int>(alphabet.size()) - 1);
  std::string cell;
  for (int n = length(rng); n > 0; --n) cell += alphabet[static_cast<std::size_t>(pick(rng))];
  return cell;
}

std::string RandomTableText(std::mt19937_64& rng, int rows, int cols) {
  std::string text;
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c > 0) text += '\t';
      text += r == 0 ? "H" + std::to_string(c) : RandomCell(rng);
    }
    text += std::bernoulli_distribution(0.5)(rng) ? "\r\n" : "\n";
  }
  return text;
}

TEST(MarkingKeepsCells, EveryAcceptedTableComesBackUnchanged) {
  std::mt19937_64 rng(20261215);
  test::TTempFolder folder;
  int accepted = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int rows = std::uniform_int_distribution<int>(1, 40)(rng);
    const int cols = std::uniform_int_distribution<int>(1, 6)(rng);
    const std::string file = folder.Write("table.txt", RandomTableText(rng, rows, cols));

    TRecordingLog log;
    TAnalysis analysis(log);
    const TImportResult imported = ImportTableFile(file, analysis.ImportedTable, '.', log);
    if (!imported.Complete) continue;
    ++accepted;
    const TGridTable& table = analysis.ImportedTable;

    // Any columns may be chosen: the texts are copied whatever they hold.
    TImportChoices& choices = analysis.Import;
    choices.DataColumns.assign(static_cast<std::size_t>(table.Cols), false);
    for (std::size_t k = 0; k < choices.DataColumns.size(); ++k)
      choices.DataColumns[k] = std::bernoulli_distribution(0.7)(rng);
    choices.AnnotationColumn = std::uniform_int_distribution<int>(-1, table.Cols - 1)(rng);
    analysis.Settings.FilterType = TFilterType::Signal;
    std::uniform_real_distribution<float> summary(0.0f, 10.0f);
    analysis.RowSummary.resize(static_cast<std::size_t>(table.Rows));
    for (float& value : analysis.RowSummary) value = summary(rng);

    const TFiltrationOutcome outcome = FilterRows(analysis, 5.0, TFiltrationMethod::AddColumn, {});
    ASSERT_TRUE(outcome.Done) << log.Messages().back();
    const TGridTable& marked = analysis.FilteredTable;
    ASSERT_EQ(marked.Rows, table.Rows);

    // Annotation column, result column, then the chosen columns in table order.
    std::vector<int> source;
    if (choices.AnnotationColumn >= 0) source.push_back(choices.AnnotationColumn);
    const std::size_t resultColumn = source.size();
    source.push_back(-1);
    for (std::size_t k = 0; k < choices.DataColumns.size(); ++k)
      if (choices.DataColumns[k]) source.push_back(static_cast<int>(k));
    ASSERT_EQ(marked.Cols, static_cast<int>(source.size()));

    for (std::size_t j = 0; j < static_cast<std::size_t>(table.Rows); ++j) {
      for (std::size_t c = 0; c < source.size(); ++c) {
        const std::string_view cell = marked.Data[j][c];
        if (c == resultColumn)
          EXPECT_EQ(cell, analysis.RowSummary[j] > 5.0f ? "1" : "0");
        else
          EXPECT_EQ(cell, table.Data[j][static_cast<std::size_t>(source[c])])
              << "row " << j << " column " << c;
      }
    }
  }
  // The generator must reach the property, not only the reader's refusals.
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace quillon
