#pragma once

#include <cstdint>
#include <vector>

#include "descriptors/CountVectorRows.h"

namespace korvane {

// Rows of count vectors with equal cells, as groups: a search between
// groups stands for every copy, and a repeat-heavy set has many copies.
class EqualVectorGroups {
 public:
  // rows: valid as long as the groups are used. Rows for which `keep` is
  // false are in no group.
  template <class Keep>
  EqualVectorGroups(const std::vector<const CountVectorRow*>& rows, Keep&& keep) {
    Build(rows, [&](const CountVectorRow& r) { return keep(r); });
  }

  std::size_t Count() const { return members_.size(); }
  // The first row of group g (index into the rows given), standing for all.
  std::int32_t First(std::size_t g) const { return members_[g].front(); }
  // The rows of group g, ascending.
  const std::vector<std::int32_t>& Members(std::size_t g) const { return members_[g]; }

 private:
  template <class Keep>
  void Build(const std::vector<const CountVectorRow*>& rows, Keep&& keep);
  void Add(const std::vector<const CountVectorRow*>& rows, std::int32_t i);

  std::vector<std::vector<std::int32_t>> members_;
  // Open addressing on the cells' hash: index into members_ + 1, 0 empty.
  std::vector<std::int32_t> slots_;
  std::vector<std::uint64_t> slotHash_;
};

template <class Keep>
void EqualVectorGroups::Build(const std::vector<const CountVectorRow*>& rows, Keep&& keep) {
  std::size_t size = 16;
  while (size < rows.size() * 2)
    size *= 2;
  slots_.assign(size, 0);
  slotHash_.assign(size, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (keep(*rows[i]))
      Add(rows, static_cast<std::int32_t>(i));
  }
}

}  // namespace korvane
