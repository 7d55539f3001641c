#pragma once

#include <cstdint>

#include "descriptors/PackedRow.h"

namespace korvane {

// How alike two compounds' fragment counts are, from 0 to 1: the count
// Tanimoto sum(min(a_i, b_i)) / sum(max(a_i, b_i)), the weighted Jaccard
// index of the two count vectors.
//
// The value is the double quotient of the two exact integer sums (each below
// 2^53), so it is 1.0 exactly when the vectors are equal, and a pair passes
// `--similarity s` when this quotient is >= s as the command line parsed it.
// A compound without fragments shares nothing with anything: its similarity
// is 0, also to another one without fragments.
//
// Rows are read as the SMF writer makes them: columns ascending, counts
// positive (CountRowIsCanonical tells).
double CountSimilarity(PackedRow a, PackedRow b);

// The similarity of two rows of occurrence sums sumA and sumB that share
// `shared` occurrences (sum of the minima).
inline double SimilarityOfOverlap(std::int64_t shared, std::int64_t sumA, std::int64_t sumB) {
  const std::int64_t either = sumA + sumB - shared;
  return either <= 0 ? 0.0 : static_cast<double>(shared) / static_cast<double>(either);
}

// Columns strictly ascending and every count positive.
bool CountRowIsCanonical(PackedRow row);

}  // namespace korvane
