/*
 * Presents the first d values of each table row to a pair search. Describe gives a hash and a norm
 * for a row, SameRow confirms equality value by value, and Distance leaves the arithmetic to
 * TableEuclidean. ProbeCoordinates ranks descriptors by spread and returns 1-based numbers.
 */
#include "pairs/TablePairIndexSource.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

#include "pairs/PairIndexHash.h"
#include "pairs/TableEuclidean.h"

namespace korvane {

TablePairIndexSource::TablePairIndexSource(std::shared_ptr<const DescriptorTable> table,
                                           std::int32_t n, std::int32_t d)
    : table_(std::move(table)), n_(n), d_(d) {
  // Null is ruled out before the table's sizes are read. Zero compounds or zero descriptors are
  // accepted.
  if (!table_ || n < 0 || d < 0 || n > table_->Compounds() || d > table_->Descriptors()) {
    throw std::invalid_argument(
        "The descriptor table holds " + std::to_string(table_ ? table_->Compounds() : 0) +
        " compounds by " + std::to_string(table_ ? table_->Descriptors() : 0) +
        " descriptors, not " + std::to_string(n) + " by " + std::to_string(d) +
        ". Please load matching descriptors.");
  }
}

double TablePairIndexSource::Distance(std::int32_t i, std::int32_t j) const {
  return TableEuclidean(table_->Row(i), table_->Row(j), d_);
}

PairIndexRow TablePairIndexSource::Describe(std::int32_t i) const {
  const double* row = table_->Row(i);
  PairIndexRow facts;
  std::uint64_t hash = PairIndexMix(static_cast<std::uint64_t>(d_));
  double largest = 0.0;
  for (std::int32_t k = 0; k < d_; ++k) {
    // -0.0 and 0.0 are the same value: adding 0.0 turns -0.0 into 0.0.
    const double v = row[k] + 0.0;
    // Hashing the bits requires one pattern per value, or rows that SameRow calls equal could hash
    // differently.
    hash = PairIndexCombine(hash, std::bit_cast<std::uint64_t>(v));
    largest = std::max(largest, std::fabs(v));
  }
  facts.hash = hash;
  // Scaled by the largest magnitude, so neither 1e200 nor 1e-200 leaves the
  // range of doubles on the way.
  if (largest > 0.0 && std::isfinite(largest)) {
    // For (3e200, 4e200) the scaled squares are 0.5625 + 1 = 1.5625, whose root 1.25 times 4e200
    // gives 5e200.
    double squares = 0.0;
    for (std::int32_t k = 0; k < d_; ++k) {
      const double v = row[k] / largest;
      squares += v * v;
    }
    facts.norm = largest * std::sqrt(squares);
  } else {
    // Reached by an all-zero row, with norm 0, and by one holding an infinity, where dividing
    // would yield NaN.
    facts.norm = largest;
  }
  facts.vectorRow = true;
  return facts;
}

bool TablePairIndexSource::SameRow(std::int32_t i, std::int32_t j) const {
  const double* a = table_->Row(i);
  const double* b = table_->Row(j);
  for (std::int32_t k = 0; k < d_; ++k) {
    // A NaN equals nothing, so a row holding one is not the same even as itself.
    if (!(a[k] == b[k]))
      return false;
  }
  return true;
}

std::vector<std::int32_t> TablePairIndexSource::ProbeCoordinates(int wanted) const {
  // The descriptors whose values vary most split the rows best (running
  // mean and variance, row by row through the table).
  std::vector<double> mean(static_cast<std::size_t>(d_), 0.0),
      m2(static_cast<std::size_t>(d_), 0.0);
  for (std::int32_t i = 1; i <= n_; ++i) {
    const double* row = table_->Row(i);
    for (std::int32_t k = 0; k < d_; ++k) {
      // The 1-based i is also the number of rows seen so far. Values 1 and 3 move the mean to 1,
      // then 2, and leave m2 at 2 * (3 - 2) = 2.
      const double delta = row[k] - mean[k];
      mean[k] += delta / i;
      m2[k] += delta * (row[k] - mean[k]);
    }
  }
  std::vector<std::pair<double, std::int32_t>> spread;
  for (std::int32_t k = 0; k < d_; ++k) {
    // m2 is n times the variance, which ranks the same since n is shared. The test also drops NaN,
    // which would break the sort's ordering.
    if (m2[k] > 0.0)
      spread.emplace_back(m2[k], k + 1);
  }
  std::sort(spread.begin(), spread.end(), [](const auto& a, const auto& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
  });
  std::vector<std::int32_t> columns;
  for (std::size_t k = 0; k < spread.size() && static_cast<int>(k) < wanted; ++k) {
    columns.push_back(spread[k].second);
  }
  return columns;
}

}  // namespace korvane
