#include "fitting/SampleCurve.h"

#include <algorithm>
#include <cmath>

#include "fitting/MixtureEM.h"
#include "fitting/MixtureEMSteps.h"

namespace quillon {

TSampleHistogram SampleHistogram(std::span<const float> values) {
  TSampleHistogram h;
  if (values.empty()) return h;
  std::vector<float> sorted;
  std::span<const float> ascending = values;
  if (!std::is_sorted(values.begin(), values.end())) {
    sorted.assign(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    ascending = sorted;
  }
  const int n = static_cast<int>(ascending.size());
  const int bins = std::max(1, HistogramBinCount(n));
  TTab2d H;
  DataHistogram(ascending, H, bins);
  h.Smallest = ascending.front();
  h.Largest = ascending.back();
  h.Values = n;
  // One bin (fewer than three values) has no neighbour to measure the
  // spacing from, so its own width serves.
  h.BinWidth = bins > 1 ? static_cast<float>(H[0][1] - H[0][0]) : h.Largest - h.Smallest;
  h.Centres.reserve(static_cast<std::size_t>(bins));
  h.Counts.reserve(static_cast<std::size_t>(bins));
  for (int b = 0; b < bins; ++b) {
    h.Centres.push_back(static_cast<double>(H[0][static_cast<std::size_t>(b)]));
    h.Counts.push_back(static_cast<double>(H[1][static_cast<std::size_t>(b)]));
  }
  return h;
}

TSampleCurve SampleCurve(const TFitResult& model, int points, TCurveGrid grid) {
  TSampleCurve curve;
  const TSampleHistogram& h = model.Histogram;
  if (h.Values <= 0 || points < 2) return curve;
  curve.BinCentres = h.Centres;
  curve.Counts = h.Counts;
  curve.BinWidth = h.BinWidth;

  const int steps = grid == TCurveGrid::ToLargest ? points - 1 : points;
  const float step = (h.Largest - h.Smallest) / static_cast<float>(steps);
  std::vector<float> x(static_cast<std::size_t>(points));
  for (int j = 0; j < points; ++j) x[static_cast<std::size_t>(j)] = h.Smallest + static_cast<float>(j) * step;
  const int K = std::clamp<int>(
      model.Kcomp, 0, static_cast<int>(std::min({model.alpha.size(), model.mi.size(), model.sigma.size()})));
  curve.X.assign(x.begin(), x.end());
  // In double, not in the long double model selection uses: these are
  // drawn, where a few units in the last place of a double are far below a
  // pixel or a figure's resolution, and the long double exponential made
  // every sample's chart and figure wait several milliseconds for its
  // 10,000 points.
  // A density times this is the expected count of a bin.
  const double scale = static_cast<float>(h.BinWidth) * static_cast<float>(h.Values);
  curve.Mixture.assign(x.size(), 0.0);
  for (int k = 0; k < K; ++k) {
    const auto [a, q] =
        DensityFactors(model.alpha[static_cast<std::size_t>(k)], model.sigma[static_cast<std::size_t>(k)]);
    const double mean = model.mi[static_cast<std::size_t>(k)];
    std::vector<double> row(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) {
      const double d = static_cast<double>(x[j]) - mean;
      row[j] = static_cast<double>(a) * std::exp(-(d * d) / static_cast<double>(q)) * scale;
      curve.Mixture[j] += row[j];
    }
    curve.Components.push_back(std::move(row));
  }
  return curve;
}

}  // namespace quillon
