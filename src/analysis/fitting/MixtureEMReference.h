#pragma once
// FitMixtureEM computed literally in extended precision: every density with
// the extended exponential, every sum extended, one pass per sum. The program
// never calls it; the tests and quillon-bench hold the fast fit against it, so
// it stays as plain as the arithmetic it checks.
#include "fitting/MixtureEM.h"

namespace quillon {

// Same contract and outcome as FitMixtureEM.
TFitOutcome FitMixtureEMReference(const TFitDataSet& fitData, const TSingleFitResults& task,
                                  TRandomEngine& rng, const std::atomic<bool>& abort);

}  // namespace quillon
