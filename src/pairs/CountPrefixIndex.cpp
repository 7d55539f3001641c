#include "pairs/CountPrefixIndex.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

#include "core/ChunkedWork.h"

namespace korvane {

namespace {

// Token ids are 32-bit and column tables dense: wider data is left to the
// sweep.
constexpr std::int64_t kMaxColumn = std::int64_t{1} << 28;
constexpr std::int64_t kMaxTokens = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMaxDenseColumn = std::int64_t{1} << 22;

}  // namespace

CountPrefixIndex::CountPrefixIndex(std::vector<PackedRow> rows,
                                   std::vector<bool> countRow, ProgressSink& progress)
    : rows_(std::move(rows)), countRow_(std::move(countRow)) {
  const std::size_t n = rows_.size();
  countRow_.resize(n, false);
  positionOf_.assign(n, -1);
  std::int64_t maxColumn = 0;
  for (std::size_t r = 0; r < n; ++r) {
    if (!countRow_[r])
      continue;
    for (const SparseCell& c : rows_[r]) {
      if (c.Column < 1 || c.Column > kMaxColumn || c.Count < 1) {
        countRow_[r] = false;
        break;
      }
      maxColumn = std::max<std::int64_t>(maxColumn, c.Column);
    }
    if ((r & 4095) == 0)
      progress.CheckCancel();
  }

  maxColumn_ = maxColumn;
  capOf_.assign(static_cast<std::size_t>(maxColumn) + 1, 0);
  for (std::size_t r = 0; r < n; ++r) {
    if (!countRow_[r])
      continue;
    for (const SparseCell& c : rows_[r])
      capOf_[c.Column] = std::max(capOf_[c.Column], std::min(c.Count, kCountCap));
  }
  base_.assign(capOf_.size(), 0);
  std::int64_t tokens = 0;
  for (std::size_t c = 0; c < capOf_.size(); ++c) {
    base_[c] = static_cast<std::uint32_t>(tokens);
    tokens += capOf_[c];
    if (tokens > kMaxTokens)
      return;
  }

  // frequency_ first counts the rows whose cut count is exactly m, then,
  // summed from the top count down, those holding at least m.
  frequency_.assign(static_cast<std::size_t>(tokens), 0);
  cutSum_.assign(n, 0);
  for (std::size_t r = 0; r < n; ++r) {
    if (!countRow_[r])
      continue;
    std::int64_t sum = 0;
    for (const SparseCell& c : rows_[r]) {
      const std::int32_t m = std::min(c.Count, kCountCap);
      ++frequency_[TokenId(c.Column, m)];
      sum += m;
    }
    cutSum_[r] = sum;
  }
  for (std::size_t c = 0; c < capOf_.size(); ++c) {
    for (std::int32_t x = 1; x < capOf_[c]; ++x)
      frequency_[base_[c] + x] += frequency_[base_[c] + x - 1];
  }
  usable_ = true;
}

std::int64_t CountPrefixIndex::Prepare(std::int64_t k, int workers, ProgressSink& progress,
                                       const std::vector<double>* lengths, double width) {
  k_ = k;
  for (std::int32_t row : rowAt_)
    positionOf_[row] = -1;
  rowAt_.clear();
  sizeAt_.clear();
  lengthAt_.clear();
  lengthWidth_ = std::numeric_limits<double>::infinity();
  prefixStart_.assign(1, 0);
  prefix_.clear();
  prefixRank_.clear();
  listStart_.clear();
  list_.clear();
  // Two rows of more than K tokens share two tokens only from K = 1 up.
  if (!usable_ || k < 1)
    return 0;

  std::vector<std::pair<std::int64_t, std::int32_t>> order;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (countRow_[r] && cutSum_[r] > k)
      order.emplace_back(cutSum_[r], static_cast<std::int32_t>(r));
  }
  std::sort(order.begin(), order.end());
  rowAt_.reserve(order.size());
  sizeAt_.reserve(order.size());
  for (const auto& [size, row] : order) {
    positionOf_[row] = static_cast<std::int32_t>(rowAt_.size());
    rowAt_.push_back(row);
    sizeAt_.push_back(size);
  }
  order.clear();
  order.shrink_to_fit();
  // Sizes are kept in 32 bits in the lists.
  if (!sizeAt_.empty() && sizeAt_.back() > std::numeric_limits<std::int32_t>::max()) {
    for (std::int32_t row : rowAt_)
      positionOf_[row] = -1;
    rowAt_.clear();
    sizeAt_.clear();
    return 0;
  }

  // Lengths rounded to float differ from the true ones by at most 2^-24 of
  // the largest, and their difference (exact in double) by twice that: the
  // width grows by a generous multiple of it.
  lengthAt_.assign(rowAt_.size(), 0.0f);
  if (lengths && lengths->size() == rows_.size() && std::isfinite(width)) {
    double largest = 0.0;
    for (std::size_t p = 0; p < rowAt_.size(); ++p) {
      const double length = (*lengths)[rowAt_[p]];
      largest = std::max(largest, std::fabs(length));
      lengthAt_[p] = static_cast<float>(length);
    }
    if (std::isfinite(largest) && largest < 1e30)
      lengthWidth_ = (width + largest * std::ldexp(1.0, -20)) * (1.0 + std::ldexp(1.0, -20));
  }

