#pragma once
// Value snapshots of the choices a step reads when it starts. The desktop
// program fills them from its controls, the command line from its options;
// no routine of the analysis reads a control.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/SettingRanges.h"

namespace quillon {

// Item indices of the configuration page's lists. Each summarisation's names
// and function are its row of core/Choices.h.
enum class TFilterType : int { Signal = 0, Variance = 1, LogVariance = 2, IndividualSample = 3, Counts = 4 };
enum class TScale : int { Linear = 0, Logarithmic = 1 };

const char* FilterTypeText(TFilterType type);  // "S - Signal Mean (Log)", ...
const char* ScaleText(TScale scale);           // "Linear", "Logarithmic"
// The label of the summarised sample: "Average signal", "Signal variance",
// "Sgnal log variance", "Mean log CPM"; empty for IS, whose samples carry
// their column names.
const char* SummarySampleLabel(TFilterType type);

// Whether the first line of a table holds the column names. AnyNumber reads
// it as data when any of its cells looks like a number (the desktop
// program's test), which takes sample names made of digits (patient numbers
// such as 01005) for data. Automatic does so too, except when the line's
// cells in the data columns are whole numbers above rows that are not, or
// whole numbers with leading zeros: those it reads as names.
enum class THeaderMode : int { Automatic = 0, Names = 1, Data = 2, AnyNumber = 3 };

// What to do with a missing value (an empty cell, "NA" or "NaN") in a chosen
// data column: stop the preparation, or leave its row out of the fitting and
// hand it to the filtered table unjudged.
enum class TMissingValues : int { Fail = 0, Skip = 1 };

// What the import page holds: how the first line is read, which columns are
// data, which is the annotation column, the analysis name and where output
// files go.
struct TImportChoices {
  THeaderMode Header = THeaderMode::Automatic;
  TMissingValues Missing = TMissingValues::Fail;
  std::vector<bool> DataColumns;  // one flag per table column
  int AnnotationColumn = -1;      // table column index, -1 for "[no annotation column]"
  std::string AnalysisName;
  std::string OutputFolder;  // with its trailing separator; empty for the working folder
  int CheckedCount() const;
  bool operator==(const TImportChoices&) const = default;
};

// The configuration page at the moment a run starts.
struct TFitSettings {
  TFilterType FilterType = TFilterType::Signal;
  TScale Scale = TScale::Linear;
  int InitialConditions = InitialConditionsRange.Default;
  int KMin = KMinRange.Default;
  int KMax = KMaxRange.Default;
  // item i of "e-2" .. "e-9" means 10^-(2 + i)
  int PrecisionItem = PrecisionItemOf(PrecisionExponentRange.Default);
  int MaxIterations = MaxIterationsRange.Default;
  bool ZeroComponent = false;
  // Added to every count by the counts summary (C), scaled to its library.
  double PriorCount = PriorCountRange.Default;
  int MinSupport = MinSupportRange.Default;  // rows a component must hold; 0: no guard
  bool AutoSave = false;
  std::string AnalysisName;
  std::string OutputFolder;  // with its trailing separator
  // The run seed that makes the random starts, and the noise level selections
  // on the run's results, reproducible. A run started without one draws one
  // from the random device and logs it.
  std::optional<std::uint64_t> Seed;
  bool operator==(const TFitSettings&) const = default;
};

enum class TNoiseMethod : int { KMeans = 0, Top3 = 1, First = 2, Manual = 3 };
enum class TFiltrationMethod : int { RemoveLow = 1, RemoveHigh = 2, AddColumn = 3 };

// The mixture-model page's choices for the noise level and the filtration.
struct TNoiseChoice {
  TNoiseMethod Method = TNoiseMethod::KMeans;
  int ManualCount = 0;  // entries of the manual noise level list
  // Its selected entry, -1 for none. A run fills the list afresh: there -1
  // means the entry the run selects by default, the first.
  int ManualIndex = -1;
  TFiltrationMethod Filtration = TFiltrationMethod::RemoveLow;
  bool operator==(const TNoiseChoice&) const = default;
};

// The hidden t-test controls of the mixture-model page.
struct TFiltrationSettings {
  bool TTest = false;            // "t-test filtering" instead of "Classic"
  bool MultipleTesting = false;  // q-values instead of p-values
  std::string SigLevelText{SignificanceLevelRange.DefaultText};
  std::optional<std::uint64_t> Seed;  // bootstrap generator of the q-values
  // Individual samples: the samples of a row that must lie above the level
  // for it to pass (1: any one). Classic filtration only; the t-test judges a
  // row as a whole.
  int MinSamples = MinSamplesRange.Default;
  bool operator==(const TFiltrationSettings&) const = default;
};

}  // namespace quillon
