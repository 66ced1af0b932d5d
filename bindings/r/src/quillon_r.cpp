// The compiled half of the R package: R matrices in, the library's result
// structs out as R lists. Argument matching, data frames and the S3 methods
// live in R/quillon.R. R's API is called on R's thread only: the library's
// workers never see an R object, and the interrupt is asked for from here
// while they fit.
#include <R_ext/Utils.h>
#include <Rcpp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/MatrixAnalysis.h"
#include "core/SettingRanges.h"

using namespace quillon;

namespace {

std::vector<std::string> Strings(const Rcpp::Nullable<Rcpp::CharacterVector>& names) {
  std::vector<std::string> out;
  if (names.isNull()) return out;
  const Rcpp::CharacterVector v(names);
  for (R_xlen_t i = 0; i < v.size(); ++i) out.push_back(Rcpp::as<std::string>(v[i]));
  return out;
}

// A view of a numeric or integer R matrix in place: R keeps matrices by
// column, so a row step of 1 and a column step of nrow. NA and NaN are
// missing values.
TMatrixView ViewOf(SEXP x, const Rcpp::Nullable<Rcpp::CharacterVector>& columns,
                   const Rcpp::Nullable<Rcpp::CharacterVector>& rows) {
  if (!Rf_isMatrix(x)) Rcpp::stop("x must be a matrix or a data frame (rows = features, columns = samples)");
  TMatrixView view;
  if (TYPEOF(x) == REALSXP) {
    view.Data = REAL(x);
    view.Type = TValueType::Float64;
  } else if (TYPEOF(x) == INTSXP && !Rf_isFactor(x)) {
    view.Data = INTEGER(x);
    view.Type = TValueType::Int32;
    view.IntegerMinIsMissing = true;  // NA_integer_
  } else {
    Rcpp::stop("x must hold numbers (double or integer), not %s", Rf_type2char(TYPEOF(x)));
  }
  view.Rows = static_cast<std::size_t>(Rf_nrows(x));
  view.Cols = static_cast<std::size_t>(Rf_ncols(x));
  view.RowStride = 1;
  view.ColStride = static_cast<std::ptrdiff_t>(view.Rows);
  view.ColumnNames = Strings(columns);
  view.RowNames = Strings(rows);
  return view;
}

Rcpp::NumericVector Numbers(const std::vector<float>& values) {
  return Rcpp::NumericVector(values.begin(), values.end());
}
Rcpp::NumericVector Numbers(const std::vector<double>& values) {
  return Rcpp::NumericVector(values.begin(), values.end());
}

SEXP OptionalNumber(const std::optional<float>& v) {
  return v ? Rcpp::wrap(static_cast<double>(*v)) : Rcpp::wrap(NA_REAL);
}

void CheckInterruptOnce(void*) { R_CheckUserInterrupt(); }

// Whether R has an interrupt pending (Ctrl-C, Esc): R_CheckUserInterrupt
// would jump out of the C++ frames, so it runs inside R_ToplevelExec, which
// reports the jump instead.
bool InterruptPending() { return R_ToplevelExec(CheckInterruptOnce, nullptr) == FALSE; }

// A sample's chosen model. Its curve is made on demand (plot), from the fit
// the result keeps behind an external pointer: with many samples the curves
// would cost far more than the models.
Rcpp::List SampleList(const TSampleSummary& s) {
  return Rcpp::List::create(
      Rcpp::Named("name") = s.Name, Rcpp::Named("values") = s.Values,
      Rcpp::Named("components") = s.Components, Rcpp::Named("bic") = OptionalNumber(s.Bic),
      Rcpp::Named("weights") = Numbers(s.Alpha), Rcpp::Named("means") = Numbers(s.Mean),
      Rcpp::Named("sds") = Numbers(s.Sigma), Rcpp::Named("intersections") = Numbers(s.Intersections),
      Rcpp::Named("noise") = OptionalNumber(s.Noise));
}

Rcpp::DataFrame LevelsFrame(const TMatrixFit& fit) {
  std::vector<std::string> methods;
  std::vector<double> levels, shares;
  std::vector<int> kept;
  for (const TMethodLevel& entry : fit.Summary.Levels) {
    methods.push_back(MethodName(entry.Method));
    levels.push_back(std::isnan(entry.Level) ? NA_REAL : entry.Level);
    kept.push_back(entry.Kept ? *entry.Kept : NA_INTEGER);
    shares.push_back(entry.Kept && fit.Rows > 0
                         ? static_cast<double>(*entry.Kept) / static_cast<double>(fit.Rows)
                         : NA_REAL);
  }
  return Rcpp::DataFrame::create(Rcpp::Named("method") = methods, Rcpp::Named("level") = levels,
                                 Rcpp::Named("kept") = kept, Rcpp::Named("share") = shares,
                                 Rcpp::Named("stringsAsFactors") = false);
}

// R numbers hold whole numbers exactly up to 2^53; R draws a NULL seed itself
// (from its own generator, so set.seed makes a call repeatable).
std::uint64_t SeedOf(double v) {
  if (!(v >= 0) || v != std::floor(v) || v > 9007199254740992.0)
    Rcpp::stop("seed must be a whole number from 0 to 2^53, or NULL");
  return static_cast<std::uint64_t>(v);
}

}  // namespace

