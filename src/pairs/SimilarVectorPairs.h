#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/ProgressSink.h"
#include "descriptors/CountVectorRows.h"

namespace korvane {

// What a pair of count vectors shares: the occurrences in common (the sum of
// the minima) and in either (the sum of the maxima), their quotient, the
// similarity as find decides it, and find's distance.
struct VectorPairMeasure {
  std::int64_t shared = 0;
  std::int64_t either = 0;
  double similarity = 0.0;
  double distance = 0.0;
};

// The pairs of count vectors whose count similarity (CountSimilarity) is at
// least s, found with the prefix-filter search of find --similarity, so they
// are find's pairs. Without `second`, the pairs within `first` (a before b in
// the file); with it, each row of `first` with each of `second`. A row
// without counts is similar to nothing. Equal rows are searched once.
void FindSimilarVectorPairs(
    const std::vector<CountVectorRow>& first, const std::vector<CountVectorRow>* second, double s,
    int workers, ProgressSink& progress,
    const std::function<void(const CountVectorRow& a, const CountVectorRow& b,
                             const VectorPairMeasure& measure)>& pair);

}  // namespace korvane
