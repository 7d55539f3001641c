#include "pairs/NearPairs.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "pairs/DuplicateRule.h"
#include "pairs/EqualVectorGroups.h"

namespace korvane {

namespace {

std::vector<const CountVectorRow*> Pointers(const std::vector<CountVectorRow>& rows) {
  std::vector<const CountVectorRow*> pointers;
  pointers.reserve(rows.size());
  for (const CountVectorRow& r : rows)
    pointers.push_back(&r);
  return pointers;
}

}  // namespace

void FindNearPairs(const std::vector<CountVectorRow>& first,
                   const std::vector<CountVectorRow>* second, double threshold,
                   const std::function<void(const CountVectorRow& a, const CountVectorRow& b,
                                            double distance)>& pair) {
  const DuplicateRule rule{true, threshold};
  // |norm(a) - norm(b)| <= distance(a, b): a pair whose norms differ by
  // clearly more than t is no pair. The margin covers the rounding of two
  // square roots.
  const double reach = threshold * (1.0 + 1e-9) + 1e-9;
  // The squared distance of two count vectors is at least the sum of the
  // absolute differences, so at least the difference of their sums and of
  // their numbers of columns: most rows are ruled out by these alone.
  const double squaredReach = reach * reach;
  const auto near = [&](const CountVectorRow& a, const CountVectorRow& b, double& distance) {
    if (std::fabs(a.norm - b.norm) > reach)
      return false;
    if (static_cast<double>(std::llabs(a.sum - b.sum)) > squaredReach)
      return false;
    const auto columns =
        static_cast<std::int64_t>(a.cells.size()) - static_cast<std::int64_t>(b.cells.size());
    if (static_cast<double>(std::llabs(columns)) > squaredReach)
      return false;
    distance = std::sqrt(static_cast<double>(SquaredDistance(a, b)));
    return rule.Matches(distance);
  };

  // Copies are compared once, by their first row; what one copy pairs with,
  // every copy does.
  const std::vector<const CountVectorRow*> rowsA = Pointers(first);
  const auto all = [](const CountVectorRow&) { return true; };
  const EqualVectorGroups groupsA(rowsA, all);
  if (!second) {
    const bool copiesPair = rule.Matches(0.0);
    for (std::size_t g = 0; g < groupsA.Count(); ++g) {
      const std::vector<std::int32_t>& copies = groupsA.Members(g);
      for (std::size_t i = 0; copiesPair && i < copies.size(); ++i) {
        for (std::size_t j = i + 1; j < copies.size(); ++j)
          pair(first[copies[i]], first[copies[j]], 0.0);
      }
      const CountVectorRow& a = first[groupsA.First(g)];
      for (std::size_t h = g + 1; h < groupsA.Count(); ++h) {
        double distance = 0.0;
        if (!near(a, first[groupsA.First(h)], distance))
          continue;
        // In file order, a before b.
        for (const std::int32_t x : copies) {
          for (const std::int32_t y : groupsA.Members(h)) {
            if (x < y)
              pair(first[x], first[y], distance);
            else
              pair(first[y], first[x], distance);
          }
        }
      }
    }
    return;
  }
  const std::vector<const CountVectorRow*> rowsB = Pointers(*second);
  const EqualVectorGroups groupsB(rowsB, all);
  for (std::size_t g = 0; g < groupsA.Count(); ++g) {
    const CountVectorRow& a = first[groupsA.First(g)];
    for (std::size_t h = 0; h < groupsB.Count(); ++h) {
      double distance = 0.0;
      if (!near(a, (*second)[groupsB.First(h)], distance))
        continue;
      for (const std::int32_t x : groupsA.Members(g)) {
        for (const std::int32_t y : groupsB.Members(h))
          pair(first[x], (*second)[y], distance);
      }
    }
  }
}

}  // namespace korvane
