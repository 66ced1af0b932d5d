// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One table per choice: every summarisation with the names each front end
// shows or takes and the function that does it. The command line's options
// and help, the settings file, the window's list and the bindings' names are
// read from here, so a new summarisation is one row and its function.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/AnalysisSettings.h"
#include "core/RowSummaries.h"

namespace quillon {

using TRowSummary = float (*)(std::span<float> row, TSummaryContext& context);

struct TSummaryChoice {
  TFilterType Type;
  std::string_view Keyword;  // what the command line and the bindings take: "S"
  // The item of the configuration page's list, also the key of its Polish
  // text and the log's "Method: " line.
  std::string_view Label;
  int SettingsCode;  // the item index the settings file stores
  // The fitted sample's name in tables and figure file names; empty for one
  // fitted sample per column.
  std::string_view SampleLabel;
  std::string_view AxisTitle;  // the chart's value axis, English and Polish
  std::string_view AxisTitlePolish;
  // The configuration page's description under the list (translated through
  // the Polish texts, keyed by itself).
  std::string_view Description;
  std::string_view HelpName;  // the command line help's short name: "signal mean (log)"
  TRowSummary Summary;        // nullptr: every sample is fitted apart
  bool NeedsTwoColumns;       // a row variance
  bool TTestAllowed;          // "t-test filtering" makes sense of its values
  bool UsesLibrarySizes;      // the summary reads the columns' sums
};

std::span<const TSummaryChoice> SummaryChoices();
// The row of a type; every TFilterType has one.
const TSummaryChoice& SummaryChoiceOf(TFilterType type);
std::optional<TFilterType> SummaryOfKeyword(std::string_view keyword);
std::optional<TFilterType> SummaryOfSettingsCode(int code);
// "S|V|LV|IS|C" and "\"S\", \"V\", ..." for help texts and messages.
std::string SummaryKeywordList(std::string_view separator, bool quoted = false);

}  // namespace quillon
