#include "pairs/NearPairs.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "pairs/DuplicateRule.h"

namespace korvane {

void FindNearPairs(const std::vector<CountVectorRow>& first,
                   const std::vector<CountVectorRow>* second, double threshold,
                   const std::function<void(const CountVectorRow& a, const CountVectorRow& b,
                                            double distance)>& pair) {
  const std::vector<CountVectorRow>& other = second ? *second : first;
  const DuplicateRule rule{true, threshold};
  // |norm(a) - norm(b)| <= distance(a, b): a pair whose norms differ by
  // clearly more than t is no pair. The margin covers the rounding of two
  // square roots.
  const double reach = threshold * (1.0 + 1e-9) + 1e-9;
  // The squared distance of two count vectors is at least the sum of the
  // absolute differences, so at least the difference of their sums and of
  // their numbers of columns: most rows are ruled out by these alone.
  const double squaredReach = reach * reach;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const CountVectorRow& a = first[i];
    for (std::size_t j = second ? 0 : i + 1; j < other.size(); ++j) {
      const CountVectorRow& b = other[j];
      if (std::fabs(a.norm - b.norm) > reach)
        continue;
      if (static_cast<double>(std::llabs(a.sum - b.sum)) > squaredReach)
        continue;
      const auto columns =
          static_cast<std::int64_t>(a.cells.size()) - static_cast<std::int64_t>(b.cells.size());
      if (static_cast<double>(std::llabs(columns)) > squaredReach)
        continue;
      const double distance = std::sqrt(static_cast<double>(SquaredDistance(a, b)));
      if (rule.Matches(distance))
        pair(a, b, distance);
    }
  }
}

}  // namespace korvane
