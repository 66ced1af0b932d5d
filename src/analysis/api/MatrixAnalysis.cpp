/*
 * Fits mixture models to a caller's numeric matrix and judges its rows against the noise level of
 * a finished fit. FitMatrix checks the request, copies the values into a single-float table, runs
 * a TAnalysisRun on it and packs the results into a TMatrixFit. JudgeMatrixRows takes that fit
 * with the same matrix, rebuilds the summaries and gives a verdict for each row. Both ask the
 * caller's interrupt check on the calling thread while other threads work, and report a stop as
 * TMatrixInterrupted and unusable input as TMatrixInputError. The name functions at the end
 * translate between keywords and enum values.
 */
#include "api/MatrixAnalysis.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "core/AnalysisLog.h"
#include "core/Choices.h"
#include "core/NumberText.h"
#include "core/Random.h"
#include "fitting/FitData.h"
#include "fitting/MixtureEM.h"
#include "noise/Filtration.h"
#include "run/Analysis.h"
#include "run/RunDriver.h"

namespace quillon {

namespace {

// The pause between two calls of the caller's interrupt check, in the fit and in the row judging
// alike.
constexpr auto InterruptPoll = std::chrono::milliseconds(50);

// A keyword and the number of the enum value it stands for. The parse functions cast the number
// straight to the enum, so these tables must change together with the enumerators.
struct TNamed {
  const char* Name;
  int Value;
};
// The -1 of "auto" is no TScale value; ParseScaleName turns it into an empty optional before any
// cast.
constexpr std::array<TNamed, 3> ScaleNames{{{"linear", 0}, {"log", 1}, {"auto", -1}}};
constexpr std::array<TNamed, 3> MethodNames{{{"kmeans", 0}, {"top3", 1}, {"first", 2}}};
constexpr std::array<TNamed, 3> FiltrationNames{{{"low", 1}, {"high", 2}, {"mark", 3}}};

// Matches the exact spelling, case included. The list of choices is built during the search, so it
// is complete when nothing matched: "Log" gives: scale must be one of "linear", "log", "auto", not
// "Log".
template <std::size_t N>
int ParseNamed(const std::array<TNamed, N>& names, std::string_view text, const char* what) {
  std::string choices;
  for (const TNamed& n : names) {
    if (text == n.Name) return n.Value;
    choices += (choices.empty() ? "\"" : ", \"") + std::string(n.Name) + "\"";
  }
  throw TMatrixInputError(std::string(what) + " must be one of " + choices + ", not \"" + std::string(text) +
                          "\"");
}

// A value without a keyword gives an empty string, so the result is never null.
template <std::size_t N>
const char* NameOf(const std::array<TNamed, N>& names, int value) {
  for (const TNamed& n : names)
    if (n.Value == value) return n.Name;
  return "";
}

void CheckRange(const TIntSettingRange& range, int value, const char* what) {
  if (!range.Contains(value))
    throw TMatrixInputError(std::string(what) + " must be between " + std::to_string(range.Min) + " and " +
                            std::to_string(range.Max) + ", not " + std::to_string(value));
}

// The precision item of 10^-k, k from 2 to 9; anything else is refused.
int PrecisionItemOfValue(double precision) {
  for (int k = PrecisionExponentRange.Min; k <= PrecisionExponentRange.Max; ++k) {
    const double power = std::pow(10.0, -k);
    // The tolerance is relative because std::pow need not return the same bits as a literal such
    // as 1e-5. For k = 5 a difference up to 1e-14 passes, while 2e-5 is off by 1e-5 and is
    // refused; NaN fails every comparison and is refused too.
    if (std::fabs(precision - power) <= 1e-9 * power) return PrecisionItemOf(k);
  }
  throw TMatrixInputError("the precision must be a power of ten from 1e-2 to 1e-9, not " +
                          ShortestText(precision));
}

// Without names a column is called by its number counted from 1, so column 0 becomes "1".
std::string ColumnName(const TMatrixView& x, std::size_t c) {
  return c < x.ColumnNames.size() ? x.ColumnNames[c] : std::to_string(c + 1);
}

std::string RowPlace(const TMatrixView& x, std::size_t r) {
  std::string place = "Row " + std::to_string(r + 1);
  if (r < x.RowNames.size()) place += " (\"" + x.RowNames[r] + "\")";
  return place;
}

// Must pass before any value is read or any size narrowed. Names are optional, but when given
// there must be exactly one for each column or row.
void CheckShape(const TMatrixView& x) {
  if (x.Rows == 0 || x.Cols == 0)
    throw TMatrixInputError("the matrix has " + std::to_string(x.Rows) + " rows and " +
                            std::to_string(x.Cols) + " columns; it needs at least one of each");
  if (x.Data == nullptr) throw TMatrixInputError("the matrix has no values");
  if (!x.ColumnNames.empty() && x.ColumnNames.size() != x.Cols)
    throw TMatrixInputError(std::to_string(x.ColumnNames.size()) + " column names for " +
                            std::to_string(x.Cols) + " columns");
  if (!x.RowNames.empty() && x.RowNames.size() != x.Rows)
    throw TMatrixInputError(std::to_string(x.RowNames.size()) + " row names for " + std::to_string(x.Rows) +
                            " rows");
  // TableOf casts both sizes to 32-bit integers, and FitMatrix casts the row count to int.
  if (x.Rows > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
      x.Cols > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw TMatrixInputError("the matrix has more rows or columns than a table can hold");
}

// Strides count elements, not bytes, since base is already a T pointer. A 3 x 2 matrix stored
// column by column has RowStride 1 and ColStride 3, so row 2, column 1 is element 2 + 3 = 5. The
// arithmetic is signed, which also allows negative strides when Data points at row 0, column 0.
template <typename T>
double ValueAt(const TMatrixView& x, std::size_t r, std::size_t c) {
  const T* base = static_cast<const T*>(x.Data);
  return static_cast<double>(
      base[static_cast<std::ptrdiff_t>(r) * x.RowStride + static_cast<std::ptrdiff_t>(c) * x.ColStride]);
}

double ValueOf(const TMatrixView& x, std::size_t r, std::size_t c) {
  switch (x.Type) {
    case TValueType::Float32:
      return ValueAt<float>(x, r, c);
    case TValueType::Float64:
      return ValueAt<double>(x, r, c);
    // With IntegerMinIsMissing set, -2147483648 is read as NaN and so makes its row missing. A
    // double holds every 32-bit integer exactly, so the comparison is exact.
    case TValueType::Int32: {
      const double v = ValueAt<std::int32_t>(x, r, c);
      return x.IntegerMinIsMissing && v == std::numeric_limits<std::int32_t>::min()
                 ? std::numeric_limits<double>::quiet_NaN()
                 : v;
    }
    // There is no missing marker for this type, and magnitudes above 2^53 may be rounded to a
    // nearby double.
    case TValueType::Int64:
      return ValueAt<std::int64_t>(x, r, c);
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// The matrix as the table of a run: the values as single floats (the one
// copy, which the fit data build rewrites in place), a missing row for every
// NaN, and the largest value for the scale.
struct TMatrixTable {
  TGridTable Table;
  float Largest = 0.0f;
  int MissingCount = 0;
};

// Checks the shape, then copies the matrix value by value; throws TMatrixInputError at the first
// value that is infinite or too large for a float.
TMatrixTable TableOf(const TMatrixView& x) {
  CheckShape(x);
  TMatrixTable out;
  TGridTable& table = out.Table;
  table.Rows = static_cast<std::int32_t>(x.Rows);
  table.Cols = static_cast<std::int32_t>(x.Cols);
  for (std::size_t c = 0; c < x.Cols; ++c) table.Headers.push_back(ColumnName(x, c));
  table.HeadersNum = table.Headers;
  table.Nums.Assign(x.Rows, x.Cols);
  std::vector<bool> missing(x.Rows, false);
  for (std::size_t r = 0; r < x.Rows; ++r) {
    const std::span<float> row = table.Nums[r];
    for (std::size_t c = 0; c < x.Cols; ++c) {
      const double v = ValueOf(x, r, c);
      // A single NaN marks the whole row as missing, but the row's other values are still copied
      // and still count towards Largest.
      if (std::isnan(v)) {
        missing[r] = true;
        row[c] = std::numeric_limits<float>::quiet_NaN();
        continue;
      }
      const float f = static_cast<float>(v);
      // Tested after the narrowing, so that 1e39, finite as a double, is caught as well; the
      // message tells the two cases apart. A tiny value such as 1e-50 becomes 0 and passes.
      if (!std::isfinite(f))
        throw TMatrixInputError(
            RowPlace(x, r) + ", column \"" + ColumnName(x, c) +
            "\": " + (std::isinf(v) ? "an infinite value" : "a value beyond the single-float range") +
            " is not a number the analysis can use");
      row[c] = f;
      // Largest starts at 0, so a matrix with only negative values leaves it at 0.
      out.Largest = std::max(out.Largest, f);
    }
  }
  out.MissingCount = static_cast<int>(std::count(missing.begin(), missing.end(), true));
  // An empty MissingRows means that no row is missing, so readers must check its size before
  // indexing it.
  if (out.MissingCount > 0) table.MissingRows = std::move(missing);
  return out;
}

// Refuses combinations that the row t-test cannot serve. Without the t-test only the q-value
// request is checked, and the significance text is not even parsed.
void CheckFiltration(const TFiltrationSettings& filtration, TFilterType filter, TFiltrationMethod method,
                     std::size_t cols) {
  if (!filtration.TTest) {
    if (filtration.MultipleTesting) throw TMatrixInputError("q-values need the t-test");
    return;
  }
  if (cols < 2) throw TMatrixInputError("a row t-test needs at least two data columns, and one is chosen");
  if (!TTestFilteringAllowed(filter))
    throw TMatrixInputError(std::string("t-test filtering exists only for the filters S and IS, not ") +
                            FilterName(filter));
  if (method == TFiltrationMethod::RemoveHigh)
    throw TMatrixInputError(
        "the t-test removes the rows significantly below the noise level and cannot keep only the low ones "
        "(\"high\")");
  double alpha = 0;
  const std::string& text = filtration.SigLevelText;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), alpha);
  // The whole text must be one number with a decimal point: "0.05" passes, while "0,05" stops at
  // the comma and is refused.
  if (ec != std::errc() || end != text.data() + text.size() || !SignificanceLevelRange.Contains(alpha))
    throw TMatrixInputError("the significance level must lie above 0 and below 1, not " + text);
}

// With no filter requested, one column gives IndividualSample and more columns give Signal. A
// requested filter is never replaced, only refused when it needs a second column.
TFilterType ChosenFilter(const TMatrixRequest& request, std::size_t cols) {
  const TFilterType filter =
      request.Filter.value_or(cols == 1 ? TFilterType::IndividualSample : TFilterType::Signal);
  if (cols == 1 && SummaryChoiceOf(filter).NeedsTwoColumns)
    throw TMatrixInputError(std::string("filter ") + FilterName(filter) +
                            ": a row variance needs at least two data columns, and one is chosen");
  return filter;
}

// Waits for the run, asking the caller's interrupt between waits. An
// exception of the interrupt check stops the run and is passed on once the
// run has ended.
TRunOutcome WaitPolling(TAnalysisRun& run, const std::function<bool()>& interrupted, bool& stopped) {
  std::exception_ptr failure;
  while (!run.WaitFor(InterruptPoll)) {
    // After a stop the loop only waits for the run to end: the caller is not asked again and
    // Cancel is not repeated.
    if (stopped || !interrupted) continue;
    try {
      stopped = interrupted();
    } catch (...) {
      failure = std::current_exception();
      stopped = true;
    }
    if (stopped) run.Cancel();
  }
  TRunOutcome outcome = run.Wait();
  if (failure) std::rethrow_exception(failure);
  return outcome;
}

}  // namespace

// Only the three keywords are checked here, each throwing TMatrixInputError when unknown; the
// numbers are checked in FitMatrix. The request's other fields keep their defaults.
TMatrixRequest NamedRequest(std::string_view filter, std::string_view scale, std::string_view method,
                            int kmin, int kmax, int starts, double precision, int iterations,
                            std::optional<std::uint64_t> seed, int threads) {
  TMatrixRequest request;
  request.Filter = ParseFilterName(filter);
  request.Scale = ParseScaleName(scale);
  request.Method = ParseMethodName(method);
  request.KMin = kmin;
  request.KMax = kmax;
  request.Starts = starts;
  request.Precision = precision;
  request.Iterations = iterations;
  request.Seed = seed;
  request.Threads = threads;
  return request;
}

// Settings are checked before the matrix is copied, so a bad request fails early. Throws
// TMatrixInputError for bad input, TMatrixInterrupted after a stop and TMatrixFitFailed when the
// run does not complete; whatever the interrupt check throws is passed on.
TMatrixFit FitMatrix(const TMatrixView& x, const TMatrixRequest& request) {
  CheckRange(KMinRange, request.KMin, "the smallest component count");
  CheckRange(KMaxRange, request.KMax, "the largest component count");
  if (request.KMin > request.KMax)
    throw TMatrixInputError("the smallest component count " + std::to_string(request.KMin) +
                            " is greater than the largest " + std::to_string(request.KMax));
  CheckRange(InitialConditionsRange, request.Starts, "the number of starts");
  CheckRange(MaxIterationsRange, request.Iterations, "the iteration limit");
  CheckRange(ThreadsRange, request.Threads, "the number of threads");
  const int precisionItem = PrecisionItemOfValue(request.Precision);
  if (!PriorCountRange.Contains(request.PriorCount))
    throw TMatrixInputError("the prior count must lie between " + ShortestText(PriorCountRange.Min) +
                            " and " + ShortestText(PriorCountRange.Max) + ", not " +
                            ShortestText(request.PriorCount));

  // The shape check inside must come before the checks below, which rely on at least one column
  // and on a row count that fits an int.
  TMatrixTable prepared = TableOf(x);
  const TFilterType filter = ChosenFilter(request, x.Cols);
  CheckFiltration(request.FiltrationSettings, filter, request.Filtration, x.Cols);
  if (prepared.MissingCount == static_cast<int>(x.Rows))
    throw TMatrixInputError("every row has a missing value (NaN): no row is left to fit");

  TMatrixFit fit;
  fit.Filter = filter;
  fit.Scale = request.Scale.value_or(ScaleOfLargestValue(prepared.Largest));
  // A drawn seed is stored in the fit, so the caller can pass it back to repeat the run, and
  // JudgeMatrixRows can fall back on it.
  fit.Seed = request.Seed ? *request.Seed : RandomDeviceSeed();
  fit.Threads = request.Threads;
  fit.Request = request;
  // The stored request drops the callback, so the fit does not hold on to anything the caller's
  // function refers to.
  fit.Request.Interrupted = nullptr;
  fit.Rows = x.Rows;
  fit.Cols = x.Cols;
  // Copied now, because the table is moved into the analysis below.
  fit.ColumnNames = prepared.Table.Headers;

  TRecordingLog log;
  TAnalysis analysis(log, '.');
  analysis.Import.DataColumns.assign(x.Cols, true);
  analysis.Import.Missing = TMissingValues::Skip;
  analysis.ImportedTable = std::move(prepared.Table);

  TFitSettings settings;
  settings.FilterType = filter;
  settings.Scale = fit.Scale;
  settings.InitialConditions = request.Starts;
  settings.KMin = request.KMin;
  settings.KMax = request.KMax;
  settings.PrecisionItem = precisionItem;
  settings.MaxIterations = request.Iterations;
  settings.ZeroComponent = request.Zero;
  settings.PriorCount = request.PriorCount;
  settings.Seed = fit.Seed;
  TNoiseChoice choice;
  choice.Method = request.Method;
  choice.Filtration = request.Filtration;
  TFiltrationSettings filtration = request.FiltrationSettings;
  if (!filtration.Seed) filtration.Seed = fit.Seed;

  TRunObserver observer;
  TRunOutcome outcome;
  bool stopped = false;
  {
    // The inner block destroys the run, which joins its threads, before the results are moved out
    // of the analysis.
    TAnalysisRun run(analysis, settings, choice, request.Threads, observer);
    run.SetFiltration(filtration);
    // The table and column choice were set up just above, so a refusal here is a programming error
    // and not bad input.
    if (!run.StartOnValues()) throw std::logic_error("FitMatrix: the values do not fit the table");
    outcome = WaitPolling(run, request.Interrupted, stopped);
  }
  fit.LogLines = log.Messages();
  // Stopped is stopped, also when the last task ended just before the stop.
  if (stopped || outcome.Status == TRunStatus::Interrupted) throw TMatrixInterrupted();
  if (outcome.Status != TRunStatus::Completed)
    throw TMatrixFitFailed("a model could not be fitted to the values (filter " +
                           std::string(FilterName(filter)) +
                           "): no row has a usable summary, or the fitting failed");

  // The summary reads the analysis, so it has to be made before the models and row summary are
  // moved out.
  fit.Summary = SummariseRun(analysis, outcome, choice, nullptr);
  fit.Models = std::move(analysis.FitResults);
  fit.NoiseComponents = outcome.Noise.NoiseComponents;
  fit.RowSummary = std::move(analysis.RowSummary);
  // For this filter the row summary is replaced by NaN, which still leaves one entry for each row
  // of the matrix.
  if (filter == TFilterType::IndividualSample)
    fit.RowSummary.assign(x.Rows, std::numeric_limits<float>::quiet_NaN());
  fit.MissingRows = analysis.ImportedTable.MissingRows;
  // Extends the empty list of a matrix without missing rows to one flag for each row.
  fit.MissingRows.resize(x.Rows, false);
  return fit;
}

// Only the shape is compared with the fit, not the values: the caller must pass the matrix the fit
// was made on, or the rows are judged against a noise level from other data.
TMatrixVerdicts JudgeMatrixRows(const TMatrixView& x, const TMatrixFit& fit, TFiltrationMethod method,
                                const TFiltrationSettings& filtration,
                                const std::function<bool()>& interrupted) {
  if (x.Rows != fit.Rows || x.Cols != fit.Cols)
    throw TMatrixInputError("the matrix has " + std::to_string(x.Rows) + " rows and " +
                            std::to_string(x.Cols) + " columns, the fit was made on " +
                            std::to_string(fit.Rows) + " and " + std::to_string(fit.Cols));
  if (!fit.Summary.NoiseLevel) throw TMatrixInputError("the fit has no noise level to filter with");
  CheckFiltration(filtration, fit.Filter, method, x.Cols);

  // A fresh copy is needed because BuildFitData rewrites the table's values in place.
  TMatrixTable prepared = TableOf(x);
  TGridTable& table = prepared.Table;
  TFitDataSet fitData;
  TTab1d rowSummary;
  const std::atomic<bool> notStopped{false};
  // The same summaries and rewritten values the fit was made from.
  BuildFitData(table, fit.Filter, fit.Scale, FittedSampleCount(fit.Filter, table), fitData, rowSummary,
               notStopped, fit.Request.PriorCount);
  TImportChoices import;
  import.DataColumns.assign(x.Cols, true);
  import.Missing = TMissingValues::Skip;
  TFiltrationSettings settings = filtration;
  // Without a seed of its own the judging uses the fit's, as FitMatrix does for its filtration, so
  // repeated calls start from the same seed.
  if (!settings.Seed) settings.Seed = fit.Seed;
  std::atomic<bool> stop{false};
  // The input carries the address of stop, through which the polling loop below reaches the
  // judging thread.
  const TFiltrationInput input{table, import, rowSummary, fit.Filter, fit.Scale, '.', &stop};
  TRowVerdicts verdicts;
  if (interrupted) {
    // Judged on a thread of its own, so that this one can ask the caller.
    std::exception_ptr failure;
    bool ended = false;
    std::mutex lock;
    std::condition_variable changed;
    std::thread judge([&] {
      TRowVerdicts judged;
      std::exception_ptr thrown;
      // An exception leaving a thread's function would end the program, so it is stored here and
      // rethrown on the calling thread.
      try {
        judged = JudgeRows(input, *fit.Summary.NoiseLevel, method, settings);
      } catch (...) {
        thrown = std::current_exception();
      }
      // The verdicts, the failure and the ended flag are set under one lock, so the waiting thread
      // sees them together.
      const std::lock_guard<std::mutex> guard(lock);
      verdicts = std::move(judged);
      if (thrown) failure = thrown;
      ended = true;
      changed.notify_all();
    });
    std::exception_ptr askFailure;
    {
      std::unique_lock<std::mutex> guard(lock);
      while (!changed.wait_for(guard, InterruptPoll, [&] { return ended; })) {
        if (stop) continue;
        // The lock is released while the caller is asked, so a slow check does not keep the judge
        // from handing over its result. It must be held again before the next wait.
        guard.unlock();
        try {
          if (interrupted()) stop = true;
        } catch (...) {
          askFailure = std::current_exception();
          stop = true;
        }
        guard.lock();
      }
    }
    // The thread uses the lock, the condition and the verdicts of this call, so it is joined
    // before anything can throw past them.
    judge.join();
    // The interrupt check's own exception goes first, then a failure of the judging, then the
    // plain stop. Once stop is set, finished verdicts are discarded too.
    if (askFailure) std::rethrow_exception(askFailure);
    if (failure) std::rethrow_exception(failure);
    if (stop) throw TMatrixInterrupted();
  } else {
    verdicts = JudgeRows(input, *fit.Summary.NoiseLevel, method, settings);
  }
  if (!verdicts.Ok) {
    std::string why;
    // Joins the log lines into one message with "; " between them, leaving out the first three
    // characters of each. A line must have at least three, or substr throws std::out_of_range.
    for (const std::string& line : verdicts.LogLines) why += (why.empty() ? "" : "; ") + line.substr(3);
    throw TMatrixInputError(why);
  }

  TMatrixVerdicts out;
  out.TTest = verdicts.TTest;
  out.Unjudged = verdicts.Unjudged;
  out.LogLines = std::move(verdicts.LogLines);
  out.Keep = std::move(verdicts.Passes);
  out.Marks.resize(x.Rows);
  const std::vector<bool>& missing = table.MissingRows;
  for (std::size_t r = 0; r < x.Rows; ++r) {
    const bool unjudged = r < missing.size() && missing[r];
    // The mark is -1 for a row with a missing value, whatever Keep says, otherwise 1 for a kept
    // row and 0 for a filtered one. Filtered is counted from Keep alone, so a missing row that is
    // not kept counts as well.
    out.Marks[r] = unjudged ? std::int8_t{-1} : out.Keep[r] ? std::int8_t{1} : std::int8_t{0};
    if (!out.Keep[r]) ++out.Filtered;
  }
  return out;
}

TFilterType ParseFilterName(std::string_view text) {
  if (const std::optional<TFilterType> type = SummaryOfKeyword(text)) return *type;
  throw TMatrixInputError("filter must be one of " + SummaryKeywordList(", ", true) + ", not \"" +
                          std::string(text) + "\"");
}
// An empty result stands for "auto": FitMatrix then derives the scale from the largest value.
std::optional<TScale> ParseScaleName(std::string_view text) {
  const int value = ParseNamed(ScaleNames, text, "scale");
  return value < 0 ? std::nullopt : std::optional<TScale>(static_cast<TScale>(value));
}
TNoiseMethod ParseMethodName(std::string_view text) {
  return static_cast<TNoiseMethod>(ParseNamed(MethodNames, text, "method"));
}
TFiltrationMethod ParseFiltrationName(std::string_view text) {
  return static_cast<TFiltrationMethod>(ParseNamed(FiltrationNames, text, "mode"));
}
// The pointer is used as a C string, so each Keyword must end in a zero byte and outlive the call.
const char* FilterName(TFilterType type) { return SummaryChoiceOf(type).Keyword.data(); }
const char* ScaleName(TScale scale) { return NameOf(ScaleNames, static_cast<int>(scale)); }
// Manual has no entry in MethodNames: it can be named here, but ParseMethodName refuses "manual".
const char* MethodName(TNoiseMethod method) {
  return method == TNoiseMethod::Manual ? "manual" : NameOf(MethodNames, static_cast<int>(method));
}
const char* FiltrationName(TFiltrationMethod method) {
  return NameOf(FiltrationNames, static_cast<int>(method));
}

TFiltrationSettings FiltrationSettingsOf(bool ttest, double alpha, bool qvalues) {
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too.
  if (!(alpha > SignificanceLevelRange.Min && alpha < SignificanceLevelRange.Max))
    throw TMatrixInputError("the significance level alpha must lie above 0 and below 1, not " +
                            std::to_string(alpha));
  TFiltrationSettings settings;
  settings.TTest = ttest;
  settings.MultipleTesting = qvalues;
  // The shortest text that reads back as alpha, with a point: the
  // filtration's parser reads it in every locale.
  std::array<char, 64> buffer{};
  const auto end =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), alpha, std::chars_format::fixed).ptr;
  settings.SigLevelText.assign(buffer.data(), end);
  return settings;
}

std::string NotNumericMessage(std::string_view column, std::string_view missing) {
  return "column \"" + std::string(column) + "\" is not numeric: every data column must hold numbers (" +
         std::string(missing) + " for a missing value)";
}

}  // namespace quillon
