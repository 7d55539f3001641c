#include "descriptors/TSMFv2_object.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/SplitTokens.h"
#include "core/TextFileReader.h"
#include "descriptors/EListIndexError.h"

namespace korvane {

namespace {

constexpr size_t kNameStart = 8;  // names are taken from character 9 on
constexpr size_t kNameLength = 50;

inline bool IsSeparator(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// Splits like SplitTokens but without copying when the line has no quote,
// which is every matrix line a writer produces.
void TokenViews(std::string_view line, std::vector<std::string_view>& views,
                std::vector<std::string>& owned) {
  views.clear();
  if (line.find('"') != std::string_view::npos) {
    SplitTokensInto(line, owned);
    for (const std::string& t : owned)
      views.emplace_back(t);
    return;
  }
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end) {
    while (p < end && IsSeparator(*p))
      ++p;
    if (p >= end)
      break;
    const char* start = p;
    while (p < end && !IsSeparator(*p))
      ++p;
    views.emplace_back(start, static_cast<size_t>(p - start));
  }
}

std::int32_t ParseInt(std::string_view token) {
  // Plain digits, the common case, without the general parser's checks.
  if (!token.empty() && token.size() <= 9) {
    std::int32_t v = 0;
    bool digits = true;
    for (char c : token) {
      unsigned d = static_cast<unsigned>(c) - '0';
      if (d > 9) {
        digits = false;
        break;
      }
      v = v * 10 + static_cast<std::int32_t>(d);
    }
    if (digits)
      return v;
  }
  return StrToInt(token);
}

// Walks two rows in ascending column order: a column in one row only is
// handed to `alone`, a column in both to `pair`.
template <typename Alone, typename Pair>
void Merge(std::span<const SparseCell> a, std::span<const SparseCell> b, Alone alone, Pair pair) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i >= a.size()) {
      alone(b[j++], false);
    } else if (j >= b.size()) {
      alone(a[i++], true);
    } else if (a[i].Column == b[j].Column) {
      pair(a[i++], b[j++]);
    } else if (a[i].Column < b[j].Column) {
      alone(a[i++], true);
    } else {
      alone(b[j++], false);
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
  rowStart_.assign(static_cast<size_t>(n) + 1, 0);
  rowLength_.assign(static_cast<size_t>(n) + 1, 0);
  cells_.clear();
}

void TSMFv2_object::ParseRow(std::int32_t r, std::string_view line) {
  if (r < 1 || r > nCompounds_) {
    throw std::runtime_error("Matrix line of compound " + std::to_string(r) +
                             ", but the counts line gives " + std::to_string(nCompounds_) +
                             " compounds");
  }
  std::vector<std::string> owned;
  TokenViews(line, tokens_, owned);
  const std::int64_t t = static_cast<std::int64_t>(tokens_.size());
  const std::int64_t pairs = RoundHalfEven(static_cast<double>(t) / 2.0);
  rowStart_[r] = static_cast<std::int64_t>(cells_.size());
  rowLength_[r] = 0;
  std::int32_t previous = 0;
  for (std::int64_t p = 1; p <= pairs; ++p) {
    SparseCell cell;
    cell.Column = ParseInt(tokens_[2 * p - 2]);
    if (cell.Column < 1 || cell.Column > nSparse_) {
      throw std::runtime_error("Descriptor column " + std::to_string(cell.Column) +
                               " is outside 1.." + std::to_string(nSparse_));
    }
    // Distances merge rows in column order; an unordered row would give
    // wrong distances silently.
    if (cell.Column <= previous) {
      throw std::runtime_error("Descriptor column " + std::to_string(cell.Column) +
                               " follows column " + std::to_string(previous) +
                               "; columns must ascend without repeats");
    }
    if (PresenceOnly) {
      cell.Count = 1;
    } else {
      if (2 * p - 1 >= t)
        throw EListIndexError(2 * p - 1);
      cell.Count = ParseInt(tokens_[2 * p - 1]);
    }
    previous = cell.Column;
    cells_.push_back(cell);
    ++rowLength_[r];
  }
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
    cells_.reserve(static_cast<size_t>(reader.Size() / 8));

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
      std::string_view name;
      if (line.size() > kNameStart)
        name = std::string_view(line).substr(kNameStart);
      size_t blanks = 0;
      while (blanks < name.size() && name[blanks] == ' ')
        ++blanks;
      DescriptorNames[k] = std::string(name.substr(blanks, kNameLength));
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

double TSMFv2_object::EuclideanCounts(std::span<const SparseCell> a,
                                      std::span<const SparseCell> b) {
  const SparseCell* pa = a.data();
  const SparseCell* pb = b.data();
  const SparseCell* ea = pa + a.size();
  const SparseCell* eb = pb + b.size();
  double sum = 0.0;
  // Branch-free merge step: the columns decide which side advances and which
  // counts enter the difference; a column in one row only meets a 0.
  while (pa < ea && pb < eb) {
    const std::int32_t ca = pa->Column, cb = pb->Column;
    const bool takeA = ca <= cb, takeB = cb <= ca;
    const double va = takeA ? static_cast<double>(pa->Count) : 0.0;
    const double vb = takeB ? static_cast<double>(pb->Count) : 0.0;
    const double d = va - vb;
    sum += d * d;
    pa += takeA;
    pb += takeB;
  }
  for (; pa < ea; ++pa) {
    const double v = pa->Count;
    sum += v * v;
  }
  for (; pb < eb; ++pb) {
    const double v = pb->Count;
    sum += v * v;
  }
  return std::sqrt(sum);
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
