/*
 * Looks up the display texts of the settings and counts the ticked data columns.
 */
#include "core/AnalysisSettings.h"

#include <algorithm>

#include "core/Choices.h"

namespace quillon {

// The bare pointer carries no length, so the Label must end in a null character.
const char* FilterTypeText(TFilterType type) { return SummaryChoiceOf(type).Label.data(); }

const char* ScaleText(TScale scale) { return scale == TScale::Linear ? "Linear" : "Logarithmic"; }

const char* SummarySampleLabel(TFilterType type) { return SummaryChoiceOf(type).SampleLabel.data(); }

int TImportChoices::CheckedCount() const {
  return static_cast<int>(std::count(DataColumns.begin(), DataColumns.end(), true));
}

}  // namespace quillon
