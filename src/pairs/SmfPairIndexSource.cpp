/*
 * Presents the count rows of a sparse matrix to a pair search. The constructor fixes the number of
 * compounds and the bound on merge length. Describe condenses a row into a hash, a norm and flags,
 * SameRow settles equality cell by cell, and ProbeCoordinates picks columns whose values
 * CoordinateValue can then read.
 */
#include "pairs/SmfPairIndexSource.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

#include "pairs/PairIndexHash.h"

namespace korvane {

SmfPairIndexSource::SmfPairIndexSource(std::shared_ptr<const TSMFv2_object> smf, std::int32_t n)
    : smf_(std::move(smf)), n_(n) {
  // The null test comes first because the count is read through the pointer; a null matrix is
  // reported as 0 compounds.
  if (!smf_ || n < 0 || n > smf_->CompoundCount()) {
    throw std::invalid_argument(
        "The SMF descriptors describe " + std::to_string(smf_ ? smf_->CompoundCount() : 0) +
        " compounds, not " + std::to_string(n) + ". Please load matching descriptors.");
  }
  if (smf_->ScalingMode >= 2 && smf_->ScalingMode <= 5) {
    throw std::invalid_argument("The pair index compares unscaled SMF counts only");
  }
  std::int64_t longest = 0;
  for (std::int32_t i = 1; i <= n_; ++i) {
    longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(smf_->RowCells(i).size()));
  }
  // Merging two rows visits at most the cells of both, so the longest row counts twice: 5 cells
  // give 12.
  termCount_ = 2 * longest + 2;
}

PairIndexRow SmfPairIndexSource::Describe(std::int32_t i) const {
  const PackedRow cells = smf_->RowCells(i);
  PairIndexRow row;
  std::uint64_t hash = PairIndexMix(cells.size());
  double squares = 0.0;
  std::int64_t sum = 0;
  // Stored rows ascend strictly by column; only a zero count keeps a row
  // from being the plain vector its cells describe.
  bool positive = true, zero = false;
  for (const SparseCell& c : cells) {
    positive = positive && c.Count > 0;
    zero = zero || c.Count == 0;
    // The column fills the high half and the count the low. The cast through uint32_t keeps a
    // negative count from sign-extending over the column bits.
    hash = PairIndexCombine(
        hash, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.Column)) << 32) |
                  static_cast<std::uint32_t>(c.Count));
    const double v = c.Count;
    squares += v * v;
    sum += c.Count;
  }
  row.hash = hash;
  row.norm = std::sqrt(squares);
  // Cells (3, 2) and (7, 1) give norm sqrt(5), sum 3 and all three flags true; so does an empty
  // row, with norm 0.
  const bool canonical = !zero;
  row.integerRow = canonical;
  row.vectorRow = canonical;
  row.countRow = canonical && positive;
  row.sum = sum;
  row.nonZero = static_cast<std::int32_t>(cells.size());
  return row;
}

bool SmfPairIndexSource::SameRow(std::int32_t i, std::int32_t j) const {
  const PackedRow a = smf_->RowCells(i);
  const PackedRow b = smf_->RowCells(j);
  if (a.size() != b.size())
    return false;
  // Only x is tested against its end; the size check above keeps y in range.
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
    if ((*x).Column != (*y).Column || (*x).Count != (*y).Count)
      return false;
  }
  return true;
}

std::vector<std::int32_t> SmfPairIndexSource::ProbeCoordinates(int wanted) const {
  // The columns whose counts vary most over the compounds (absent counts are
  // zeros) split the rows best.
  const std::int32_t n = n_;
  std::vector<std::int32_t> columns;
  std::vector<double> sum, squares;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (const SparseCell& c : smf_->RowCells(i)) {
      if (c.Column < 1 || c.Column > 10'000'000)
        continue;
      if (static_cast<std::size_t>(c.Column) >= sum.size()) {
        sum.resize(static_cast<std::size_t>(c.Column) + 1, 0.0);
        squares.resize(static_cast<std::size_t>(c.Column) + 1, 0.0);
      }
      sum[c.Column] += c.Count;
      squares[c.Column] += static_cast<double>(c.Count) * c.Count;
    }
  }
  if (n == 0)
    return columns;
  std::vector<std::pair<double, std::int32_t>> spread;
  for (std::size_t k = 1; k < sum.size(); ++k) {
    const double mean = sum[k] / n;
    // Mean of squares minus squared mean: counts 2, 2, 0, 0 give 8/4 - 1 = 1. A column with one
    // count throughout gives 0 and is left out.
    const double variance = squares[k] / n - mean * mean;
    if (variance > 0.0)
      spread.emplace_back(variance, static_cast<std::int32_t>(k));
  }
  // Ties go to the lower column, which makes the choice deterministic.
  std::sort(spread.begin(), spread.end(), [](const auto& a, const auto& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
  });
  for (std::size_t k = 0; k < spread.size() && static_cast<int>(k) < wanted; ++k) {
    columns.push_back(spread[k].second);
  }
  return columns;
}

double SmfPairIndexSource::CoordinateValue(std::int32_t i, std::int32_t coordinate) const {
  for (const SparseCell& c : smf_->RowCells(i)) {
    // Ascending columns let the scan stop at the first one not below the coordinate.
    if (c.Column >= coordinate)
      return c.Column == coordinate ? static_cast<double>(c.Count) : 0.0;
  }
  return 0.0;
}

}  // namespace korvane