// [[Rcpp::export(.quillon_fit)]]
Rcpp::List QuillonFit(SEXP x, Rcpp::Nullable<Rcpp::CharacterVector> columns,
                      Rcpp::Nullable<Rcpp::CharacterVector> rows, std::string filter, std::string scale,
                      std::string method, int kmin, int kmax, int starts, double precision, int iterations,
                      double seed, int threads, bool zero) {
  const TMatrixView view = ViewOf(x, columns, rows);
  TMatrixRequest request =
      NamedRequest(filter, scale, method, kmin, kmax, starts, precision, iterations, SeedOf(seed), threads);
  request.Zero = zero;
  request.Interrupted = InterruptPending;
  auto fit = std::make_unique<TMatrixFit>();
  try {
    *fit = FitMatrix(view, request);
  } catch (const TMatrixInterrupted&) {
    throw Rcpp::internal::InterruptedException();
  }

  // Every vector is made at its final size: one pass over the samples and
  // rows, so a fit of a million samples costs no more than linear time.
  const std::size_t sampleCount = std::min(fit->Summary.Samples.size(), fit->Models.size());
  Rcpp::List samples(static_cast<R_xlen_t>(sampleCount));
  Rcpp::CharacterVector sampleNames(static_cast<R_xlen_t>(sampleCount));
  for (std::size_t s = 0; s < sampleCount; ++s) {
    samples[static_cast<R_xlen_t>(s)] = SampleList(fit->Summary.Samples[s]);
    sampleNames[static_cast<R_xlen_t>(s)] = fit->Summary.Samples[s].Name;
  }
  samples.attr("names") = sampleNames;
  Rcpp::LogicalVector judged(static_cast<R_xlen_t>(fit->Rows));
  for (std::size_t r = 0; r < fit->Rows; ++r) judged[static_cast<R_xlen_t>(r)] = !fit->MissingRows[r];
  Rcpp::LogicalVector noiseComponents(fit->NoiseComponents.begin(), fit->NoiseComponents.end());
  Rcpp::List out = Rcpp::List::create(
      Rcpp::Named("level") = fit->Summary.NoiseLevel ? *fit->Summary.NoiseLevel : NA_REAL,
      Rcpp::Named("method") = MethodName(fit->Summary.Method), Rcpp::Named("levels") = LevelsFrame(*fit),
      Rcpp::Named("samples") = samples, Rcpp::Named("row_summary") = Numbers(fit->RowSummary),
      Rcpp::Named("judged") = judged, Rcpp::Named("noise_components") = noiseComponents,
      Rcpp::Named("seed") = static_cast<double>(fit->Seed), Rcpp::Named("filter") = FilterName(fit->Filter),
      Rcpp::Named("scale") = ScaleName(fit->Scale),
      Rcpp::Named("dim") =
          Rcpp::IntegerVector::create(static_cast<int>(fit->Rows), static_cast<int>(fit->Cols)),
      Rcpp::Named("log") = fit->LogLines);
  // The models with their values, for the curves; not saved with the object.
  fit->RowSummary = {};
  fit->LogLines = {};
  out["models"] = Rcpp::XPtr<TMatrixFit>(fit.release(), true);
  return out;
}

