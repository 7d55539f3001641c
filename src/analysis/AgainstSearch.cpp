// The pairs between new records and a collection.
#include "analysis/AgainstSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/ChunkedWork.h"
#include "descriptors/CountSimilarity.h"
#include "descriptors/TSMFv2_object.h"

namespace korvane {

namespace {

// A relative margin on s far above the rounding of the quotient, so that the
// bounds never leave out a pair the exact test takes.
constexpr double kSimilarityMargin = 1e-12;

std::int64_t SumOf(PackedRow row) {
  std::int64_t sum = 0;
  for (const SparseCell c : row)
    sum += c.Count;
  return sum;
}

bool Usable(const std::vector<bool>& usable, std::size_t i) {
  return i >= usable.size() || usable[i];
}

// Whether the squared differences of two rows add up to at most `limit`,
// in whole numbers, stopping as soon as they pass it: most candidates are
// far, and are told so after a few columns.
bool SquaresWithin(PackedRow a, PackedRow b, std::int64_t limit) {
  auto pa = a.begin();
  auto pb = b.begin();
  const auto ea = a.end();
  const auto eb = b.end();
  std::int64_t sum = 0;
  while (pa != ea || pb != eb) {
    std::int64_t d = 0;
    if (pb == eb || (pa != ea && (*pa).Column < (*pb).Column)) {
      d = (*pa).Count;
      ++pa;
    } else if (pa == ea || (*pb).Column < (*pa).Column) {
      d = (*pb).Count;
      ++pb;
    } else {
      d = static_cast<std::int64_t>((*pa).Count) - (*pb).Count;
      ++pa;
      ++pb;
    }
    sum += d * d;
    if (sum > limit)
      return false;
  }
  return true;
}

// The exact test of one pair, as find makes it. `squares`: a bound above
// which the squared distance certainly fails the rule (-1: none).
bool Decide(const DuplicateRule& rule, PackedRow a, PackedRow b, std::int64_t squares,
            AgainstSearch::Match& match) {
  if (squares >= 0 && !SquaresWithin(a, b, squares))
    return false;
  if (rule.similarityMode) {
    const double similarity = CountSimilarity(a, b);
    if (!(similarity >= rule.similarity))
      return false;
    match.similarity = similarity;
    match.distance = TSMFv2_object::EuclideanCounts(a, b);
    return true;
  }
  const double distance = TSMFv2_object::EuclideanCounts(a, b);
  if (!rule.Matches(distance))
    return false;
  match.distance = distance;
  match.similarity = CountSimilarity(a, b);
  return true;
}

// The largest L1 difference of a pair within the rule's distance: the
// differences are whole numbers, so |d| <= d * d and L1 <= t * t. One more
// than the floor stays clear of the rounding of t * t; a looser bound only
// costs candidates.
std::int64_t DifferenceBound(const DuplicateRule& rule) {
  if (!rule.thresholdMode)
    return 0;
  const double squared = rule.threshold * rule.threshold;
  constexpr double kCap = static_cast<double>(std::int64_t{1} << 50);
  return squared >= kCap ? std::int64_t{1} << 50 : static_cast<std::int64_t>(squared) + 1;
}

}  // namespace

std::vector<AgainstSearch::Match> AgainstSearch::Find(const PackedCellRows& newRows,
                                                      const std::vector<bool>& newUsable,
                                                      const PackedCellRows& collection,
                                                      const std::vector<bool>& collectionUsable,
                                                      const DuplicateRule& rule, int workers,
                                                      ProgressSink& progress) {
  const std::int64_t nNew = newRows.Count();
  const std::int64_t nColl = collection.Count();
  std::vector<Match> matches;
  if (nNew == 0 || nColl == 0)
    return matches;

  // How many collection rows hold each column, and each row's sum.
  std::int32_t maxColumn = 0;
  for (std::int64_t q = 0; q < nNew; ++q) {
    for (const SparseCell c : newRows.Row(q))
      maxColumn = std::max(maxColumn, c.Column);
  }
  std::vector<std::int64_t> collSum(static_cast<std::size_t>(nColl), -1);
  std::vector<std::int32_t> frequency;
  for (std::int64_t m = 0; m < nColl; ++m) {
    if (!Usable(collectionUsable, static_cast<std::size_t>(m)))
      continue;
    std::int64_t sum = 0;
    for (const SparseCell c : collection.Row(m)) {
      if (c.Column >= static_cast<std::int32_t>(frequency.size()))
        frequency.resize(static_cast<std::size_t>(std::max(c.Column + 1, maxColumn + 1)) +
                             frequency.size() / 2,
                         0);
      ++frequency[static_cast<std::size_t>(c.Column)];
      sum += c.Count;
    }
    collSum[static_cast<std::size_t>(m)] = sum;
    if ((m & 0xFFFF) == 0)
      progress.CheckCancel();
  }
  frequency.resize(std::max(frequency.size(), static_cast<std::size_t>(maxColumn) + 1), 0);

  // Each new row's probe: its rarest columns up to the occurrences it may
  // miss plus one, and the bounds on a partner's sum.
  const std::int64_t k = DifferenceBound(rule);
  // Past k the squared distance is above t * t + 1: no need to finish it.
  const std::int64_t squares = rule.similarityMode ? -1 : k;
  const double s = rule.similarity * (1.0 - kSimilarityMargin);
  struct Probe {
    std::vector<std::int32_t> columns;
    std::int64_t sum = 0;
    std::int64_t lowSum = 0;
    std::int64_t highSum = -1;  // below lowSum: no partner
    std::int64_t smallSum = -1;  // partners that share nothing: sum at most this
  };
  std::vector<Probe> probes(static_cast<std::size_t>(nNew));
  std::vector<bool> needed(frequency.size(), false);
  std::int64_t largestSmall = -1;
  std::vector<SparseCell> cells;
  for (std::int64_t q = 0; q < nNew; ++q) {
    Probe& p = probes[static_cast<std::size_t>(q)];
    if (!Usable(newUsable, static_cast<std::size_t>(q)))
      continue;
    const PackedRow row = newRows.Row(q);
    cells.clear();
    for (const SparseCell c : row)
      cells.push_back(c);
    p.sum = SumOf(row);
    std::int64_t miss = 0;  // occurrences the row may miss in a partner
    if (rule.similarityMode) {
      if (p.sum == 0)
        continue;
      miss = static_cast<std::int64_t>(std::floor(static_cast<double>(p.sum) * (1.0 - s)));
      p.lowSum = static_cast<std::int64_t>(std::floor(static_cast<double>(p.sum) * s));
      p.highSum = static_cast<std::int64_t>(std::ceil(static_cast<double>(p.sum) / s));
    } else {
      miss = k;
      p.lowSum = std::max<std::int64_t>(0, p.sum - k);
      p.highSum = p.sum + k;
      p.smallSum = k - p.sum;
      largestSmall = std::max(largestSmall, p.smallSum);
    }
    std::sort(cells.begin(), cells.end(), [&](const SparseCell& a, const SparseCell& b) {
      const std::int32_t fa = frequency[static_cast<std::size_t>(a.Column)];
      const std::int32_t fb = frequency[static_cast<std::size_t>(b.Column)];
      return fa != fb ? fa < fb : a.Column < b.Column;
    });
    std::int64_t taken = 0;
    for (const SparseCell& c : cells) {
      if (taken > miss)
        break;
      p.columns.push_back(c.Column);
      needed[static_cast<std::size_t>(c.Column)] = true;
      taken += c.Count;
    }
  }

  // The collection rows that hold a needed column, per column, ascending.
  std::vector<std::int64_t> start(needed.size() + 1, 0);
  for (std::int64_t m = 0; m < nColl; ++m) {
    if (collSum[static_cast<std::size_t>(m)] < 0)
      continue;
    for (const SparseCell c : collection.Row(m)) {
      if (static_cast<std::size_t>(c.Column) < needed.size() &&
          needed[static_cast<std::size_t>(c.Column)])
        ++start[static_cast<std::size_t>(c.Column) + 1];
    }
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::int32_t> holders(static_cast<std::size_t>(start.back()));
  {
    std::vector<std::int64_t> next(start.begin(), start.end() - 1);
    for (std::int64_t m = 0; m < nColl; ++m) {
      if (collSum[static_cast<std::size_t>(m)] < 0)
        continue;
      for (const SparseCell c : collection.Row(m)) {
        const auto col = static_cast<std::size_t>(c.Column);
        if (col < needed.size() && needed[col])
          holders[static_cast<std::size_t>(next[col]++)] = static_cast<std::int32_t>(m);
      }
    }
  }
  // Rows so small that a new row may be near them without a shared column.
  std::vector<std::int32_t> small;
  if (largestSmall >= 0) {
    for (std::int64_t m = 0; m < nColl; ++m) {
      const std::int64_t sum = collSum[static_cast<std::size_t>(m)];
      if (sum >= 0 && sum <= largestSmall)
        small.push_back(static_cast<std::int32_t>(m));
    }
  }

  std::vector<std::vector<Match>> found(static_cast<std::size_t>(nNew));
  struct Thread {
    std::vector<std::int32_t> seen;
  };
  constexpr std::int64_t kChunk = 16;
  RunChunked(
      nNew, kChunk, workers,
      [&](int) { return Thread{std::vector<std::int32_t>(static_cast<std::size_t>(nColl), -1)}; },
      [&](Thread& t, std::int64_t begin, std::int64_t end) {
        for (std::int64_t q = begin; q < end; ++q) {
          const Probe& p = probes[static_cast<std::size_t>(q)];
          if (p.highSum < p.lowSum)
            continue;
          const PackedRow a = newRows.Row(q);
          std::vector<Match>& out = found[static_cast<std::size_t>(q)];
          const auto mark = static_cast<std::int32_t>(q);
          auto consider = [&](std::int32_t m) {
            if (t.seen[static_cast<std::size_t>(m)] == mark)
              return;
            t.seen[static_cast<std::size_t>(m)] = mark;
            const std::int64_t sum = collSum[static_cast<std::size_t>(m)];
            if (sum < p.lowSum || sum > p.highSum)
              return;
            Match match{static_cast<std::int32_t>(q + 1), m + 1, 0.0, 0.0};
            if (Decide(rule, a, collection.Row(m), squares, match))
              out.push_back(match);
          };
          for (const std::int32_t c : p.columns) {
            const auto col = static_cast<std::size_t>(c);
            for (std::int64_t i = start[col]; i < start[col + 1]; ++i)
              consider(holders[static_cast<std::size_t>(i)]);
          }
          for (const std::int32_t m : small) {
            if (collSum[static_cast<std::size_t>(m)] <= p.smallSum)
              consider(m);
          }
          std::sort(out.begin(), out.end(), [](const Match& x, const Match& y) {
            return x.collectionRecord < y.collectionRecord;
          });
        }
      },
      [&](std::int64_t done, std::int64_t chunks) {
        progress.Step(static_cast<int>(done * 100 / chunks));
      });
  for (std::vector<Match>& part : found)
    matches.insert(matches.end(), part.begin(), part.end());
  return matches;
}

std::vector<AgainstSearch::Match> AgainstSearch::FindByAllPairs(
    const PackedCellRows& newRows, const std::vector<bool>& newUsable,
    const PackedCellRows& collection, const std::vector<bool>& collectionUsable,
    const DuplicateRule& rule) {
  std::vector<Match> matches;
  for (std::int64_t q = 0; q < newRows.Count(); ++q) {
    if (!Usable(newUsable, static_cast<std::size_t>(q)))
      continue;
    for (std::int64_t m = 0; m < collection.Count(); ++m) {
      if (!Usable(collectionUsable, static_cast<std::size_t>(m)))
        continue;
      Match match{static_cast<std::int32_t>(q + 1), static_cast<std::int32_t>(m + 1), 0.0, 0.0};
      if (Decide(rule, newRows.Row(q), collection.Row(m), -1, match))
        matches.push_back(match);
    }
  }
  return matches;
}

}  // namespace korvane
