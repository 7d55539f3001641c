#pragma once

#include <functional>
#include <vector>

#include "descriptors/CountVectorRows.h"

namespace korvane {

// The pairs of count vectors at Euclidean distance <= threshold, with find's
// distance and its "<=" rule, by comparing every pair of distinct vectors:
// the plain search that near's (FindNearVectorPairs) is held to. Without `second`, the pairs within `first`
// (a before b in the file); with it, each row of `first` with each of
// `second`. `pair` gets each pair in that order with its distance.
void FindNearPairs(const std::vector<CountVectorRow>& first,
                   const std::vector<CountVectorRow>* second, double threshold,
                   const std::function<void(const CountVectorRow& a, const CountVectorRow& b,
                                            double distance)>& pair);

}  // namespace korvane