// [[Rcpp::export(.quillon_curve)]]
Rcpp::List QuillonCurve(SEXP models, int sample, int points) {
  if (TYPEOF(models) != EXTPTRSXP || R_ExternalPtrAddr(models) == nullptr)
    Rcpp::stop("the fit's models are not in memory (the fit was saved and read back): fit again to plot it");
  const TMatrixFit& fit = *static_cast<const TMatrixFit*>(R_ExternalPtrAddr(models));
  if (sample < 1 || static_cast<std::size_t>(sample) > fit.Models.size())
    Rcpp::stop("sample %d of a fit with %d samples", sample, static_cast<int>(fit.Models.size()));
  const TSampleCurve curve = SampleCurve(fit.Models[static_cast<std::size_t>(sample - 1)], points);
  Rcpp::List components(static_cast<R_xlen_t>(curve.Components.size()));
  for (std::size_t k = 0; k < curve.Components.size(); ++k)
    components[static_cast<R_xlen_t>(k)] = Numbers(curve.Components[k]);
  return Rcpp::List::create(
      Rcpp::Named("bin_centres") = Numbers(curve.BinCentres), Rcpp::Named("counts") = Numbers(curve.Counts),
      Rcpp::Named("bin_width") = curve.BinWidth, Rcpp::Named("x") = Numbers(curve.X),
      Rcpp::Named("components") = components, Rcpp::Named("mixture") = Numbers(curve.Mixture));
}

// The ranges the library accepts, so the R side checks a vector's length
// before it makes one.
// [[Rcpp::export(.quillon_limits)]]
Rcpp::List QuillonLimits() {
  const auto range = [](const TIntSettingRange& r) { return Rcpp::IntegerVector::create(r.Min, r.Max); };
  return Rcpp::List::create(
      Rcpp::Named("components") = range(KMinRange), Rcpp::Named("starts") = range(InitialConditionsRange),
      Rcpp::Named("iterations") = range(MaxIterationsRange), Rcpp::Named("threads") = range(ThreadsRange));
}

// [[Rcpp::export(.quillon_judge)]]
Rcpp::List QuillonJudge(SEXP x, Rcpp::IntegerVector dim, double level, std::string filter, std::string scale,
                        double seed, std::string mode, bool ttest, double alpha, bool qvalues) {
  const TMatrixView view = ViewOf(x, R_NilValue, R_NilValue);
  if (dim.size() != 2) Rcpp::stop("fit must be the result of noise_level()");
  // The fit as far as judging needs it, from the fields the R object keeps.
  TMatrixFit fit;
  fit.Rows = static_cast<std::size_t>(dim[0]);
  fit.Cols = static_cast<std::size_t>(dim[1]);
  fit.Filter = ParseFilterName(filter);
  const std::optional<TScale> fitScale = ParseScaleName(scale);
  if (!fitScale) Rcpp::stop("the fit's scale is not known");
  fit.Scale = *fitScale;
  fit.Seed = static_cast<std::uint64_t>(seed);
  if (!std::isnan(level)) fit.Summary.NoiseLevel = level;
  TMatrixVerdicts verdicts;
  try {
    verdicts = JudgeMatrixRows(view, fit, ParseFiltrationName(mode),
                               FiltrationSettingsOf(ttest, alpha, qvalues), InterruptPending);
  } catch (const TMatrixInterrupted&) {
    throw Rcpp::internal::InterruptedException();
  }
  Rcpp::LogicalVector keep(verdicts.Keep.begin(), verdicts.Keep.end());
  Rcpp::IntegerVector marks(static_cast<R_xlen_t>(verdicts.Marks.size()));
  for (std::size_t r = 0; r < verdicts.Marks.size(); ++r)
    marks[static_cast<R_xlen_t>(r)] = verdicts.Marks[r] < 0 ? NA_INTEGER : verdicts.Marks[r];
  return Rcpp::List::create(Rcpp::Named("keep") = keep, Rcpp::Named("marks") = marks);
}

// [[Rcpp::export(.quillon_not_numeric)]]
std::string QuillonNotNumeric(std::string column) { return NotNumericMessage(column, "NA"); }
