// The vectorised fit against the extended-precision reference: the kernel's
// sums, then whole fits (iteration counts, table rows, parameters).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "MixtureFitTesting.h"
#include "fitting/MixtureEM.h"
#include "fitting/MixtureEMReference.h"
#include "fitting/MixtureEMSteps.h"
#include "fitting/MixtureKernel.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

// A sample with an outlier 70 deviations above its nearest component: its
// density there (about e^-2450) is below double range but not extended range.
TTab1d SampleWithOutlier(std::uint64_t seed, int n) {
  TTab1d x = MixtureSample(seed, n, {{0.5, 2.0, 0.5}, {0.5, 5.0, 1.0}});
  x.push_back(x.back() + 70.0f);
  return x;
}

// ... and one more whose density is 0 even in extended precision.
TTab1d SampleWithOutliers(std::uint64_t seed, int n) {
  TTab1d x = SampleWithOutlier(seed, n);
  x.push_back(1e6f);
  return x;
}

std::vector<TTab1d> ColumnsOfRealTable() {
  std::ifstream file(QUILLON_FIXTURES "/all8/ALL_8samples_every32.tsv");
  std::string line;
  std::getline(file, line);  // header
  std::vector<TTab1d> columns;
  while (std::getline(file, line)) {
    std::istringstream cells(line);
    std::string cell;
    std::getline(cells, cell, '\t');  // probe name
    for (std::size_t c = 0; std::getline(cells, cell, '\t'); ++c) {
      if (columns.size() <= c) columns.resize(c + 1);
      columns[c].push_back(std::strtof(cell.c_str(), nullptr));
    }
  }
  return columns;
}

double RelativeDifference(long double a, long double b) {
  if (a == b) return 0.0;  // also equal infinities
  const long double scale = std::max(std::fabs(a), std::fabs(b));
  return scale == 0 ? 0.0 : static_cast<double>(std::fabs(a - b) / scale);
}

// Same iteration count, same decompositions row, parameters within 1e-6 relative.
void ExpectSameFit(const TTab1d& x, const TFitSettings& settings) {
  const TFitRun fast = RunFit(FitMixtureEM, x, settings);
  const TFitRun reference = RunFit(FitMixtureEMReference, x, settings);
  ASSERT_TRUE(fast.task.IsDone);
  ASSERT_TRUE(reference.task.IsDone);
  EXPECT_EQ(fast.task.EMiters, reference.task.EMiters);
  EXPECT_EQ(fast.table.Data, reference.table.Data);
  for (int j = 0; j < settings.K; ++j) {
    SCOPED_TRACE(j);
    EXPECT_LE(RelativeDifference(fast.task.alpha[j], reference.task.alpha[j]), 1e-6);
    EXPECT_LE(RelativeDifference(fast.task.mi[j], reference.task.mi[j]), 1e-6);
    EXPECT_LE(RelativeDifference(fast.task.sigma[j], reference.task.sigma[j]), 1e-6);
  }
  EXPECT_LE(RelativeDifference(fast.task.BIC, reference.task.BIC), 1e-6);
}

}  // namespace

