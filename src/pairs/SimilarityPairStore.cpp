/*
 * Answers who duplicates whom when the rule is a least similarity of counts instead of a distance.
 * A factory turns the source data into sorted, zero-free rows, and the constructor gathers
 * compounds with equal rows into groups, once. SetRule then searches one row per non-empty group
 * and stores the similar groups as links, so a new rule repeats the search but not the grouping.
 * DuplicatesOf joins the members of a compound's own group with those of the linked groups. Both
 * factories call SetRule before handing the store out, because DuplicatesOf reads the link arrays
 * it fills.
 */
#include "pairs/SimilarityPairStore.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/NumberText.h"
#include "core/ThreadCount.h"
#include "descriptors/CountSimilarity.h"
#include "pairs/SimilarRowSearch.h"

namespace korvane {

namespace {

// Depends on the order of the cells, so equal rows hash alike only in canonical form. Different
// rows may still collide; BuildGroups settles that with SameCells.
std::uint64_t HashOf(PackedRow row) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (const SparseCell c : row) {
    h ^= static_cast<std::uint32_t>(c.Column) * 0xff51afd7ed558ccdull +
         static_cast<std::uint32_t>(c.Count);
    h = (h ^ (h >> 29)) * 0xc4ceb9fe1a85ec53ull;
  }
  return h ^ row.size();
}

bool SameCells(PackedRow a, PackedRow b) {
  if (a.size() != b.size())
    return false;
  // The size check above keeps this second iterator in range, as it is advanced by hand alongside
  // the loop over a.
  auto y = b.begin();
  for (const SparseCell c : a) {
    const SparseCell d = *y;
    if (c.Column != d.Column || c.Count != d.Count)
      return false;
    ++y;
  }
  return true;
}

// The canonical cells of a row that is not: columns sorted, repeated columns
// added up, zeros dropped. A negative count is refused.
std::vector<SparseCell> Canonical(PackedRow row, std::int32_t compound) {
  std::vector<SparseCell> cells;
  for (const SparseCell c : row) {
    if (c.Count < 0) {
      throw std::invalid_argument("compound " + std::to_string(compound) + ", descriptor " +
                                  std::to_string(c.Column) + ": the count " +
                                  std::to_string(c.Count) +
                                  " is negative; a similarity needs counts of 0 or more");
    }
    if (c.Count > 0)
      cells.push_back(c);
  }
  // Sorting brings repeated columns together for the merge. Cells (5,2) (3,0) (5,1) (2,4) become
  // (2,4) (5,3); the order among equal columns does not matter, since their counts are added.
  std::sort(cells.begin(), cells.end(),
            [](const SparseCell& x, const SparseCell& y) { return x.Column < y.Column; });
  std::vector<SparseCell> merged;
  for (const SparseCell& c : cells) {
    if (!merged.empty() && merged.back().Column == c.Column)
      merged.back().Count += c.Count;
    else
      merged.push_back(c);
  }
  return merged;
}

}  // namespace

// The rows are views: owner keeps alive the data some of them point into, and fixed holds the
// cells of the rest, so moving it must leave those cells in place. Members initialise in
// declaration order, so count_ has to be declared before rows_ to read the size before the move.
SimilarityPairStore::SimilarityPairStore(std::vector<PackedRow> rows,
                                         std::shared_ptr<const void> owner, PackedCellRows fixed)
    : count_(static_cast<std::int32_t>(rows.size())),
      rows_(std::move(rows)),
      owner_(std::move(owner)),
      fixed_(std::move(fixed)) {
  BuildGroups();
}

