#include "fitting/SampleCurve.h"

#include <algorithm>

#include "fitting/MixtureEM.h"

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

  // A density times this is the expected count of a bin.
  const long double scale =
      static_cast<long double>(static_cast<float>(h.BinWidth) * static_cast<float>(h.Values));
  const int steps = grid == TCurveGrid::ToLargest ? points - 1 : points;
  const float step = (h.Largest - h.Smallest) / static_cast<float>(steps);
  std::vector<float> x(static_cast<std::size_t>(points));
  for (int j = 0; j < points; ++j) x[static_cast<std::size_t>(j)] = h.Smallest + static_cast<float>(j) * step;
  const int K = std::clamp<int>(
      model.Kcomp, 0, static_cast<int>(std::min({model.alpha.size(), model.mi.size(), model.sigma.size()})));
  TTab2d D;
  MixtureDensities(x, K, model.alpha.data(), model.mi.data(), model.sigma.data(), D);
  curve.X.assign(x.begin(), x.end());
  for (int k = 0; k <= K; ++k) {
    std::vector<double> row;
    row.reserve(x.size());
    for (const long double d : D[static_cast<std::size_t>(k)]) row.push_back(static_cast<double>(d * scale));
    if (k < K)
      curve.Components.push_back(std::move(row));
    else
      curve.Mixture = std::move(row);
  }
  return curve;
}

}  // namespace quillon
