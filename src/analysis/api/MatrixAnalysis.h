#pragma once
// The analysis of a matrix held in memory, for front ends that live inside
// another language (Python, R): one call fits the models and selects the
// noise level, one judges the rows at that level. Both run the steps the
// command line runs (the run driver, model selection, the noise level, the
// verdicts of the filtration), so the same values, settings and seed give the
// same level, models and kept rows.
//
//   TMatrixView x{values, TValueType::Float64, rows, cols, cols, 1, names};
//   TMatrixRequest request;            // the desktop program's defaults
//   request.Seed = 1;
//   TMatrixFit fit = FitMatrix(x, request);    // throws on bad input
//   TMatrixVerdicts v = JudgeMatrixRows(x, fit, TFiltrationMethod::RemoveLow, {});
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/AnalysisSettings.h"
#include "core/Arrays.h"
#include "core/Records.h"
#include "fitting/SampleCurve.h"  // a model's chart as numbers, for the front ends
#include "noise/NoiseLevel.h"
#include "run/RunSummary.h"

namespace quillon {

// Element types of the matrices front ends hand over; counts often come as integers.
enum class TValueType { Float32, Float64, Int32, Int64 };

// A read-only rows x samples matrix of another program's memory: element
// (r, c) is at Data + r * RowStride + c * ColStride, strides counted in
// elements (so C order, Fortran order and views with steps need no copy).
// NaN marks a missing value; its row is left out of the fitting and not
// judged. ColumnNames name the samples (one per column, or none: "1", "2",
// ...); RowNames (one per row, or none) only serve the messages.
struct TMatrixView {
  const void* Data = nullptr;
  TValueType Type = TValueType::Float64;
  std::size_t Rows = 0;
  std::size_t Cols = 0;
  std::ptrdiff_t RowStride = 0;
  std::ptrdiff_t ColStride = 0;
  std::vector<std::string> ColumnNames;
  std::vector<std::string> RowNames;
  // R's integer matrices mark a missing value by the smallest int32.
  bool IntegerMinIsMissing = false;
};

// Input that cannot be analysed (a wrong shape, a value that is not a
// number, a setting out of range); the message says what and where.
class TMatrixInputError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The caller's interrupt stopped the fitting; nothing was kept.
class TMatrixInterrupted : public std::runtime_error {
 public:
  TMatrixInterrupted() : std::runtime_error("interrupted") {}
};

// A model could not be fitted to the values (none left to fit, or EM failed).
class TMatrixFitFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings of one fit; every default is the desktop program's.
struct TMatrixRequest {
  // Unset: "IS - Individual Sample" for one column, "S - Signal Mean (Log)"
  // for several, as the command line chooses.
  std::optional<TFilterType> Filter;
  std::optional<TScale> Scale;  // unset: judged from the largest value
  TNoiseMethod Method = TNoiseMethod::KMeans;
  int KMin = KMinRange.Default;
  int KMax = KMaxRange.Default;
  int Starts = InitialConditionsRange.Default;
  double Precision = 1e-5;  // a power of ten from 1e-2 to 1e-9
  int Iterations = MaxIterationsRange.Default;
  bool Zero = false;  // one component placed at zero
  // Added to every count by the counts summary "C", scaled to its column's
  // library size; between PriorCountRange's bounds.
  double PriorCount = PriorCountRange.Default;
  // Unset: one is drawn from the random device and reported, so the fit can
  // be repeated.
  std::optional<std::uint64_t> Seed;
  int Threads = 1;
  // How the side-by-side levels count the rows they keep.
  TFiltrationMethod Filtration = TFiltrationMethod::RemoveLow;
  TFiltrationSettings FiltrationSettings;
  // Polled from the calling thread about every 50 ms while the workers fit;
  // true stops the run, and FitMatrix then throws TMatrixInterrupted. A
  // front end checks its interpreter's interrupt here, on its own thread.
  std::function<bool()> Interrupted;
};

// The result of one fit.
struct TMatrixFit {
  TFilterType Filter = TFilterType::Signal;
  TScale Scale = TScale::Logarithmic;
  std::uint64_t Seed = 0;  // the run seed used
  int Threads = 1;
  TMatrixRequest Request;  // as asked (Interrupted dropped), for the summary's settings
  std::size_t Rows = 0;
  std::size_t Cols = 0;
  std::vector<std::string> ColumnNames;
  // The level and each automatic method's level with the rows kept at it,
  // each sample's chosen model, the row count.
  TRunSummary Summary;
  // The chosen model of every sample with its fitted values (for curves).
  TFitResults Models;
  // Of the first sample's model: which components lie below the level.
  std::vector<bool> NoiseComponents;
  // One per row: the row's summary on the fitted scale (S, V, LV; NaN where
  // none, always NaN for IS); whether the row was left out for a missing value.
  std::vector<float> RowSummary;
  std::vector<bool> MissingRows;
  std::vector<std::string> LogLines;  // the analysis log of the run, unstamped
};

// A request with the choices given by name (see Parse*Name below) and the
// counts as a front end takes them; throws TMatrixInputError for an unknown name.
TMatrixRequest NamedRequest(std::string_view filter, std::string_view scale, std::string_view method,
                            int kmin, int kmax, int starts, double precision, int iterations,
                            std::optional<std::uint64_t> seed, int threads);

// Fits the models of x and selects the noise level. Throws TMatrixInputError
// for input that cannot be analysed, TMatrixInterrupted when request's
// Interrupted said so, TMatrixFitFailed when no model could be fitted.
TMatrixFit FitMatrix(const TMatrixView& x, const TMatrixRequest& request);

// The verdict on every row of x at fit's level: Keep (kept by method, or for
// "Add result into new column" not marked 0) and Marks (1 above or kept, 0
// filtered, -1 not judged for a missing value). x must be the matrix fit was
// made on (its shape is checked). Throws TMatrixInputError for a matrix of
// another shape, or when fit has no level.
struct TMatrixVerdicts {
  std::vector<bool> Keep;
  std::vector<std::int8_t> Marks;
  int Filtered = 0;  // rows not kept
  int Unjudged = 0;
  bool TTest = false;
  std::vector<std::string> LogLines;
};
// interrupted, when given, is polled from the calling thread about every
// 50 ms while the rows are judged (the t-test and the q-value bootstrap take
// seconds on millions of rows); true stops the judging, which then throws
// TMatrixInterrupted, as does an exception it throws (passed on instead).
TMatrixVerdicts JudgeMatrixRows(const TMatrixView& x, const TMatrixFit& fit, TFiltrationMethod method,
                                const TFiltrationSettings& filtration,
                                const std::function<bool()>& interrupted = {});

// The names front ends take for the choices: "S", "V", "LV", "IS", "C" (the
// keywords of core/Choices.h);
// "linear", "log"; "kmeans", "top3", "first"; "low", "high", "mark". Parse*
// throws TMatrixInputError naming the choices for any other text.
TFilterType ParseFilterName(std::string_view text);
std::optional<TScale> ParseScaleName(std::string_view text);  // "auto" gives none
TNoiseMethod ParseMethodName(std::string_view text);
TFiltrationMethod ParseFiltrationName(std::string_view text);
const char* FilterName(TFilterType type);
const char* ScaleName(TScale scale);
const char* MethodName(TNoiseMethod method);
const char* FiltrationName(TFiltrationMethod method);

// The filtration settings of a front end's t-test switches; alpha must lie
// above 0 and below 1 (TMatrixInputError otherwise).
TFiltrationSettings FiltrationSettingsOf(bool ttest, double alpha, bool qvalues);

// The message for a column that holds no numbers, for front ends whose
// tables can hold text; missing is how the front end's users write a
// missing value ("NaN" in Python, "NA" in R).
std::string NotNumericMessage(std::string_view column, std::string_view missing = "NaN");

}  // namespace quillon