std::unique_ptr<SimilarityPairStore> SimilarityPairStore::FromSmf(
    std::shared_ptr<const TSMFv2_object> smf, std::int32_t compounds, const DuplicateRule& rule,
    ProgressSink& progress) {
  if (compounds > smf->CompoundCount())
    throw std::invalid_argument("the descriptor data has fewer compounds than asked for");
  std::vector<PackedRow> rows(static_cast<std::size_t>(std::max(compounds, 0)));
  PackedCellRows fixed;
  std::vector<std::pair<std::int32_t, std::int64_t>> fixedAt;
  for (std::int32_t i = 1; i <= compounds; ++i) {
    const PackedRow row = smf->RowCells(i);
    if (CountRowIsCanonical(row)) {
      // A canonical row is used in place, without a copy; the smf pointer handed to the store as
      // owner keeps it valid.
      rows[i - 1] = row;
    } else {
      fixedAt.emplace_back(i, fixed.Count());
      fixed.Append(Canonical(row, i));
    }
  }
  // The fixed rows are looked at once all are stored: appending may move them.
  for (const auto& [i, at] : fixedAt)
    rows[i - 1] = fixed.Row(at);
  std::unique_ptr<SimilarityPairStore> store(
      new SimilarityPairStore(std::move(rows), std::move(smf), std::move(fixed)));
  store->SetRule(rule, progress);
  return store;
}

std::unique_ptr<SimilarityPairStore> SimilarityPairStore::FromTable(const DescriptorTable& table,
                                                                    std::int32_t compounds,
                                                                    std::int32_t descriptors,
                                                                    const DuplicateRule& rule,
                                                                    ProgressSink& progress) {
  if (compounds > table.Compounds() || descriptors > table.Descriptors())
    throw std::invalid_argument(
        "the descriptor data has fewer compounds or descriptors than asked for");
  PackedCellRows fixed;
  std::vector<SparseCell> cells;
  for (std::int32_t i = 1; i <= compounds; ++i) {
    cells.clear();
    for (std::int32_t k = 1; k <= descriptors; ++k) {
      const double v = table.At(i, k);
      // Written as !(v >= 0.0) so that NaN is refused too. The upper limit is the largest 32-bit
      // count, which makes the cast below exact: 3.0 passes, 2.5 does not.
      if (!(v >= 0.0) || v > 2147483647.0 || v != std::floor(v)) {
        throw std::invalid_argument("compound " + std::to_string(i) + ", descriptor " +
                                    std::to_string(k) + ": the value " + FloatToStr(v) +
                                    " is not a whole count of 0 or more; a similarity needs "
                                    "counts");
      }
      // Descriptors are visited in ascending order and zeros skipped, so the row is canonical
      // without a call to Canonical.
      if (v > 0.0)
        cells.push_back({k, static_cast<std::int32_t>(v)});
    }
    fixed.Append(cells);
  }
  std::vector<PackedRow> rows(static_cast<std::size_t>(std::max(compounds, 0)));
  for (std::int32_t i = 0; i < compounds; ++i)
    rows[i] = fixed.Row(i);
  std::unique_ptr<SimilarityPairStore> store(
      new SimilarityPairStore(std::move(rows), nullptr, std::move(fixed)));
  store->SetRule(rule, progress);
  return store;
}

// Numbers the groups by first appearance and lays their members out in one array. Rows A, B, A
// give groupOf_ 0, 1, 0 for compounds 1 to 3, groupStart_ 0, 2, 3 and members_ 1, 3, 2. It appends
// to emptyGroup_, so it counts on running once, from the constructor.
void SimilarityPairStore::BuildGroups() {
  const std::int32_t n = count_;
  groupOf_.assign(static_cast<std::size_t>(n) + 1, -1);
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> firstOfHash;
  std::vector<std::int32_t> groupSize;
  for (std::int32_t i = 1; i <= n; ++i) {
    const PackedRow row = rows_[i - 1];
    std::int32_t group = -1;
    if (!row.empty()) {
      // Holds the first compound of each distinct row with this hash, so a new row is compared
      // once per distinct row, not with every copy.
      std::vector<std::int32_t>& firsts = firstOfHash[HashOf(row)];
      for (const std::int32_t first : firsts) {
        if (SameCells(rows_[first - 1], row)) {
          group = groupOf_[first];
          break;
        }
      }
      if (group < 0)
        firsts.push_back(i);
    }
    // Reached by a row not seen before and by every empty row, so each empty row gets a group of
    // its own.
    if (group < 0) {
      group = static_cast<std::int32_t>(groupSize.size());
      groupSize.push_back(0);
      emptyGroup_.push_back(row.empty());
    }
    groupOf_[i] = group;
    ++groupSize[group];
  }
  const auto groups = static_cast<std::int32_t>(groupSize.size());
  groupStart_.assign(static_cast<std::size_t>(groups) + 1, 0);
  for (std::int32_t g = 0; g < groups; ++g)
    groupStart_[g + 1] = groupStart_[g] + groupSize[g];
  members_.assign(static_cast<std::size_t>(n), 0);
  std::vector<std::int64_t> fill(groupStart_.begin(), groupStart_.end() - 1);
  // Going through the compounds in ascending order keeps each group's members ascending, with its
  // earliest compound in front.
  for (std::int32_t i = 1; i <= n; ++i)
    members_[fill[groupOf_[i]]++] = i;
}

