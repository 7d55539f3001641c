// near's search: count vectors keyed by fragment hashes put into one
// vocabulary of dense columns, then searched by find's own pair index.
#include "analysis/NearVectorSearch.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "descriptors/PackedCellRows.h"
#include "descriptors/TSMFv2_object.h"
#include "pairs/DuplicateRule.h"
#include "pairs/PairIndexStore.h"
#include "pairs/SmfPairIndexSource.h"

namespace korvane {

namespace {

// The rows with their hashes numbered from 1 in ascending order: a row's
// cells ascend by hash, so they ascend by column too.
void Pack(const std::vector<CountVectorRow>& rows,
          const std::unordered_map<std::uint64_t, std::int32_t>& columnOf, PackedCellRows& packed) {
  std::vector<SparseCell> cells;
  for (const CountVectorRow& row : rows) {
    cells.clear();
    for (const auto& [hash, count] : row.cells)
      cells.push_back({columnOf.at(hash), count});
    packed.Append(cells);
  }
}

}  // namespace

void FindNearVectorPairs(const std::vector<CountVectorRow>& first,
                         const std::vector<CountVectorRow>* second, double threshold,
                         bool within, ProgressSink& progress,
                         const std::function<void(const CountVectorRow& a, const CountVectorRow& b,
                                                  double distance)>& pair) {
  // Most cells repeat a hash met before: the distinct ones are few.
  std::unordered_map<std::uint64_t, std::int32_t> columnOf;
  for (const std::vector<CountVectorRow>* rows : {&first, second}) {
    if (!rows)
      continue;
    for (const CountVectorRow& row : *rows)
      for (const auto& cell : row.cells)
        columnOf.emplace(cell.first, 0);
  }
  std::vector<std::uint64_t> hashes;
  hashes.reserve(columnOf.size());
  for (const auto& entry : columnOf)
    hashes.push_back(entry.first);
  std::sort(hashes.begin(), hashes.end());
  for (std::size_t k = 0; k < hashes.size(); ++k)
    columnOf[hashes[k]] = static_cast<std::int32_t>(k) + 1;

  // Both sets as one matrix, the first's rows first: the index pairs them
  // all, and the pairs within the second are left for its own search.
  const auto n = static_cast<std::int32_t>(first.size());
  const auto total = static_cast<std::int32_t>(first.size() + (second ? second->size() : 0));
  PackedCellRows rows;
  Pack(first, columnOf, rows);
  if (second)
    Pack(*second, columnOf, rows);
  auto matrix = std::make_shared<TSMFv2_object>();
  matrix->ParseCounts(std::to_string(total) + " " + std::to_string(hashes.size()));
  matrix->AdoptRows(std::move(rows));
  const auto source = std::make_shared<const SmfPairIndexSource>(matrix, total);
  const PairIndexStore store(source, DuplicateRule{true, threshold}, progress);
  const auto row = [&](std::int32_t k) -> const CountVectorRow& {
    return k <= n ? first[static_cast<std::size_t>(k - 1)]
                  : (*second)[static_cast<std::size_t>(k - n - 1)];
  };
  const bool pairsWithin = !second || within;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (const std::int32_t j : store.DuplicatesOf(i)) {
      if (j <= i || (j <= n && !pairsWithin) || (j > n && !second))
        continue;
      pair(row(i), row(j), source->Distance(i, j));
    }
  }
}

}  // namespace korvane
