// The fragment vocabulary two sets of records are compared in.
#include "analysis/FragmentColumns.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "fragments/FragmentCountKey.h"

namespace korvane {

// The folded text serves for lookup and ordering only; names_ keeps the spelling that came first.
std::string FragmentColumns::Compared(std::string_view name) const {
  return caseSensitive_ ? std::string(name) : FragmentCountKey::Folded(name);
}

// try_emplace leaves a known text's entry alone, so it returns the old column; only a new text
// takes the next number and extends names_, which keeps the two in step.
std::int32_t FragmentColumns::ColumnOf(const std::string& name) {
  auto [it, added] = byName_.try_emplace(Compared(name), Count() + 1);
  if (added)
    names_.push_back(name);
  return it->second;
}

std::int32_t FragmentColumns::Find(std::string_view name) const {
  const auto it = byName_.find(Compared(name));
  return it == byName_.end() ? 0 : it->second;
}

PackedCellRows FragmentColumns::Adopt(const TSMFv2_object& matrix) {
  // Element 0 of DescriptorNames holds no column, hence the minus one; an empty list gives -1,
  // which the max below turns into 0.
  const std::int32_t names = static_cast<std::int32_t>(matrix.DescriptorNames.size()) - 1;
  std::vector<std::int32_t> to(static_cast<std::size_t>(std::max(names, 0)) + 1, 0);
  // Names are mapped in matrix order before any row is read, so even a text that no cell uses
  // takes a column.
  for (std::int32_t k = 1; k <= names; ++k)
    to[static_cast<std::size_t>(k)] = ColumnOf(matrix.DescriptorNames[static_cast<std::size_t>(k)]);
  PackedCellRows rows;
  std::vector<SparseCell> cells;
  // A compound without usable cells still appends an empty row, which keeps row numbers in step
  // with compound numbers.
  for (std::int32_t r = 1; r <= matrix.CompoundCount(); ++r) {
    cells.clear();
    for (const SparseCell c : matrix.RowCells(r)) {
      if (c.Column < 1 || c.Column > names || c.Count == 0)
        continue;
      cells.push_back({to[static_cast<std::size_t>(c.Column)], c.Count});
    }
    // Mapping can break the column order, and the merge below finds equal columns only when they
    // are neighbours.
    std::sort(cells.begin(), cells.end(),
              [](const SparseCell& a, const SparseCell& b) { return a.Column < b.Column; });
    // Two names of one file that this vocabulary takes as one text (letter
    // case, as written) share a column: their counts add up.
    std::size_t out = 0;
    // Cells (2,1), (2,3), (5,1) become (2,4), (5,1), compacted in place.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (out > 0 && cells[out - 1].Column == cells[i].Column)
        cells[out - 1].Count += cells[i].Count;
      else
        cells[out++] = cells[i];
    }
    cells.resize(out);
    rows.Append(cells);
  }
  return rows;
}

// Sorts the whole vocabulary on each call; for many rows, compute ByteOrder once and pass it in.
std::string FragmentColumns::KeyOf(PackedRow row) const {
  return KeyOf(row, ByteOrder());
}

std::vector<std::int32_t> FragmentColumns::ByteOrder() const {
  std::vector<std::string> compared;
  compared.reserve(names_.size());
  for (const std::string& name : names_)
    compared.push_back(Compared(name));
  std::vector<std::int32_t> columns(names_.size());
  for (std::size_t i = 0; i < columns.size(); ++i)
    columns[i] = static_cast<std::int32_t>(i);
  std::sort(columns.begin(), columns.end(), [&](std::int32_t a, std::int32_t b) {
    return compared[static_cast<std::size_t>(a)] < compared[static_cast<std::size_t>(b)];
  });
  // Inverts the sorted list: texts b, c, a sort as indexes 2, 0, 1, so their ranks are 1, 2, 0.
  std::vector<std::int32_t> rank(names_.size());
  for (std::size_t r = 0; r < columns.size(); ++r)
    rank[static_cast<std::size_t>(columns[r])] = static_cast<std::int32_t>(r);
  return rank;
}

// Cells are taken in text order, not column order, so the key does not depend on how columns were
// numbered. The order must cover each column in the row, so take it again after columns are added.
std::string FragmentColumns::KeyOf(PackedRow row, const std::vector<std::int32_t>& order) const {
  // The canonical bytes of `keys`, so an index's keys are the ones it prints.
  std::vector<std::pair<std::int32_t, SparseCell>> cells;
  for (const SparseCell c : row)
    cells.emplace_back(order[static_cast<std::size_t>(c.Column - 1)], c);
  std::sort(cells.begin(), cells.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string canonical;
  for (const auto& [rank, c] : cells) {
    const std::string& name = Name(c.Column);
    const std::string text = caseSensitive_ ? std::string() : Compared(name);
    const std::string& bytes = caseSensitive_ ? name : text;
    FragmentCountKey::AppendCanonical(canonical, bytes, c.Count);
  }
  std::uint64_t low = 0, high = 0;
  FragmentCountKey::Hash128(canonical, low, high);
  return FragmentCountKey::KeyTextOf(low, high);
}

}  // namespace korvane
