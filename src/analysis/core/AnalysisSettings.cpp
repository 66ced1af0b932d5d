#include "core/AnalysisSettings.h"

#include <algorithm>

namespace quillon {

const char* FilterTypeText(TFilterType type) {
  switch (type) {
    case TFilterType::Signal:
      return "S - Signal Mean (Log)";
    case TFilterType::Variance:
      return "V - Variance";
    case TFilterType::LogVariance:
      return "LV - Log Variance";
    case TFilterType::IndividualSample:
      return "IS - Individual Sample";
  }
  return "";
}

const char* ScaleText(TScale scale) { return scale == TScale::Linear ? "Linear" : "Logarithmic"; }

const char* SummarySampleLabel(TFilterType type) {
  switch (type) {
    case TFilterType::Signal:
      return "Average signal";
    case TFilterType::Variance:
      return "Signal variance";
    case TFilterType::LogVariance:
      // Misspelt on purpose: figure file names and tables have always carried it.
      return "Sgnal log variance";
    case TFilterType::IndividualSample:
      return "";
  }
  return "";
}

int TImportChoices::CheckedCount() const {
  return static_cast<int>(std::count(DataColumns.begin(), DataColumns.end(), true));
}

}  // namespace quillon
