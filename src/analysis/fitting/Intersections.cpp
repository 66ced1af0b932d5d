#include "fitting/Intersections.h"

#include "core/NumberText.h"
#include "core/SortStats.h"

namespace quillon {

TIntersections FindIntersections(std::span<const float> x, const TTab2d& D, int K, float F,
                                 const TTab1d& means, char decimalSeparator) {
  TIntersectionWalk walk(K, F, means, decimalSeparator);
  walk.Add(x, D);
  return std::move(walk).Result();
}

TIntersectionWalk::TIntersectionWalk(int K, float F, const TTab1d& means, char decimalSeparator)
    : K(K), F(F), DecimalSeparator(decimalSeparator), Usable(K >= 1 && !means.empty()) {
  if (!Usable) return;
  // Changes in the left tail, where a broad component can overtake the lowest
  // one, are not noise levels.
  LowestMean = MinIgnoringNaN(means, static_cast<int>(means.size()) - 1);
  // One pair table for every value: K is small but x may hold millions of values.
  Ranking = MakeTab2d(2, static_cast<std::size_t>(K));
}

void TIntersectionWalk::Add(std::span<const float> x, const TTab2d& D) {
  if (!Usable || D.size() < static_cast<std::size_t>(K)) return;
  TIntersections& result = Found;
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (int j = 0; j < K; ++j) {
      Ranking[0][static_cast<std::size_t>(j)] = D[static_cast<std::size_t>(j)][i] * F;
      Ranking[1][static_cast<std::size_t>(j)] = j;
    }
    // The stable sort leaves the highest index last among equal densities.
    SortPairTableBubble(Ranking, K - 1);
    const int dominant = static_cast<int>(Ranking[1][static_cast<std::size_t>(K) - 1]);
    if (!First && dominant != Previous && x[i] >= LowestMean) {
      const float position = x[i];
      if (result.Noise == 0.0f) result.Noise = position;
      ++result.Count;
      if (result.Count <= StoredIntersectionLimit)
        result.Table[static_cast<std::size_t>(result.Count) - 1] = {position, static_cast<float>(Previous),
                                                                    static_cast<float>(dominant)};
      std::string item = Format5(position, DecimalSeparator);
      if (!result.Text.empty()) result.Text += "; ";
      result.Text += item;
      result.Items.push_back(std::move(item));
      result.Found = true;
    }
    Previous = dominant;
    First = false;
  }
}

}  // namespace quillon
