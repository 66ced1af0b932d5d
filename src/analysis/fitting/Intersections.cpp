#include "fitting/Intersections.h"

#include "core/NumberText.h"
#include "core/SortStats.h"

namespace quillon {

TIntersections FindIntersections(std::span<const float> x, const TTab2d& D, int K, float F,
                                 const TTab1d& means, char decimalSeparator) {
  TIntersections result;
  if (K < 1 || D.size() < static_cast<std::size_t>(K) || means.empty()) return result;

  // Changes in the left tail, where a broad component can overtake the lowest
  // one, are not noise levels.
  const float lowestMean = MinIgnoringNaN(means, static_cast<int>(means.size()) - 1);
  // One pair table for every value: K is small but x may hold 200,000 values.
  TTab2d ranking = MakeTab2d(2, static_cast<std::size_t>(K));
  int previous = -1;
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (int j = 0; j < K; ++j) {
      ranking[0][static_cast<std::size_t>(j)] = D[static_cast<std::size_t>(j)][i] * F;
      ranking[1][static_cast<std::size_t>(j)] = j;
    }
    // The stable sort leaves the highest index last among equal densities.
    SortPairTableBubble(ranking, K - 1);
    const int dominant = static_cast<int>(ranking[1][static_cast<std::size_t>(K) - 1]);
    if (i > 0 && dominant != previous && x[i] >= lowestMean) {
      const float position = x[i];
      if (result.Noise == 0.0f) result.Noise = position;
      ++result.Count;
      if (result.Count <= StoredIntersectionLimit)
        result.Table[static_cast<std::size_t>(result.Count) - 1] = {position, static_cast<float>(previous),
                                                                    static_cast<float>(dominant)};
      std::string item = Format5(position, decimalSeparator);
      if (!result.Text.empty()) result.Text += "; ";
      result.Text += item;
      result.Items.push_back(std::move(item));
      result.Found = true;
    }
    previous = dominant;
  }
  return result;
}

}  // namespace quillon
