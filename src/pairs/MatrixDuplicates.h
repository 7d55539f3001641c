#pragma once

#include <cstdint>
#include <vector>

#include "pairs/DuplicateRule.h"
#include "pairs/TSymMatrix.h"

namespace korvane {

// The compounds j != n, in ascending order, whose stored distance to n
// satisfies the rule. Only compounds the matrix was laid out for are
// considered: a count changed since the run (another SD file opened) must
// not turn the unstored pairs, which read 0.0, into duplicates. Nothing for
// n outside 1..Dimension().
std::vector<std::int32_t> MatrixDuplicates(const TSymMatrix& matrix, std::int32_t n,
                                           const DuplicateRule& rule);

}  // namespace korvane
