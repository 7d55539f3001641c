#include "analysis/KeepFirst.h"

#include <stdexcept>

#include "analysis/PairRelations.h"

namespace korvane {

std::vector<bool> KeepFirstRemoved(const PairStore& store, std::int32_t count,
                                   const PairRelations* relations, const KeepFirstRule& rule) {
  if (!rule.byDescriptors && !relations)
    throw std::invalid_argument("keep-first by structure needs the relations of the pairs");
  std::vector<bool> removed(static_cast<std::size_t>(count < 0 ? 0 : count) + 1, false);
  for (std::int32_t n = 1; n <= count; ++n) {
    // In ascending order: the smaller duplicates come first.
    for (std::int32_t j : store.DuplicatesOf(n)) {
      if (j >= n)
        break;
      if (rule.byDescriptors ||
          SameUnder(relations->KeysOf(n), relations->KeysOf(j), rule.merge)) {
        removed[static_cast<std::size_t>(n)] = true;
        break;
      }
    }
  }
  return removed;
}

}  // namespace korvane
