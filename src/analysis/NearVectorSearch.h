#pragma once
// The pairs of count vectors within a distance, for `near`: the rows of
// `keys --vectors` searched by find's pair index, not by comparing every
// pair.

#include <functional>
#include <vector>

#include "core/ProgressSink.h"
#include "descriptors/CountVectorRows.h"

namespace korvane {

// The pairs of FindNearPairs (find's distance and its "<=" rule), found as
// find finds them and ordered by a, then b: without `second`, the pairs
// within `first`, a before b in the file; with it, each row of `first` with
// each of `second`, and with `within` the pairs within `first` too. Runs on
// every core; reports to `progress` and honours cancellation.
void FindNearVectorPairs(const std::vector<CountVectorRow>& first,
                         const std::vector<CountVectorRow>* second, double threshold,
                         bool within, ProgressSink& progress,
                         const std::function<void(const CountVectorRow& a, const CountVectorRow& b,
                                                  double distance)>& pair);

}  // namespace korvane