void SimilarityPairStore::SetRule(const DuplicateRule& rule, ProgressSink& progress) {
  if (!rule.similarityMode)
    throw std::invalid_argument("the similarity store answers only for a similarity");
  // The negated test also refuses NaN.
  if (!(rule.similarity > 0.0 && rule.similarity <= 1.0))
    throw std::invalid_argument("a similarity lies above 0 and at most 1");
  const auto groups = static_cast<std::int32_t>(groupStart_.size()) - 1;
  // One row per group that has fragments.
  std::vector<PackedRow> rows;
  // Empty groups are skipped, so row numbers in the search can differ from group numbers; this
  // maps them back.
  std::vector<std::int32_t> groupOfRow;
  for (std::int32_t g = 0; g < groups; ++g) {
    if (emptyGroup_[g])
      continue;
    rows.push_back(rows_[members_[groupStart_[g]] - 1]);
    groupOfRow.push_back(g);
  }
  // A cancelled search throws here, before links_, linkStart_ and rule_ are touched, so the store
  // goes on answering for the previous rule.
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs =
      SimilarRowSearch::Find(rows, rule.similarity, ThreadCount(), progress);
  std::vector<std::pair<std::int32_t, std::int32_t>> both;
  both.reserve(pairs.size() * 2);
  for (const auto& [x, y] : pairs) {
    both.emplace_back(groupOfRow[x], groupOfRow[y]);
    both.emplace_back(groupOfRow[y], groupOfRow[x]);
  }
  pairs = {};
  // With each pair stored in both directions, sorting puts all links of a group side by side.
  std::sort(both.begin(), both.end());
  links_.resize(both.size());
  linkStart_.assign(static_cast<std::size_t>(groups) + 1, 0);
  for (std::size_t k = 0; k < both.size(); ++k) {
    links_[k] = both[k].second;
    // Counted one slot ahead so that the running sum below yields start offsets. For three groups
    // and the pair (0, 2), linkStart_ becomes 0, 1, 1, 2: group 1 has no links.
    ++linkStart_[both[k].first + 1];
  }
  for (std::int32_t g = 0; g < groups; ++g)
    linkStart_[g + 1] += linkStart_[g];
  rule_ = rule;
}

std::vector<std::int32_t> SimilarityPairStore::DuplicatesOf(std::int32_t n) const {
  std::vector<std::int32_t> result;
  if (n < 1 || n > count_)
    return result;
  const std::int32_t g = groupOf_[n];
  // A compound without counts has no duplicates, not even another empty one.
  if (emptyGroup_[g])
    return result;
  auto addGroup = [&](std::int32_t h) {
    for (std::int64_t k = groupStart_[h]; k < groupStart_[h + 1]; ++k) {
      if (members_[k] != n)
        result.push_back(members_[k]);
    }
  };
  addGroup(g);
  for (std::int64_t k = linkStart_[g]; k < linkStart_[g + 1]; ++k)
    addGroup(links_[k]);
  // Members of different groups interleave: with groups {1, 4} and {2, 3} linked, compound 1
  // collects 4, 2, 3 and returns 2, 3, 4. Groups are disjoint, so nothing appears twice.
  std::sort(result.begin(), result.end());
  return result;
}

// Worked out from the rows on demand, independent of the current rule; a number out of range gives
// 0.
double SimilarityPairStore::Similarity(std::int32_t i, std::int32_t j) const {
  if (i < 1 || j < 1 || i > count_ || j > count_)
    return 0.0;
  return CountSimilarity(rows_[i - 1], rows_[j - 1]);
}

}  // namespace korvane