// One E step and the spread sums against the same quantities formed in
// extended precision here from MixtureDensities. A responsibility may round to
// the neighbouring single float when its quotient lies within about 1e-16 of a
// rounding boundary, which moves a sum by about 1e-11 of itself at most; a
// kernel that lost the rounding, the compensation or the extended-range
// values would be off by 1e-9 (or, for L, by the outliers' 2450) or more.
TEST(MixtureKernelTest, EStepMatchesExtendedSums) {
  const struct {
    const char* name;
    TTab1d x;
    TMixture m;
    float move;  // the spread is taken about each mean moved by this
  } cases[] = {
      {"two components",
       MixtureSample(1, 5000, {{0.3, 1.0, 0.4}, {0.7, 4.0, 1.2}}),
       {{0.4f, 0.6f}, {1.2f, 3.5f}, {0.5f, 1.0f}},
       0.25f},
      {"outliers, five components",
       SampleWithOutliers(2, 3001),
       {{0.1f, 0.2f, 0.3f, 0.2f, 0.2f}, {0.0f, 2.0f, 3.0f, 5.0f, 6.0f}, {0.3f, 0.5f, 1.0f, 1.0f, 0.001f}},
       0.25f},
      {"tight components",
       MixtureSample(3, 999, {{1.0, 8.0, 0.01}}),
       {{0.5f, 0.5f}, {7.99f, 8.01f}, {0.005f, 0.02f}},
       0.25f},
      // The E step sums the spread about the mean it was given: a component
      // that jumps onto a tight cluster far away leaves a spread about its
      // new mean that is a millionth of the one about the old.
      {"a wide component jumps onto a tight cluster",
       MixtureSample(5, 1001, {{1.0, 8.0, 0.01}}),
       {{1.0f}, {0.5f}, {5.0f}},
       7.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int K = static_cast<int>(c.m.alpha.size());
    TEMKernel kernel(c.x, K);
    const long double L = kernel.EStep(c.m.alpha.data(), c.m.mi.data(), c.m.sigma.data());

    TTab2d D;
    MixtureDensities(c.x, K, c.m.alpha.data(), c.m.mi.data(), c.m.sigma.data(), D);
    long double expectedL = 0;
    for (const long double d : D[K])
      if (d > 0) expectedL += std::log(d);
    EXPECT_LE(RelativeDifference(L, expectedL), 1e-15);
    for (int j = 0; j < K; ++j) {
      SCOPED_TRACE(j);
      long double S = 0, T = 0, V = 0;
      const float mean = c.m.mi[j] + c.move;
      for (std::size_t i = 0; i < c.x.size(); ++i) {
        const float r = D[K][i] == 0 ? 0.0f : static_cast<float>(D[j][i] / D[K][i]);
        S += r;
        T += static_cast<long double>(c.x[i]) * r;
        V += (c.x[i] - static_cast<long double>(mean)) * (c.x[i] - static_cast<long double>(mean)) * r;
      }
      EXPECT_LE(RelativeDifference(kernel.SumR(j), S), 1e-11);
      EXPECT_LE(RelativeDifference(kernel.SumXR(j), T), 1e-11);
      EXPECT_LE(RelativeDifference(kernel.SquaredDeviationSum(j, mean), V), 1e-11);
    }
  }
}

TEST(MixtureKernelTest, InstructionSetVariantsGiveIdenticalResults) {
  const TTab1d x = SampleWithOutliers(4, 1003);  // not a whole number of vector groups
  const TMixture m{{0.2f, 0.5f, 0.3f}, {1.5f, 2.5f, 5.5f}, {0.4f, 0.6f, 1.1f}};
  TEMKernel baseline(x, 3, TKernelIsa::Baseline);
  const long double L = baseline.EStep(m.alpha.data(), m.mi.data(), m.sigma.data());
  std::vector<TKernelIsa> variants{TKernelIsa::Avx2, TKernelIsa::Avx512};
  for (const TKernelIsa isa : variants) {
    if (isa == TKernelIsa::Avx2 && BestKernelIsa() == TKernelIsa::Baseline) continue;
    if (isa == TKernelIsa::Avx512 && BestKernelIsa() != TKernelIsa::Avx512) continue;
    SCOPED_TRACE(static_cast<int>(isa));
    TEMKernel kernel(x, 3, isa);
    EXPECT_EQ(kernel.EStep(m.alpha.data(), m.mi.data(), m.sigma.data()), L);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(kernel.SumR(j), baseline.SumR(j));
      EXPECT_EQ(kernel.SumXR(j), baseline.SumXR(j));
      EXPECT_EQ(kernel.SquaredDeviationSum(j, 2.0f), baseline.SquaredDeviationSum(j, 2.0f));
    }
  }
}

TEST(FitMixtureEMPrecisionTest, GeneratedSamplesMatchReference) {
  const TTab1d threeComponents =
      MixtureSample(10, 3000, {{0.5, 4.0, 0.8}, {0.3, 7.0, 1.0}, {0.2, 10.5, 0.7}});
  const TTab1d nearZero = MixtureSample(11, 2000, {{0.4, 0.2, 0.4}, {0.6, 3.0, 1.0}});
  const TTab1d outlier = SampleWithOutlier(12, 2000), outliers = SampleWithOutliers(12, 2000);
  const struct {
    const char* name;
    const TTab1d& x;
    TFitSettings settings;
  } cases[] = {
      {"K 1", threeComponents, {.K = 1}},
      {"K 2 data start", threeComponents, {.K = 2}},
      {"K 3 data start e-7", threeComponents, {.K = 3, .prec = 1e-7f}},
      {"K 5 random start", threeComponents, {.K = 5, .isRand = true, .seed = 5}},
      {"K 8 random start, cap",
       threeComponents,
       {.K = 8, .isRand = true, .prec = 1e-6f, .maxIter = 150, .seed = 8}},
      {"K 3 zero component", nearZero, {.K = 3, .isZero = true}},
      {"K 2 zero component random", nearZero, {.K = 2, .isRand = true, .isZero = true, .seed = 3}},
      {"K 3 outlier data start", outlier, {.K = 3}},
      {"K 4 outlier random start", outlier, {.K = 4, .isRand = true, .seed = 9}},
      {"K 2 no value explained", outliers, {.K = 2, .maxIter = 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameFit(c.x, c.settings);
  }
}

// A real table (395 probes x 8 samples, log2 scale): the row means and two
// single columns.
TEST(FitMixtureEMPrecisionTest, RealTableMatchesReference) {
  const std::vector<TTab1d> columns = ColumnsOfRealTable();
  ASSERT_EQ(columns.size(), 8u);
  ASSERT_EQ(columns[0].size(), 395u);

  TTab1d rowMeans(columns[0].size());
  for (std::size_t i = 0; i < rowMeans.size(); ++i) {
    double sum = 0;
    for (const auto& column : columns) sum += column[i];
    rowMeans[i] = static_cast<float>(sum / columns.size());
  }
  std::sort(rowMeans.begin(), rowMeans.end());
  const auto sorted = [](TTab1d column) {
    std::sort(column.begin(), column.end());
    return column;
  };
  const TTab1d first = sorted(columns[0]), last = sorted(columns[7]);

  const struct {
    const char* name;
    const TTab1d& x;
    TFitSettings settings;
  } cases[] = {
      {"row means K 3", rowMeans, {.K = 3}},
      {"column 1 K 2", first, {.K = 2}},
      {"column 8 K 4 random start", last, {.K = 4, .isRand = true, .seed = 17}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameFit(c.x, c.settings);
  }
}