  // Each position's K + 2 rarest tokens (rarest first: fewest rows, then
  // lowest id), of which the first K / 2 + 2 go into the lists. Within a
  // column a higher count is never more frequent than a lower one and has the
  // lower id, so only the top K + 2 counts of a column can be among them.
  const std::int64_t probeLength = k + 2;
  const std::int64_t indexLength = k / 2 + 2;
  const std::int64_t positions = static_cast<std::int64_t>(rowAt_.size());
  struct Block {
    std::vector<std::uint32_t> ids;
    std::vector<std::int32_t> ranks;
    std::vector<std::int64_t> ends;  // per position, into ids
  };
  std::atomic<bool> stop{false};
  auto makePrefixes = [&](std::int64_t from, std::int64_t to, Block& out, bool reports) {
    std::vector<std::uint64_t> keys;
    for (std::int64_t p = from; p < to; ++p) {
      keys.clear();
      for (const SparseCell& c : rows_[rowAt_[p]]) {
        const std::int64_t m = std::min(c.Count, kCountCap);
        const std::int64_t lowest = std::max<std::int64_t>(1, m - k - 1);
        for (std::int64_t count = m; count >= lowest; --count) {
          const std::uint32_t id = TokenId(c.Column, static_cast<std::int32_t>(count));
          keys.push_back((static_cast<std::uint64_t>(frequency_[id]) << 32) | id);
        }
      }
      if (static_cast<std::int64_t>(keys.size()) > probeLength) {
        std::nth_element(keys.begin(), keys.begin() + probeLength, keys.end());
        keys.resize(static_cast<std::size_t>(probeLength));
      }
      std::sort(keys.begin(), keys.end());
      for (std::size_t x = 0; x < keys.size(); ++x) {
        // A token of one row alone leads to no other row.
        if ((keys[x] >> 32) < 2)
          continue;
        out.ids.push_back(static_cast<std::uint32_t>(keys[x]));
        out.ranks.push_back(static_cast<std::int32_t>(x));
      }
      out.ends.push_back(static_cast<std::int64_t>(out.ids.size()));
      if ((p & 255) == 0) {
        if (stop.load(std::memory_order_relaxed))
          return;
        if (reports)
          progress.CheckCancel();
      }
    }
  };

  const int blocks = positions < 4096 ? 1 : std::max(1, workers);
  std::vector<Block> made(static_cast<std::size_t>(blocks));
  // One chunk a block; only the calling thread looks at the progress sink.
  RunChunked(
      blocks, 1, blocks, [](int worker) { return worker; },
      [&](int worker, std::int64_t b, std::int64_t) {
        try {
          makePrefixes(positions * b / blocks, positions * (b + 1) / blocks,
                       made[static_cast<std::size_t>(b)], worker == 0);
        } catch (...) {
          // The other blocks stop at their next check, not at their end.
          stop = true;
          throw;
        }
      },
      [](std::int64_t, std::int64_t) {});

  // The first K / 2 + 2 tokens of each prefix go into the lists.
  listStart_.assign(frequency_.size() + 1, 0);
  prefixStart_.reserve(static_cast<std::size_t>(positions) + 1);
  for (Block& block : made) {
    const std::int64_t offset = static_cast<std::int64_t>(prefix_.size());
    for (std::int64_t e : block.ends)
      prefixStart_.push_back(offset + e);
    for (std::size_t x = 0; x < block.ids.size(); ++x) {
      if (block.ranks[x] < indexLength)
        ++listStart_[block.ids[x] + 1];
    }
    prefix_.insert(prefix_.end(), block.ids.begin(), block.ids.end());
    prefixRank_.insert(prefixRank_.end(), block.ranks.begin(), block.ranks.end());
    block = Block();
  }

  for (std::size_t t = 0; t + 1 < listStart_.size(); ++t)
    listStart_[t + 1] += listStart_[t];
  list_.resize(static_cast<std::size_t>(listStart_.back()));
  std::vector<std::int64_t> fill(listStart_.begin(), listStart_.end() - 1);
  for (std::int64_t p = 0; p < positions; ++p) {
    for (std::int64_t x = prefixStart_[p]; x < prefixStart_[p + 1] && prefixRank_[x] < indexLength;
         ++x) {
      list_[fill[prefix_[x]]++] = Entry{static_cast<std::int32_t>(p), prefixRank_[x],
                                        static_cast<std::int32_t>(sizeAt_[p]), lengthAt_[p]};
    }
  }

  // Every list entry before a probing position is visited once per probing
  // token: about half of all entries met.
  std::int64_t visits = 0;
  for (std::uint32_t id : prefix_)
    visits += listStart_[id + 1] - listStart_[id];
  return visits / 2;
}

std::int32_t CountPrefixIndex::FirstWithin(std::int32_t p) const {
  const std::int64_t smallest = sizeAt_[p] - k_;
  return static_cast<std::int32_t>(
      std::lower_bound(sizeAt_.begin(), sizeAt_.begin() + p, smallest) - sizeAt_.begin());
}

const CountPrefixIndex::Entry* CountPrefixIndex::LowerBound(const Entry* begin, const Entry* end,
                                                            std::int32_t position) {
  return std::lower_bound(begin, end, position,
                          [](const Entry& e, std::int32_t value) { return e.position < value; });
}

CountPrefixIndex::Scratch CountPrefixIndex::MakeScratch() const {
  Scratch scratch;
  scratch.seen.assign(rowAt_.size(), -1);
  scratch.hits.assign(rowAt_.size(), 0);
  // A dense row per thread only while it stays small.
  if (maxColumn_ <= kMaxDenseColumn)
    scratch.dense.assign(static_cast<std::size_t>(maxColumn_) + 1, 0);
  return scratch;
}

}  // namespace korvane
