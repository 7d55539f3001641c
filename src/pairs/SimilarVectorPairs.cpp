#include "pairs/SimilarVectorPairs.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "descriptors/CountSimilarity.h"
#include "descriptors/PackedCellRows.h"
#include "pairs/EqualVectorGroups.h"
#include "pairs/SimilarRowSearch.h"

namespace korvane {

namespace {

// The occurrences two rows have in common (cells in ascending columns).
std::int64_t SharedCount(const CountVectorRow& a, const CountVectorRow& b) {
  std::int64_t shared = 0;
  auto x = a.cells.begin();
  auto y = b.cells.begin();
  while (x != a.cells.end() && y != b.cells.end()) {
    if (x->first < y->first) {
      ++x;
    } else if (y->first < x->first) {
      ++y;
    } else {
      shared += std::min(x->second, y->second);
      ++x;
      ++y;
    }
  }
  return shared;
}

}  // namespace

void FindSimilarVectorPairs(
    const std::vector<CountVectorRow>& first, const std::vector<CountVectorRow>* second, double s,
    int workers, ProgressSink& progress,
    const std::function<void(const CountVectorRow& a, const CountVectorRow& b,
                             const VectorPairMeasure& measure)>& pair) {
  // Both files as one list, first's rows before second's; rows without
  // counts take part in nothing.
  std::vector<const CountVectorRow*> all;
  all.reserve(first.size() + (second ? second->size() : 0));
  for (const CountVectorRow& r : first)
    all.push_back(&r);
  if (second) {
    for (const CountVectorRow& r : *second)
      all.push_back(&r);
  }
  const std::size_t firstCount = first.size();

  // Columns are 64-bit hashes of fragment texts; the search wants small
  // ascending numbers, and numbering the hashes in their order keeps every
  // row ascending.
  std::vector<std::uint64_t> hashes;
  for (const CountVectorRow* r : all) {
    for (const auto& cell : r->cells)
      hashes.push_back(cell.first);
  }
  std::sort(hashes.begin(), hashes.end());
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());

  // Equal rows are one row of the search; its pairs stand for every copy.
  const EqualVectorGroups groups(all, [](const CountVectorRow& r) { return r.sum > 0; });
  PackedCellRows rows;
  std::vector<SparseCell> cells;
  for (std::size_t g = 0; g < groups.Count(); ++g) {
    cells.clear();
    for (const auto& [hash, count] : all[static_cast<std::size_t>(groups.First(g))]->cells) {
      const auto column = std::lower_bound(hashes.begin(), hashes.end(), hash) - hashes.begin();
      cells.push_back({static_cast<std::int32_t>(column + 1), count});
    }
    rows.Append(std::span<const SparseCell>(cells));
  }
  std::vector<PackedRow> packed;
  packed.reserve(static_cast<std::size_t>(rows.Count()));
  for (std::int64_t i = 0; i < rows.Count(); ++i)
    packed.push_back(rows.Row(i));

  // Within first alone every two rows pair in file order; across the two
  // files only a row of first with a row of second.
  const auto emit = [&](std::int32_t x, std::int32_t y) {
    if (x > y)
      std::swap(x, y);
    const bool xFirst = static_cast<std::size_t>(x) < firstCount;
    const bool yFirst = static_cast<std::size_t>(y) < firstCount;
    if (second && xFirst == yFirst)
      return;
    const CountVectorRow& a = *all[static_cast<std::size_t>(x)];
    const CountVectorRow& b = *all[static_cast<std::size_t>(y)];
    VectorPairMeasure m;
    m.shared = SharedCount(a, b);
    m.either = a.sum + b.sum - m.shared;
    m.similarity = SimilarityOfOverlap(m.shared, a.sum, b.sum);
    m.distance = std::sqrt(static_cast<double>(SquaredDistance(a, b)));
    pair(a, b, m);
  };
  for (std::size_t g = 0; g < groups.Count(); ++g) {
    const std::vector<std::int32_t>& copies = groups.Members(g);
    for (std::size_t i = 0; i < copies.size(); ++i) {
      for (std::size_t j = i + 1; j < copies.size(); ++j)
        emit(copies[i], copies[j]);
    }
  }
  for (const auto& [g, h] : SimilarRowSearch::Find(packed, s, workers, progress)) {
    for (const std::int32_t x : groups.Members(static_cast<std::size_t>(g))) {
      for (const std::int32_t y : groups.Members(static_cast<std::size_t>(h)))
        emit(x, y);
    }
  }
}

}  // namespace korvane
