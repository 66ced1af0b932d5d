#pragma once
// Applying the noise level to the imported table.
#include <atomic>
#include <string>
#include <vector>

#include "core/AnalysisSettings.h"
#include "core/Arrays.h"
#include "noise/NoiseLevel.h"
#include "table/GridTable.h"

namespace quillon {

struct TFiltrationOutcome {
  bool Done = false;     // false for a NaN level (nothing changed) or an unusable significance level
  bool Stopped = false;  // the input's stop ended the judging; Done is false
  int RowsIn = 0;
  int Filtered = 0;  // rows removed
  int Marked = 0;    // rows marked "0" with "Add result into new column"
  int RowsOut = 0;
  int Unjudged = 0;                     // rows with a missing value, kept (or marked "NA") without a verdict
  std::string Summary;                  // the "Filtered rows: ..." label text
  std::vector<std::string> SavedFiles;  // filled by whoever saves the table
  TGridTable Table;                     // the filtered table, when Done
  std::vector<std::string> LogLines;    // for the analysis log, in order
};

// What filtration reads: the imported table (cells and the parsed values of
// the chosen columns), the import page's choices, the last run's row
// summaries and summarisation, and the user's decimal separator.
struct TFiltrationInput {
  const TGridTable& Table;
  const TImportChoices& Import;
  const TTab1d& RowSummary;
  TFilterType FilterType = TFilterType::Signal;
  TScale Scale = TScale::Linear;
  char DecimalSeparator = '.';
  // Read while the rows are tested (t-test, q-value bootstrap), which takes
  // seconds on millions of rows: once true the judging ends as stopped.
  const std::atomic<bool>* Stop = nullptr;
};

// How every row is judged at one level: Passes[j] means kept by "Remove low
// values" and "Remove high values", marked "1" by "Add result into new
// column". Rows left out of the fitting for a missing value pass unjudged.
// Ok is false, with the reason in the log lines, when the rows cannot be
// judged (values or summaries that do not match the table, an unusable
// significance level).
struct TRowVerdicts {
  bool Ok = false;
  bool Stopped = false;  // input.Stop ended the judging (Ok false, nothing logged)
  bool TTest = false;    // t-test filtering was used
  std::vector<bool> Passes;
  int Unjudged = 0;
  std::vector<std::string> LogLines;
};

// Judges the rows of input.Table (their values or summaries; the cells are
// not read) against noiseLevel.
TRowVerdicts JudgeRows(const TFiltrationInput& input, double noiseLevel, TFiltrationMethod method,
                       const TFiltrationSettings& filtration);

// Judges every row of input.Table against noiseLevel and builds the filtered table.
TFiltrationOutcome FilterRows(const TFiltrationInput& input, double noiseLevel, TFiltrationMethod method,
                              const TFiltrationSettings& filtration);

// Sets Kept of every entry with a level to the rows FilterRows would keep at
// that level with the same method and settings (with "Add result into new
// column": the rows it would not mark "0"). Entries without a level, and all
// of them when the table cannot be filtered, are left unset.
void CountKeptRows(std::vector<TMethodLevel>& levels, const TFiltrationInput& input, TFiltrationMethod method,
                   const TFiltrationSettings& filtration);

// Per row of input.Table, whether FilterRows at noiseLevel would keep it
// (with "Add result into new column": not mark it "0"); rows not judged for a
// missing value count as kept. Empty for a NaN level or a table that cannot
// be judged.
std::vector<bool> KeptRows(const TFiltrationInput& input, double noiseLevel, TFiltrationMethod method,
                           const TFiltrationSettings& filtration);

}  // namespace quillon
