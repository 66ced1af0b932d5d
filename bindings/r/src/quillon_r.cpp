// The compiled half of the R package: R matrices in, the library's result
// structs out as R lists. Argument matching, data frames and the S3 methods
// live in R/quillon.R. R's API is called on R's thread only: the library's
// workers never see an R object, and the interrupt is asked for from here
// while they fit.
#include <R_ext/Utils.h>
#include <Rcpp.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/MatrixAnalysis.h"
#include "core/Random.h"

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

Rcpp::List SampleList(const TSampleSummary& s, const TFitResult& model) {
  const TSampleCurve curve = SampleCurve(model);
  Rcpp::List components;
  for (const auto& c : curve.Components) components.push_back(Numbers(c));
  return Rcpp::List::create(
      Rcpp::Named("name") = s.Name, Rcpp::Named("values") = s.Values,
      Rcpp::Named("components") = s.Components, Rcpp::Named("bic") = OptionalNumber(s.Bic),
      Rcpp::Named("weights") = Numbers(s.Alpha), Rcpp::Named("means") = Numbers(s.Mean),
      Rcpp::Named("sds") = Numbers(s.Sigma), Rcpp::Named("intersections") = Numbers(s.Intersections),
      Rcpp::Named("noise") = OptionalNumber(s.Noise),
      Rcpp::Named("curve") = Rcpp::List::create(
          Rcpp::Named("bin_centres") = Numbers(curve.BinCentres),
          Rcpp::Named("counts") = Numbers(curve.Counts), Rcpp::Named("bin_width") = curve.BinWidth,
          Rcpp::Named("x") = Numbers(curve.X), Rcpp::Named("components") = components,
          Rcpp::Named("mixture") = Numbers(curve.Mixture)));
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

// R numbers hold whole numbers exactly up to 2^53, so a drawn seed is kept below.
std::uint64_t SeedOf(const Rcpp::Nullable<Rcpp::NumericVector>& seed) {
  if (seed.isNull()) return RandomDeviceSeed() >> 11;
  const double v = Rcpp::NumericVector(seed)[0];
  if (!(v >= 0) || v != std::floor(v) || v > 9007199254740992.0)
    Rcpp::stop("seed must be a whole number from 0 to 2^53, or NULL");
  return static_cast<std::uint64_t>(v);
}

}  // namespace

// [[Rcpp::export(.quillon_fit)]]
Rcpp::List QuillonFit(SEXP x, Rcpp::Nullable<Rcpp::CharacterVector> columns,
                      Rcpp::Nullable<Rcpp::CharacterVector> rows, std::string filter, std::string scale,
                      std::string method, int kmin, int kmax, int starts, double precision, int iterations,
                      Rcpp::Nullable<Rcpp::NumericVector> seed, int threads) {
  const TMatrixView view = ViewOf(x, columns, rows);
  TMatrixRequest request =
      NamedRequest(filter, scale, method, kmin, kmax, starts, precision, iterations, SeedOf(seed), threads);
  request.Interrupted = InterruptPending;
  TMatrixFit fit;
  try {
    fit = FitMatrix(view, request);
  } catch (const TMatrixInterrupted&) {
    throw Rcpp::internal::InterruptedException();
  }

  Rcpp::List samples;
  for (std::size_t s = 0; s < fit.Summary.Samples.size() && s < fit.Models.size(); ++s)
    samples.push_back(SampleList(fit.Summary.Samples[s], fit.Models[s]));
  Rcpp::LogicalVector judged(static_cast<R_xlen_t>(fit.Rows));
  for (std::size_t r = 0; r < fit.Rows; ++r) judged[static_cast<R_xlen_t>(r)] = !fit.MissingRows[r];
  Rcpp::LogicalVector noiseComponents(fit.NoiseComponents.begin(), fit.NoiseComponents.end());
  return Rcpp::List::create(
      Rcpp::Named("level") = fit.Summary.NoiseLevel ? *fit.Summary.NoiseLevel : NA_REAL,
      Rcpp::Named("method") = MethodName(fit.Summary.Method), Rcpp::Named("levels") = LevelsFrame(fit),
      Rcpp::Named("samples") = samples, Rcpp::Named("row_summary") = Numbers(fit.RowSummary),
      Rcpp::Named("judged") = judged, Rcpp::Named("noise_components") = noiseComponents,
      Rcpp::Named("seed") = static_cast<double>(fit.Seed), Rcpp::Named("filter") = FilterName(fit.Filter),
      Rcpp::Named("scale") = ScaleName(fit.Scale),
      Rcpp::Named("dim") =
          Rcpp::IntegerVector::create(static_cast<int>(fit.Rows), static_cast<int>(fit.Cols)),
      Rcpp::Named("log") = fit.LogLines);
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
std::string QuillonNotNumeric(std::string column) { return NotNumericMessage(column); }
