/*
 * Reduces a fitted mixture to a pick: a stored intersection row and one noise flag per component.
 * Top-3, First and K-means start from a boundary component and search the stored rows for the last
 * one that component enters, while Manual starts from a row and reads the boundary out of it. Row
 * -1 means no level, though the noise flags can still be filled then.
 */
#include "noise/IntersectionChoice.h"

#include <algorithm>
#include <cmath>

#include "noise/NoiseLevel.h"

namespace quillon {

namespace {

int ComponentCount(const TFitResult& result) { return std::max(result.Kcomp, 0); }

// A boundary of zero or less gives no noise at all: with K = 2, PickTop3 passes -1.
std::vector<bool> NoiseBelow(int K, int boundary) {
  std::vector<bool> noise(static_cast<std::size_t>(K));
  for (int i = 0; i < K; ++i) noise[static_cast<std::size_t>(i)] = i < boundary;
  return noise;
}

}  // namespace

TComponentColours ComponentColours(TFiltrationMethod method) {
  switch (method) {
    case TFiltrationMethod::RemoveHigh:
      return {ColourLightGreen, ColourLightRed};
    case TFiltrationMethod::AddColumn:
      return {ColourBlue, ColourLightGreen};
    case TFiltrationMethod::RemoveLow:
      break;
  }
  return {ColourLightRed, ColourLightGreen};
}

// Noise stops at the first label change while Boundary moves on to the last one: labels 0, 0, 1, 0
// give noise for components 0 and 1 only, but Boundary 3.
TLabelBoundary LabelBoundary(const TIntTab1d& labels) {
  TLabelBoundary result;
  result.Noise.resize(labels.size());
  bool leading = true;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0 && labels[i] != labels[i - 1]) {
      leading = false;
      result.Boundary = static_cast<int>(i);
    }
    result.Noise[i] = leading;
  }
  return result;
}

int StoredRows(const TFitResult& result) {
  return std::min(result.StoredIntersections(), static_cast<int>(result.IStab.size()));
}

int LastRowEntering(const TFitResult& result, int component) {
  for (int row = StoredRows(result) - 1; row >= 0; --row)
    if (result.IStab[static_cast<std::size_t>(row)][2] == static_cast<float>(component)) return row;
  return -1;
}

TModelPick PickTop3(const TFitResult& result) {
  const int K = ComponentCount(result);
  // With K = 5 this looks for component 2 and marks 0 and 1 as noise, leaving three as signal.
  return {K > 3 ? LastRowEntering(result, K - 3) : -1, NoiseBelow(K, K - 3)};
}

TModelPick PickFirst(const TFitResult& result) {
  const int K = ComponentCount(result);
  return {K > 1 ? LastRowEntering(result, 1) : -1, NoiseBelow(K, 1)};
}

TModelPick PickManual(const TFitResult& result, int manualCount, int manualIndex) {
  if (manualCount < 1) return {-1, {}, false};
  const int row = manualIndex >= 0 ? manualIndex : -1;
  int boundary = 0;
  // A row past the stored ones stays in the pick with boundary 0; RowLevel later turns it into
  // NaN.
  if (row >= 0 && row < StoredRows(result))
    boundary = static_cast<int>(std::nearbyint(result.IStab[static_cast<std::size_t>(row)][2]));
  return {row, NoiseBelow(ComponentCount(result), boundary)};
}

TModelPick PickFromLabels(const TFitResult& result, const TIntTab1d& labels) {
  TLabelBoundary boundary = LabelBoundary(labels);
  // Labels that all agree (a clustering that failed) mark no boundary; a row
  // where component 0 takes over again must not pass for one.
  const int row = boundary.Boundary > 0 ? LastRowEntering(result, boundary.Boundary) : -1;
  return {row, std::move(boundary.Noise)};
}

}  // namespace quillon
