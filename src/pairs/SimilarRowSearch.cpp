#include "pairs/SimilarRowSearch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "core/ChunkedWork.h"
#include "core/Rounding.h"
#include "descriptors/CountSimilarity.h"

namespace korvane {

namespace {

// The smallest whole number of shared occurrences the bounds may ask for,
// given a real bound: rounded down a little, so rounding never asks for more
// than the exact bound.
std::int64_t AtLeast(double bound) {
  return static_cast<std::int64_t>(std::ceil(bound * (1.0 - 1e-12) - 1e-9));
}

// How many of the row's columns (in the global order) must be looked at so
// that the rest holds fewer than t occurrences.
// A share of a row's occurrences of one column: a column with count x is
// the items (c, 1) .. (c, x) of weight 1, the ones from kItemCap on merged
// into one of weight x - kItemCap + 1. Two rows share min(a_c, b_c) of
// column c in the items they both hold, whatever the cut, so the prefix
// rule holds for items as for columns, and the higher items of common
// columns are rare enough to lead the order.
struct Item {
  std::uint32_t id;
  std::int32_t weight;
};
constexpr std::int32_t kItemCap = 16;

// A row's place in an item's list, with the item's weight there and what
// the row holds after the item in the global order.
struct Entry {
  std::int32_t position;
  std::int32_t weight;
  std::int32_t rest;
};

std::size_t PrefixLength(const std::vector<Item>& ranked, std::int64_t sum, std::int64_t t) {
  if (t <= 0)
    return ranked.size();
  std::int64_t rest = sum;
  std::size_t k = 0;
  while (k < ranked.size() && rest >= t)
    rest -= ranked[k++].weight;
  return k;
}

constexpr std::int64_t kChunk = 256;

}  // namespace

std::vector<std::pair<std::int32_t, std::int32_t>> SimilarRowSearch::Find(
    const std::vector<PackedRow>& rows, double s, int workers, ProgressSink& progress) {
  const auto n = static_cast<std::int32_t>(rows.size());
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  if (n < 2)
    return pairs;
  const double low = s * (1.0 - 1e-12);

  // Sums, and the highest count of each column (cut at kItemCap).
  std::vector<std::int64_t> sumOf(static_cast<std::size_t>(n), 0);
  std::int32_t maxColumn = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    for (const SparseCell c : rows[i]) {
      sumOf[i] += c.Count;
      maxColumn = std::max(maxColumn, c.Column);
    }
  }
  std::vector<std::int32_t> capOf(static_cast<std::size_t>(maxColumn) + 1, 0);
  for (std::int32_t i = 0; i < n; ++i) {
    for (const SparseCell c : rows[i])
      capOf[c.Column] = std::max(capOf[c.Column], std::min(c.Count, kItemCap));
  }
  // Item ids: column c's items are base[c] + 0 .. base[c] + capOf[c] - 1.
  std::vector<std::uint32_t> base(static_cast<std::size_t>(maxColumn) + 1, 0);
  std::uint64_t items = 0;
  for (std::int32_t c = 0; c <= maxColumn; ++c) {
    base[c] = static_cast<std::uint32_t>(items);
    items += static_cast<std::uint64_t>(capOf[c]);
  }
  if (items >= UINT32_MAX)
    return FindByAllPairs(rows, s);
  std::vector<std::int32_t> frequency(static_cast<std::size_t>(items), 0);
  for (std::int32_t i = 0; i < n; ++i) {
    for (const SparseCell c : rows[i]) {
      const std::int32_t top = std::min(c.Count, kItemCap);
      for (std::int32_t k = 0; k < top; ++k)
        ++frequency[base[c.Column] + static_cast<std::uint32_t>(k)];
    }
  }
  progress.Step(5);

  // Positions in ascending order of sums.
  std::vector<std::int32_t> rowAt(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i)
    rowAt[i] = i;
  std::sort(rowAt.begin(), rowAt.end(), [&](std::int32_t x, std::int32_t y) {
    return sumOf[x] != sumOf[y] ? sumOf[x] < sumOf[y] : x < y;
  });
  std::vector<std::int64_t> sumAt(static_cast<std::size_t>(n));
  for (std::int32_t p = 0; p < n; ++p)
    sumAt[p] = sumOf[rowAt[p]];

  // A row's items in the global order, rarest first, with their weights.
  auto ranked = [&](std::int32_t row, std::vector<Item>& out) {
    out.clear();
    for (const SparseCell c : rows[row]) {
      const std::int32_t top = std::min(c.Count, kItemCap);
      for (std::int32_t k = 0; k < top; ++k) {
        const std::uint32_t id = base[c.Column] + static_cast<std::uint32_t>(k);
        out.push_back({id, k + 1 < kItemCap ? 1 : c.Count - kItemCap + 1});
      }
    }
    std::sort(out.begin(), out.end(), [&](const Item& x, const Item& y) {
      return frequency[x.id] != frequency[y.id] ? frequency[x.id] < frequency[y.id] : x.id < y.id;
    });
  };

