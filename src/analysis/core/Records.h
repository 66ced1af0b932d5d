#pragma once
// The records that carry one analysis through the mixture modelling.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Arrays.h"

namespace quillon {

// One vector of values to fit (one "sample"), ascending.
struct TFitData {
  TTab1d Data;
  std::int32_t NRow = 0;  // Data.size()
};
using TFitDataSet = std::vector<TFitData>;

// One fitting task (sample, component count, initial condition) and its outcome.
struct TSingleFitResults {
  std::int32_t SampIdx = 0;
  std::string SampleLab;
  std::int32_t Ncomp = 0;
  std::int32_t NRow = 0;
  bool IsRand = false;
  bool IsZero = false;
  float EMPrec = 0.0f;
  std::int32_t EMMaxIter = 0;
  bool IsStart = false;  // claimed by a worker
  bool IsDone = false;   // the fit ended normally; the outcome fields are valid
  TTab1d alpha;          // weights, ascending mean
  TTab1d mi;             // means, ascending
  TTab1d sigma;          // standard deviations, each >= 0.001
  float BIC = 0.0f;
  long double BICExact = 0.0L;  // before rounding to a float; the decompositions table shows it
  std::int32_t EMiters = 0;
};
// Ordered by sample, then initial condition, then component count ascending;
// model selection's tie-breaks favour the earlier task.
using TFitQueue = std::vector<TSingleFitResults>;

// One stored intersection: position, component dominant just below, component
// dominant from the position on (indices in ascending order of mean, as floats).
using TIntersectionRow = std::array<float, 3>;
constexpr int IntersectionTableRows = 100;
constexpr int StoredIntersectionLimit = 99;

// The histogram a sample's chart and figures show: what they need of the
// values, so the values themselves need not be kept for them.
struct TSampleHistogram {
  std::vector<double> Centres, Counts;  // one per bin, ascending
  double BinWidth = 0;                  // spacing of the centres; the whole range for one bin
  float Smallest = 0, Largest = 0;      // of the values
  std::int32_t Values = 0;              // 0: no histogram
};

// The chosen model of one sample.
struct TFitResult {
  std::string SampleName;
  // Of the sample's fit data, which are not copied here: the fit data set
  // holds them, and the chart and figures need only their histogram.
  TSampleHistogram Histogram;
  float Noise = 0.0f;  // first non-zero intersection position, 0 when none
  std::int32_t Kcomp = 0;
  std::int32_t Nrow = 0;    // Nrow here, NRow in the fit data and tasks: both names are established
  std::int32_t ISct = 0;    // intersections found; only min(ISct, 99) rows are stored
  TTab1d alpha, mi, sigma;  // ascending mean
  std::vector<TIntersectionRow> IStab = std::vector<TIntersectionRow>(IntersectionTableRows, {0, 0, 0});

  int StoredIntersections() const { return ISct < StoredIntersectionLimit ? ISct : StoredIntersectionLimit; }
};
using TFitResults = std::vector<TFitResult>;

// Column titles of the two fit tables, as the "Fit details" window shows them.
inline const std::vector<std::string>& NoiseLevelTableHeaders() {
  static const std::vector<std::string> headers{
      "Sample", "Noise Lev", "BIC", "Nb of comp", "Intersection points", "Alpha", "Mi", "Sigma"};
  return headers;
}
inline const std::vector<std::string>& DecompositionsTableHeaders() {
  static const std::vector<std::string> headers{"Sample", "Nb of comp", "BIC",  "Iterations",
                                                "Alpha",  "Mi",         "Sigma"};
  return headers;
}

}  // namespace quillon
