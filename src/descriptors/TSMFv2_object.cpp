#include "descriptors/TSMFv2_object.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/NumberText.h"
#include "core/SplitTokens.h"
#include "core/TextFileReader.h"
#include "descriptors/EListIndexError.h"
#include "descriptors/ShortFileError.h"

namespace korvane {

namespace {

constexpr size_t kNameStart = 8;  // names are taken from character 9 on
constexpr size_t kNameLength = 50;

inline bool IsSeparator(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// A plain unsigned number of up to 9 digits, converted while the token is
// scanned; -1 for any other token, which goes through StrToInt (and its
// error) only if a pair needs it.
std::int32_t TokenValue(std::string_view token, std::int64_t fast) {
  return fast >= 0 ? static_cast<std::int32_t>(fast) : StrToInt(token);
}

// Walks two rows in ascending column order: a column in one row only is
// handed to `alone`, a column in both to `pair`.
template <typename Alone, typename Pair>
void Merge(const PackedRow& a, const PackedRow& b, Alone alone, Pair pair) {
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() || j != b.end()) {
    if (i == a.end()) {
      alone(*j, false);
      ++j;
    } else if (j == b.end()) {
      alone(*i, true);
      ++i;
    } else if ((*i).Column == (*j).Column) {
      pair(*i, *j);
      ++i;
      ++j;
    } else if ((*i).Column < (*j).Column) {
      alone(*i, true);
      ++i;
    } else {
      alone(*j, false);
      ++j;
    }
  }
}

}  // namespace

void TSMFv2_object::ParseCounts(std::string_view line, std::int64_t limit) {
  std::vector<std::string> tokens = SplitTokens(line);
  if (tokens.empty())
    throw EListIndexError(0);
  std::int32_t n = StrToInt(tokens[0]);
  if (tokens.size() < 2)
    throw EListIndexError(1);
  std::int32_t d = StrToInt(tokens[1]);
  if (n < 0 || d < 0) {
    throw std::runtime_error("The counts line gives a negative number of " +
                             std::string(n < 0 ? "compounds" : "descriptors"));
  }
  if (n > limit || d > limit) {
    throw std::runtime_error(
        "The counts line asks for " + std::to_string(n) + " compounds and " + std::to_string(d) +
        " descriptors; a file of this size holds at most " + std::to_string(limit));
  }
  nCompounds_ = n;
  nSparse_ = d;
  nTotal_ = d;
  DescriptorNames.assign(static_cast<size_t>(d) + 1, std::string());
  rows_ = PackedCellRows(n);
  rowSquares_.assign(static_cast<size_t>(n) + 1, 0);
}

void TSMFv2_object::ParseRow(std::int32_t r, std::string_view line) {
  if (r < 1 || r > nCompounds_) {
    throw std::runtime_error("Matrix line of compound " + std::to_string(r) +
                             ", but the counts line gives " + std::to_string(nCompounds_) +
                             " compounds");
  }
  parsed_.clear();
  std::int64_t squares = 0;
  std::int32_t previous = 0;

  // Pairs are taken as their tokens arrive. The pair count is half the token
  // count rounded half to even, so only the end of the line can differ: a
  // lone last column is ignored after 4m + 1 tokens and lacks its count after
  // 4m + 3. Until then a column token waits, unconverted, for its count.
  std::int64_t tokens = 0;
  std::string_view column;
  std::int64_t columnFast = -1;
  auto addCell = [&](const std::string_view* count, std::int64_t countFast) {
    SparseCell cell;
    cell.Column = TokenValue(column, columnFast);
    CheckColumn(cell.Column, previous);
    if (PresenceOnly) {
      cell.Count = 1;  // the count token is skipped, not read
    } else if (count == nullptr) {
      throw EListIndexError(tokens);
    } else {
      cell.Count = TokenValue(*count, countFast);
    }
    previous = cell.Column;
    parsed_.push_back(cell);
    AddSquare(squares, cell.Count);
  };
  auto onToken = [&](std::string_view token, std::int64_t fast) {
    if (++tokens % 2 == 1) {
      column = token;
      columnFast = fast;
    } else {
      addCell(&token, fast);
    }
  };

  try {
    std::vector<std::string> quoted;
    if (line.find('"') != std::string_view::npos) {
      quoted = SplitTokens(line);
      for (const std::string& token : quoted)
        onToken(token, -1);
    } else {
      const char* p = line.data();
      const char* end = p + line.size();
      while (p < end) {
        while (p < end && IsSeparator(*p))
          ++p;
        if (p >= end)
          break;
        const char* start = p;
        std::uint64_t v = 0;
        bool plain = true;
        while (p < end && !IsSeparator(*p)) {
          const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
          plain = plain && d <= 9;
          v = v * 10 + d;
          ++p;
        }
        const size_t size = static_cast<size_t>(p - start);
        onToken(std::string_view(start, size),
                plain && size <= 9 ? static_cast<std::int64_t>(v) : -1);
      }
    }
    if (tokens % 4 == 3)
      addCell(nullptr, -1);
  } catch (...) {
    // What was read before the error stays, as with every load error.
    rows_.Store(r - 1, parsed_);
    rowSquares_[r] = squares;
    throw;
  }
  rows_.Store(r - 1, parsed_);
  rowSquares_[r] = squares;
}

void TSMFv2_object::CheckColumn(std::int32_t column, std::int32_t previous) const {
  if (column < 1 || column > nSparse_) {
    throw std::runtime_error("Descriptor column " + std::to_string(column) + " is outside 1.." +
                             std::to_string(nSparse_));
  }
  // Distances merge rows in column order; an unordered row would give wrong
  // distances silently.
  if (column <= previous) {
    throw std::runtime_error("Descriptor column " + std::to_string(column) + " follows column " +
                             std::to_string(previous) + "; columns must ascend without repeats");
  }
}

void TSMFv2_object::AddSquare(std::int64_t& squares, std::int32_t count) {
  // Below the limit, adding one square (< 2^62) cannot overflow.
  if (squares >= 0) {
    squares += static_cast<std::int64_t>(count) * count;
    if (squares >= kExactSquareLimit)
      squares = -1;
  }
}

void TSMFv2_object::AdoptRows(PackedCellRows rows) {
  if (rows.Count() != nCompounds_)
    throw std::invalid_argument("AdoptRows: the rows do not match the counts line");
  std::vector<SparseCell> ones;
  for (std::int32_t r = 1; r <= nCompounds_; ++r) {
    std::int32_t previous = 0;
    std::int64_t squares = 0;
    for (const SparseCell& c : rows.Row(r - 1)) {
      CheckColumn(c.Column, previous);
      previous = c.Column;
      AddSquare(squares, PresenceOnly ? 1 : c.Count);
    }
    rowSquares_[r] = squares;
    if (PresenceOnly) {
      ones.clear();
      for (const SparseCell& c : rows.Row(r - 1))
        ones.push_back({c.Column, 1});
      rows.Store(r - 1, ones);
    }
  }
  rows_ = std::move(rows);
}

std::string TSMFv2_object::NameOfLine(std::string_view line) {
  std::string_view name;
  if (line.size() > kNameStart)
    name = line.substr(kNameStart);
  size_t blanks = 0;
  while (blanks < name.size() && name[blanks] == ' ')
    ++blanks;
  return std::string(name.substr(blanks, kNameLength));
}

void TSMFv2_object::LoadFromFile(const std::string& path) {
  SdfFileName = ChangeFileExt(path, ".SDF");
  TextFileReader reader(path);
  std::string line;
  try {
    reader.ReadLine(line);
    Title = line;

    if (!reader.ReadLine(line))
      line.clear();
    // A small file cannot describe millions of compounds; refuse such counts
    // before the arrays are sized for them.
    std::int64_t limit = std::min<std::int64_t>(
        kDefaultCountLimit,
        std::max<std::int64_t>(1'000'000, static_cast<std::int64_t>(reader.Size())));
    ParseCounts(line, limit);

    reader.ReadLine(line);  // "Set of Fragments."

    // Name lines run to the first line of fewer than two characters.
    std::int32_t k = 0;
    while (reader.ReadLine(line)) {
      if (line.size() < 2)
        break;
      ++k;
      if (k > nSparse_) {
        throw std::runtime_error("More descriptor names than the " + std::to_string(nSparse_) +
                                 " of the counts line");
      }
      DescriptorNames[k] = NameOfLine(line);
    }

    reader.ReadLine(line);  // "MATRIX: ..."

    std::int32_t r = 0;
    while (reader.ReadLine(line)) {
      if (r >= nCompounds_) {
        // Line breaks behind the last row (other tools end files so) are no
        // compounds; a further row with counts is.
        bool blank = std::all_of(line.begin(), line.end(), IsSeparator);
        if (blank)
          continue;
        throw std::runtime_error("More matrix lines than the " + std::to_string(nCompounds_) +
                                 " compounds of the counts line");
      }
      ++r;
      ParseRow(r, line);
    }
    // A file cut short would leave its last compounds without counts, and
    // compounds without counts all look alike.
    if (r < nCompounds_)
      throw ShortFileError(path, nCompounds_, r);
  } catch (const EInputError&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw EInputError(path, reader.LineNumber(), e.what());
  }
}

std::int32_t TSMFv2_object::DescriptorCount() const {
  switch (DescriptorKind) {
    case 2:
      return nDense_;
    case 3:
      return nTotal_;
    default:
      return nSparse_;
  }
}

double TSMFv2_object::ColumnMin(std::int32_t k) const {
  bool seen = false;
  std::int32_t best = 0;
  for (std::int32_t r = 1; r <= nCompounds_; ++r) {
    for (const SparseCell& c : RowCells(r)) {
      if (c.Column == k && (!seen || c.Count < best)) {
        best = c.Count;
        seen = true;
      }
    }
  }
  return best;
}

double TSMFv2_object::ColumnMax(std::int32_t k) const {
  bool seen = false;
  std::int32_t best = 0;
  for (std::int32_t r = 1; r <= nCompounds_; ++r) {
    for (const SparseCell& c : RowCells(r)) {
      if (c.Column == k && (!seen || c.Count > best)) {
        best = c.Count;
        seen = true;
      }
    }
  }
  return best;
}

void TSMFv2_object::ComputeColumnStatistics() {
  const size_t n = static_cast<size_t>(std::max(DescriptorCount(), 0)) + 1;
  ColumnMinimum.assign(n, 0.0);
  ColumnMaximum.assign(n, 0.0);
  ColumnMean.assign(n, 0.0);
  ColumnDeviation.assign(n, 0.0);
  const std::int32_t columns = std::min<std::int32_t>(nSparse_, static_cast<std::int32_t>(n) - 1);
  std::vector<char> seen(n, 0);

  // Visiting the rows in order adds each column's cells in ascending compound
  // order, the order of a per-column chain, so the sums round the same way.
  for (std::int32_t r = 1; r <= nCompounds_; ++r) {
    for (const SparseCell& c : RowCells(r)) {
      if (c.Column > columns)
        continue;
      const double v = c.Count;
      ColumnMean[c.Column] += v;
      if (!seen[c.Column]) {
        seen[c.Column] = 1;
        ColumnMinimum[c.Column] = v;
        ColumnMaximum[c.Column] = v;
      } else {
        ColumnMinimum[c.Column] = std::min(ColumnMinimum[c.Column], v);
        ColumnMaximum[c.Column] = std::max(ColumnMaximum[c.Column], v);
      }
    }
  }
  // Without compounds there is nothing to average; every statistic stays 0.
  if (nCompounds_ == 0)
    return;
  const double compounds = nCompounds_;
  for (std::int32_t k = 1; k <= columns; ++k)
    ColumnMean[k] = ColumnMean[k] / compounds;
  for (std::int32_t r = 1; r <= nCompounds_; ++r) {
    for (const SparseCell& c : RowCells(r)) {
      if (c.Column > columns)
        continue;
      const double d = c.Count - ColumnMean[c.Column];
      ColumnDeviation[c.Column] += d * d;
    }
  }
  for (std::int32_t k = 1; k <= columns; ++k) {
    ColumnDeviation[k] = std::sqrt(ColumnDeviation[k] / compounds);
  }
}

double TSMFv2_object::RawValue(std::int32_t r, std::int32_t k) const {
  double v = 0.0;
  for (const SparseCell& c : RowCells(r)) {
    if (c.Column == k)
      v = c.Count;
  }
  return v;
}

double TSMFv2_object::Scale(std::int32_t k, double v) const {
  auto stat = [k](const std::vector<double>& values) {
    return k >= 0 && static_cast<size_t>(k) < values.size() ? values[k] : 0.0;
  };
  switch (ScalingMode) {
    case 2:
      return v - stat(ColumnMean);
    case 3: {
      double mean = stat(ColumnMean), dev = stat(ColumnDeviation);
      return dev == 0.0 ? v - mean : (v - mean) / dev;
    }
    case 4: {
      double lo = stat(ColumnMinimum), hi = stat(ColumnMaximum);
      return lo == hi ? 0.0 : (2.0 * v - lo - hi) / (hi - lo);
    }
    case 5: {
      double lo = stat(ColumnMinimum), hi = stat(ColumnMaximum);
      return lo == hi ? 0.5 : (v - lo) / (hi - lo);
    }
    default:
      return v;
  }
}

double TSMFv2_object::ScaledValue(std::int32_t r, std::int32_t k, std::uint8_t useGiven,
                                  double given) const {
  return Scale(k, useGiven == 1 ? given : RawValue(r, k));
}

double TSMFv2_object::ScaledEuclideanSum(std::int32_t a, std::int32_t b) const {
  double sum = 0.0;
  Merge(
      RowCells(a), RowCells(b),
      [&](const SparseCell& c, bool) {
        const double t = Scale(c.Column, c.Count);
        sum += t * t;
      },
      [&](const SparseCell& ca, const SparseCell& cb) {
        const double d = Scale(ca.Column, ca.Count) - Scale(cb.Column, cb.Count);
        sum += d * d;
      });
  return sum;
}

double TSMFv2_object::Distance(std::int32_t a, std::int32_t b, std::int32_t metric,
                               std::int32_t weighted, double offset) const {
  const bool unscaled = ScalingMode < 2 || ScalingMode > 5;
  if (metric == 1 && (weighted == 0 || weighted == 1)) {
    double euclid =
        unscaled ? EuclideanCounts(RowCells(a), RowCells(b)) : std::sqrt(ScaledEuclideanSum(a, b));
    if (weighted == 0)
      return euclid;
    return euclid * (1.0 / (TanimotoSimilarity(a, b, 1) + offset));
  }
  if (metric == 2 && weighted == 0) {
    double sum = 0.0;
    Merge(
        RowCells(a), RowCells(b),
        [&](const SparseCell& c, bool) { sum += std::fabs(Scale(c.Column, c.Count)); },
        [&](const SparseCell& ca, const SparseCell& cb) {
          sum += std::fabs(Scale(ca.Column, ca.Count) - Scale(cb.Column, cb.Count));
        });
    return sum;
  }
  if (metric == 3 && weighted == 0)
    return 1.0 - TanimotoSimilarity(a, b, 1);
  throw std::invalid_argument("No distance for metric " + std::to_string(metric) +
                              " with weighting " + std::to_string(weighted));
}

double TSMFv2_object::TanimotoSimilarity(std::int32_t a, std::int32_t b, std::int32_t) const {
  double aa = 0.0, bb = 0.0, ab = 0.0;
  Merge(
      RowCells(a), RowCells(b),
      [&](const SparseCell& c, bool fromA) {
        const double v = c.Count;
        (fromA ? aa : bb) += v * v;
      },
      [&](const SparseCell& ca, const SparseCell& cb) {
        const double va = ca.Count, vb = cb.Count;
        aa += va * va;
        bb += vb * vb;
        ab += va * vb;
      });
  const double denominator = aa + bb - ab;
  // Two compounds without any count are as alike as can be.
  if (denominator == 0.0)
    return 1.0;
  return ab / denominator;
}

}  // namespace korvane