  // The index: for each item, the positions whose shorter-side prefix holds
  // it, ascending.
  std::vector<std::int64_t> listStart(static_cast<std::size_t>(items) + 1, 0);
  std::vector<Entry> list;
  {
    std::vector<Item> cells;
    std::vector<std::uint32_t> prefixCount(static_cast<std::size_t>(n));
    for (std::int32_t p = 0; p < n; ++p) {
      ranked(rowAt[p], cells);
      const std::size_t k =
          PrefixLength(cells, sumAt[p], AtLeast(2.0 * low * sumAt[p] / (1.0 + low)));
      prefixCount[p] = static_cast<std::uint32_t>(k);
      for (std::size_t x = 0; x < k; ++x)
        ++listStart[cells[x].id + 1];
      if ((p & 4095) == 0)
        progress.Step(5 + ProgressPercent(p, n) / 10);
    }
    for (std::uint64_t t = 0; t < items; ++t)
      listStart[t + 1] += listStart[t];
    list.resize(static_cast<std::size_t>(listStart[items]));
    std::vector<std::int64_t> fill(listStart.begin(), listStart.end() - 1);
    for (std::int32_t p = 0; p < n; ++p) {
      ranked(rowAt[p], cells);
      std::int64_t rest = sumAt[p];
      for (std::size_t x = 0; x < prefixCount[p]; ++x) {
        rest -= cells[x].weight;
        list[fill[cells[x].id]++] = {
            p, cells[x].weight, static_cast<std::int32_t>(std::min<std::int64_t>(rest, INT32_MAX))};
      }
      if ((p & 4095) == 0)
        progress.Step(15 + ProgressPercent(p, n) / 10);
    }
  }

  // Probes, in chunks of positions shared out among the threads.
  workers = std::max(1, workers);
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> found(
      static_cast<std::size_t>(workers));
  struct Thread {
    int w;
    std::vector<std::int32_t> seen;
    // Per position met in this probe: the overlap counted so far, or -1
    // once the bound shows it cannot reach what the pair needs.
    std::vector<std::int64_t> overlap;
    std::vector<std::int32_t> met;
    std::vector<std::int32_t> dense;
    std::vector<Item> cells;
  };
  RunChunked(
      n, kChunk, workers,
      [&](int w) {
        return Thread{w,
                      std::vector<std::int32_t>(static_cast<std::size_t>(n), -1),
                      std::vector<std::int64_t>(static_cast<std::size_t>(n), 0),
                      {},
                      std::vector<std::int32_t>(static_cast<std::size_t>(maxColumn) + 1, 0),
                      {}};
      },
      [&](Thread& t, std::int64_t begin, std::int64_t end) {
        const int w = t.w;
        std::vector<std::int32_t>& seen = t.seen;
        std::vector<std::int64_t>& overlap = t.overlap;
        std::vector<std::int32_t>& met = t.met;
        std::vector<std::int32_t>& dense = t.dense;
        std::vector<Item>& cells = t.cells;
        for (auto p = static_cast<std::int32_t>(begin); p < end; ++p) {
          const std::int32_t row = rowAt[p];
          const std::int64_t a = sumAt[p];
          // Earlier rows with sums below s a cannot be similar enough.
          const std::int64_t shortest = AtLeast(low * static_cast<double>(a));
          const auto first = static_cast<std::int32_t>(
              std::lower_bound(sumAt.begin(), sumAt.begin() + p, shortest) - sumAt.begin());
          if (first == p)
            continue;
          ranked(row, cells);
          const std::size_t k = PrefixLength(cells, a, AtLeast(low * static_cast<double>(a)));
          // Items are probed in the global order, and a row's prefix is its
          // first items, so when the probe meets row q at an item, every item
          // the two share before it has been counted: what they can still
          // share lies in the rest of both rows after it.
          met.clear();
          std::int64_t restA = a;
          for (std::size_t x = 0; x < k; ++x) {
            restA -= cells[x].weight;
            const Entry* from = list.data() + listStart[cells[x].id];
            const Entry* stopAt = list.data() + listStart[cells[x].id + 1];
            const Entry* it = std::lower_bound(
                from, stopAt, first,
                [](const Entry& e, std::int32_t position) { return e.position < position; });
            for (; it != stopAt && it->position < p; ++it) {
              const std::int32_t q = it->position;
              if (seen[q] != p) {
                seen[q] = p;
                overlap[q] = 0;
                met.push_back(q);
              } else if (overlap[q] < 0) {
                continue;
              }
              overlap[q] += std::min(cells[x].weight, it->weight);
              const std::int64_t needed =
                  AtLeast(low * static_cast<double>(a + sumAt[q]) / (1.0 + low));
              if (overlap[q] + std::min<std::int64_t>(restA, it->rest) < needed)
                overlap[q] = -1;
            }
          }
          bool spread = false;
          for (const std::int32_t q : met) {
            if (overlap[q] < 0)
              continue;
            if (!spread) {
              for (const SparseCell c : rows[row])
                dense[c.Column] = c.Count;
              spread = true;
            }
            std::int64_t shared = 0;
            for (const SparseCell c : rows[rowAt[q]])
              shared += std::min(dense[c.Column], c.Count);
            if (SimilarityOfOverlap(shared, a, sumAt[q]) >= s) {
              const std::int32_t other = rowAt[q];
              found[w].emplace_back(std::min(row, other), std::max(row, other));
            }
          }
          if (spread) {
            for (const SparseCell c : rows[row])
              dense[c.Column] = 0;
          }
        }
      },
      [&](std::int64_t done, std::int64_t chunks) {
        progress.Step(25 + ProgressPercent(done, chunks) * 3 / 4);
      });
  std::size_t total = 0;
  for (const auto& f : found)
    total += f.size();
  pairs.reserve(total);
  for (auto& f : found) {
    pairs.insert(pairs.end(), f.begin(), f.end());
    f = {};
  }
  return pairs;
}

std::vector<std::pair<std::int32_t, std::int32_t>> SimilarRowSearch::FindByAllPairs(
    const std::vector<PackedRow>& rows, double s) {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  const auto n = static_cast<std::int32_t>(rows.size());
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t j = i + 1; j < n; ++j) {
      if (CountSimilarity(rows[i], rows[j]) >= s)
        pairs.emplace_back(i, j);
    }
  }
  return pairs;
}

}  // namespace korvane
