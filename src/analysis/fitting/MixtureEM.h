#pragma once
// Fitting one Gaussian mixture to one sample by expectation-maximisation, and
// the two routines it shares with model selection and the chart.
#include <atomic>
#include <span>
#include <stdexcept>

#include "core/Arrays.h"
#include "core/Random.h"
#include "core/Records.h"
#include "table/GridTable.h"

namespace quillon {

// Histogram bins for n values: sqrt(n) to the nearest integer, halves to even.
int HistogramBinCount(int n);

// D (K + 1 rows of n, extended): D[j][i] = a_j exp(-(x_i - mi_j)^2 / q_j) with
// the single floats a_j = alpha_j / (sigma_j c), q_j = 2 sigma_j^2, c = sqrt(2 pi)
// as a single float; D[K][i] is their sum in component order. No guard against
// a zero deviation.
void MixtureDensities(std::span<const float> x, int K, const float* alpha, const float* mi,
                      const float* sigma, TTab2d& D);

// H (2 rows of B): bin centres and counts of an equal-width histogram from
// x[0] to x[n-1] (x ascending). A value is counted in the first bin whose
// upper edge is strictly above it, so a value on the last edge (the maximum,
// usually) is counted nowhere, and equal values (width 0) give all-zero counts.
void DataHistogram(std::span<const float> x, TTab2d& H, int B);

// A fit that cannot be carried out (a sample without values). The run driver
// turns it into the failure of the whole run.
class TFitFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one fit gives: the parameters in ascending order of mean, the BIC and
// the iterations run. Done is false when the stop flag cut the fit short.
struct TFitOutcome {
  bool Done = false;
  TTab1d Alpha, Mean, Sigma;
  long double Bic = 0.0L;
  int Iterations = 0;
};

// Fits task (its Ncomp, IsRand, IsZero, EMPrec, EMMaxIter) to
// fitData[task.SampIdx]. Random starts draw from rng. When abort is seen set
// (tested once per iteration) it returns at once, not Done. Throws
// TFitFailure for a sample without values.
TFitOutcome FitMixtureEM(const TFitDataSet& fitData, const TSingleFitResults& task, TRandomEngine& rng,
                         const std::atomic<bool>& abort);

// Writes a fit's outcome into its task (parameters, BIC, iterations, IsDone).
void RecordFitOutcome(TSingleFitResults& task, const TFitOutcome& outcome);

// The decompositions table: one row per finished task, ordered by sample,
// component count and initial condition whatever order the fits finished in.
// When some fit is degenerate under minSupport (IsDegenerateFit) the table
// gains the column DegenerateColumnTitle; otherwise it has its usual columns.
TGridTable DecompositionsTableOf(const TFitQueue& queue, char decimalSeparator, int minSupport = 0);

}  // namespace quillon
