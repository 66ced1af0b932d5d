#pragma once
// The rules that turn a chosen mixture into one intersection point: which
// components count as noise and which stored intersection row marks the level.
#include <cstdint>
#include <vector>

#include "core/AnalysisSettings.h"
#include "core/Records.h"

namespace quillon {

struct TComponentColours {
  std::uint32_t Noise;
  std::uint32_t Signal;
};

// Red marks the components whose rows the filtration method removes, green
// those it keeps, blue the ones it only marks.
TComponentColours ComponentColours(TFiltrationMethod method);

// The K-means reading of the cluster labels of components 0..K-1 (ascending
// mean): the leading run of components sharing component 0's label is noise,
// and Boundary is the index of the last label change, 0 when all labels agree.
struct TLabelBoundary {
  std::vector<bool> Noise;
  int Boundary = 0;
};
TLabelBoundary LabelBoundary(const TIntTab1d& labels);

// The number of stored intersection rows the record really holds.
int StoredRows(const TFitResult& result);

// The last stored intersection row (in row order) where component starts to
// dominate, comparing the stored float exactly with the whole number; -1 when
// there is none.
int LastRowEntering(const TFitResult& result, int component);

// One model's pick: the intersection row (-1 for none) and which components
// lie below the level. Decided is false when the method made no choice at all
// (Manual with an empty list).
struct TModelPick {
  int Row = -1;
  std::vector<bool> Noise;
  bool Decided = true;
};

// The pick of Top-3, First component and Manual on one model (K-means needs
// the clustering; see LabelBoundary).
TModelPick PickTop3(const TFitResult& result);
TModelPick PickFirst(const TFitResult& result);
TModelPick PickManual(const TFitResult& result, int manualCount, int manualIndex);
// The pick of K-means from the labels the clustering gave the components.
TModelPick PickFromLabels(const TFitResult& result, const TIntTab1d& labels);

}  // namespace quillon
