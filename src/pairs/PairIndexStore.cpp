#include "pairs/PairIndexStore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "core/ChunkedWork.h"
#include "core/ThreadCount.h"
#include "core/Rounding.h"

namespace korvane {

namespace {

constexpr double kUnitRoundoff = std::numeric_limits<double>::epsilon() / 2;

// Rows handed to one worker at a time: small enough to balance the two cores
// when some rows have far more neighbours than others.
constexpr std::int64_t kChunk = 128;

int WorkerCount(std::int64_t rows) {
  if (rows < 4096)
    return 1;
  return ThreadCount();
}

}  // namespace

PairIndexStore::PairIndexStore(std::shared_ptr<const PairIndexSource> source,
                               const DuplicateRule& rule, ProgressSink& progress)
    : source_(std::move(source)), count_(source_->Count() < 0 ? 0 : source_->Count()) {
  BuildGroups(progress);
  BuildSweepOrder();
  SetRule(rule, progress);
}

void PairIndexStore::BuildGroups(ProgressSink& progress) {
  const std::int32_t n = count_;
  std::vector<std::pair<std::uint64_t, std::int32_t>> byHash(static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i) {
    byHash[i - 1] = {source_->Describe(i).hash, i};
    if ((i & 1023) == 0)
      progress.Step(ProgressPercent(i, n) / 2);
  }
  std::sort(byHash.begin(), byHash.end());

  groupOf_.assign(static_cast<std::size_t>(n) + 1, -1);
  std::vector<std::int32_t> groupSize;
  std::vector<std::int32_t> runGroups;  // groups met in the current hash run
  std::vector<std::int32_t> runFirst;   // their first member
  for (std::size_t a = 0; a < byHash.size();) {
    std::size_t b = a;
    while (b < byHash.size() && byHash[b].first == byHash[a].first)
      ++b;
    runGroups.clear();
    runFirst.clear();
    for (std::size_t k = a; k < b; ++k) {
      const std::int32_t i = byHash[k].second;
      std::int32_t group = -1;
      for (std::size_t r = 0; r < runGroups.size(); ++r) {
        if (source_->SameRow(runFirst[r], i)) {
          group = runGroups[r];
          break;
        }
      }
      if (group < 0) {
        group = static_cast<std::int32_t>(groupSize.size());
        groupSize.push_back(0);
        runGroups.push_back(group);
        runFirst.push_back(i);
      }
      groupOf_[i] = group;
      ++groupSize[group];
    }
    a = b;
  }

  // Renumber the groups by their smallest member so the layout does not
  // depend on the hash.
  const std::int32_t groups = static_cast<std::int32_t>(groupSize.size());
  std::vector<std::int32_t> renumber(static_cast<std::size_t>(groups), -1);
  std::int32_t next = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    std::int32_t& r = renumber[groupOf_[i]];
    if (r < 0)
      r = next++;
    groupOf_[i] = r;
  }
  groupStart_.assign(static_cast<std::size_t>(groups) + 1, 0);
  for (std::int32_t i = 1; i <= n; ++i)
    ++groupStart_[groupOf_[i] + 1];
  for (std::int32_t g = 0; g < groups; ++g)
    groupStart_[g + 1] += groupStart_[g];
  members_.assign(static_cast<std::size_t>(n), 0);
  std::vector<std::int64_t> fill(groupStart_.begin(), groupStart_.end() - 1);
  for (std::int32_t i = 1; i <= n; ++i)
    members_[fill[groupOf_[i]]++] = i;
}

void PairIndexStore::BuildSweepOrder() {
  const std::int32_t groups = GroupCount();
  sweep_.clear();
  sweep_.reserve(static_cast<std::size_t>(groups));
  hasNonIntegerRow_ = false;
  hasCountRow_ = false;
  countIndex_.reset();
  bool anyVectorRow = false;
  for (std::int32_t g = 0; g < groups; ++g) {
    const std::int32_t compound = members_[groupStart_[g]];
    const PairIndexRow row = source_->Describe(compound);
    const bool countRow = row.countRow && row.integerRow && std::isfinite(row.norm);
    sweep_.push_back(SweepRow{row.norm, row.sum, row.nonZero, g, compound, row.integerRow,
                              row.vectorRow, countRow});
    if (!row.integerRow)
      hasNonIntegerRow_ = true;
    if (countRow)
      hasCountRow_ = true;
    if (row.vectorRow)
      anyVectorRow = true;
  }
  // Ascending length; rows whose length is not finite go last and are
  // compared with every other row.
  std::sort(sweep_.begin(), sweep_.end(), [](const SweepRow& a, const SweepRow& b) {
    const bool fa = std::isfinite(a.norm), fb = std::isfinite(b.norm);
    if (fa != fb)
      return fa;
    if (fa && a.norm != b.norm)
      return a.norm < b.norm;
    return a.compound < b.compound;
  });

  probes_.clear();
  probeCount_ = 0;
  probesReady_ = !anyVectorRow;

  // Rounding allowance. A computed length or distance of K terms is within a
  // relative (K + a few) unit roundoffs of its exact value, and terms that
  // underflow when squared lose at most sqrt(K) * 2^-537 in all; the margins
  // below are several times that, so no pair within the rule is ever dropped.
  const double terms = static_cast<double>(std::max<std::int64_t>(source_->TermCount(), 1));
  relativeSlack_ = 4.0 * (terms + 16.0) * kUnitRoundoff;
  absoluteSlack_ = std::sqrt(terms + 1.0) * std::ldexp(1.0, -530);
}

void PairIndexStore::BuildProbes() {
  // A few well-spread coordinates per row: one differing by more than the
  // threshold rules a pair of vector rows out without its distance. Only
  // worth their cost when a sweep runs, so they are made on first need.
  const std::vector<std::int32_t> coordinates = source_->ProbeCoordinates(4);
  probeCount_ = static_cast<int>(coordinates.size());
  probes_.resize(sweep_.size() * static_cast<std::size_t>(probeCount_));
  for (std::size_t s = 0; s < sweep_.size(); ++s) {
    for (int c = 0; c < probeCount_; ++c) {
      probes_[s * probeCount_ + c] =
          sweep_[s].vectorRow ? source_->CoordinateValue(sweep_[s].compound, coordinates[c]) : 0.0;
    }
  }
  probesReady_ = true;
}

void PairIndexStore::BuildCountIndex(ProgressSink& progress) {
  std::vector<PackedRow> cells(sweep_.size());
  std::vector<bool> countRow(sweep_.size(), false);
  for (std::size_t s = 0; s < sweep_.size(); ++s) {
    if (sweep_[s].countRow) {
      cells[s] = source_->CountCells(sweep_[s].compound);
      countRow[s] = true;
    }
  }
  countIndex_ = std::make_unique<CountPrefixIndex>(std::move(cells), std::move(countRow), progress);
}

void PairIndexStore::SetRule(const DuplicateRule& rule, ProgressSink& progress) {
  rule_ = rule;
  FindLinks(progress);
  progress.Step(100);
}

void PairIndexStore::FindLinks(ProgressSink& progress) {
  links_.clear();
  usedCountIndex_ = false;
  const std::int32_t groups = GroupCount();
  linkStart_.assign(static_cast<std::size_t>(groups) + 1, 0);
  sameGroupMatches_ = rule_.Matches(0.0);

  // Distances are never negative, so a negative (or NaN) threshold links
  // nothing; -0.0 behaves as 0.0.
  const double t = rule_.thresholdMode ? rule_.threshold : 0.0;
  if (!(t >= 0.0))
    return;
  // Two distinct integer rows are at least 1 apart.
  const bool skipDistinctIntegers = !rule_.thresholdMode || !(rule_.threshold >= 1.0);
  if (skipDistinctIntegers && !hasNonIntegerRow_)
    return;

  if (!probesReady_)
    BuildProbes();
  const double g = relativeSlack_;
  const double bound = (t + g * t + absoluteSlack_) * (1.0 + 8 * kUnitRoundoff);
  const double squaredBound = bound * bound * (1.0 + 8 * kUnitRoundoff);
  const std::int64_t total = static_cast<std::int64_t>(sweep_.size());
  std::int64_t finiteEnd = 0;
  while (finiteEnd < total && std::isfinite(sweep_[finiteEnd].norm))
    ++finiteEnd;

  // Upper end of the length window of a row: a row of length at most
  // hi(norm) may be within t of it.
  auto windowEnd = [&](double np) {
    return (np + g * np + t + g * t + absoluteSlack_) / (1.0 - g) * (1.0 + 8 * kUnitRoundoff);
  };

  // Which search: the index needs integer rows (t >= 1 here) and a bound K
  // small enough to count in; it runs when the comparisons it leads to (its
  // candidates, plus the rows it cannot take, swept both ways) are fewer
  // than those of the sweep.
  bool useIndex = false;
  if (searchChoice_ != ThresholdSearch::Sweep && !skipDistinctIntegers && hasCountRow_ &&
      squaredBound < 2147483647.0) {
    if (!countIndex_)
      BuildCountIndex(progress);
    const std::int64_t k = static_cast<std::int64_t>(std::floor(squaredBound));
    // Lengths of two rows that the window takes differ by at most
    // windowEnd(n) - n for the longer n, which grows with n; the margin
    // covers the rounding of that difference.
    std::vector<double> lengths(sweep_.size(), 0.0);
    double longest = 0.0;
    for (std::int64_t p = 0; p < finiteEnd; ++p) {
      lengths[p] = sweep_[p].norm;
      longest = std::max(longest, std::fabs(sweep_[p].norm));
    }
    const double width =
        (windowEnd(longest) - longest) * (1.0 + 1e-6) + longest * std::ldexp(1.0, -40);
    const std::int64_t indexVisits =
        countIndex_->Prepare(k, WorkerCount(total), progress, &lengths, width);
    if (countIndex_->IndexedCount() > 0) {
      std::int64_t sweepVisits = 0, mixedVisits = indexVisits;
      std::int64_t end = 0, begin = 0;
      for (std::int64_t p = 0; p < finiteEnd; ++p) {
        const double hi = windowEnd(sweep_[p].norm);
        end = std::max(end, p + 1);
        while (end < finiteEnd && sweep_[end].norm <= hi)
          ++end;
        while (begin < p && sweep_[p].norm > windowEnd(sweep_[begin].norm))
          ++begin;
        sweepVisits += end - p - 1;
        if (!countIndex_->Indexed(static_cast<std::int32_t>(p)))
          mixedVisits += (end - p - 1) + (p - begin);
      }
      useIndex = searchChoice_ == ThresholdSearch::CountIndex || mixedVisits < sweepVisits;
    }
  }
  usedCountIndex_ = useIndex;
  const CountPrefixIndex* index = useIndex ? countIndex_.get() : nullptr;

  const SweepRow* rows = sweep_.data();
  const double* probes = probes_.data();
  const int probeCount = probeCount_;
  const PairIndexSource& source = *source_;
  const DuplicateRule rule = rule_;

  // Decides one candidate pair of sweep rows; true when it is linked.
  auto decide = [&](std::int64_t p, std::int64_t q) -> bool {
    const SweepRow& a = rows[p];
    const SweepRow& b = rows[q];
    if (a.integerRow && b.integerRow) {
      if (skipDistinctIntegers)
        return false;
      // The squared distance of two integer vectors is at least the sum of
      // the absolute differences, hence at least the difference of the sums
      // and of the non-zero counts.
      if (std::fabs(static_cast<double>(a.sum - b.sum)) > squaredBound)
        return false;
      if (std::fabs(static_cast<double>(a.nonZero - b.nonZero)) > squaredBound)
        return false;
    }
    if (a.vectorRow && b.vectorRow) {
      const double* pa = probes + p * probeCount;
      const double* pb = probes + q * probeCount;
      for (int c = 0; c < probeCount; ++c) {
        if (std::fabs(pa[c] - pb[c]) > bound)
          return false;
      }
    }
    const std::int32_t i = std::min(a.compound, b.compound);
    const std::int32_t j = std::max(a.compound, b.compound);
    return rule.Matches(source.Distance(i, j));
  };

  // Rows [0, finiteEnd) sweep forward within their window; every row after
  // finiteEnd is compared with all rows before it. With the index, a row it
  // holds meets the other rows it holds through it alone (each pair from one
  // side), and a finite row it does not hold also sweeps backwards over the
  // rows it holds, so every pair is still met exactly once.
  auto work = [&](std::int64_t p, std::vector<std::pair<std::int32_t, std::int32_t>>& found,
                  CountPrefixIndex::Scratch& scratch) {
    if (index && index->Indexed(static_cast<std::int32_t>(p))) {
      index->ForEachCandidate(static_cast<std::int32_t>(p), scratch, [&](std::int32_t q) {
        const std::int64_t a = std::min<std::int64_t>(p, q), b = std::max<std::int64_t>(p, q);
        if (rows[b].norm <= windowEnd(rows[a].norm) && decide(p, q))
          found.emplace_back(rows[p].group, rows[q].group);
      });
    } else if (p < finiteEnd) {
      const double hi = windowEnd(rows[p].norm);
      for (std::int64_t q = p + 1; q < finiteEnd && rows[q].norm <= hi; ++q) {
        if (decide(p, q))
          found.emplace_back(rows[p].group, rows[q].group);
      }
      if (index) {
        for (std::int64_t q = p - 1; q >= 0 && rows[p].norm <= windowEnd(rows[q].norm); --q) {
          if (index->Indexed(static_cast<std::int32_t>(q)) && decide(p, q))
            found.emplace_back(rows[p].group, rows[q].group);
        }
      }
    } else {
      for (std::int64_t q = 0; q < p; ++q) {
        if (decide(p, q))
          found.emplace_back(rows[p].group, rows[q].group);
      }
    }
  };

  const int workers = WorkerCount(total);
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> found(
      static_cast<std::size_t>(workers));
  struct Thread {
    std::vector<std::pair<std::int32_t, std::int32_t>>* found;
    CountPrefixIndex::Scratch scratch;
  };
  RunChunked(
      total, kChunk, workers,
      [&](int w) {
        Thread t{&found[static_cast<std::size_t>(w)], {}};
        if (index)
          t.scratch = index->MakeScratch();
        return t;
      },
      [&](Thread& t, std::int64_t begin, std::int64_t end) {
        for (std::int64_t p = begin; p < end; ++p)
          work(p, *t.found, t.scratch);
      },
      [&](std::int64_t done, std::int64_t chunks) {
        progress.Step(50 + ProgressPercent(done, chunks) / 2);
      });

  std::vector<std::pair<std::int32_t, std::int32_t>> all;
  std::size_t pairs = 0;
  for (const auto& f : found)
    pairs += f.size();
  all.reserve(pairs * 2);
  for (auto& f : found) {
    for (const auto& [x, y] : f) {
      all.emplace_back(x, y);
      all.emplace_back(y, x);
    }
    f.clear();
    f.shrink_to_fit();
  }
  std::sort(all.begin(), all.end());
  links_.resize(all.size());
  for (std::size_t k = 0; k < all.size(); ++k) {
    links_[k] = all[k].second;
    ++linkStart_[all[k].first + 1];
  }
  for (std::int32_t h = 0; h < groups; ++h)
    linkStart_[h + 1] += linkStart_[h];
}

std::vector<std::int32_t> PairIndexStore::DuplicatesOf(std::int32_t n) const {
  std::vector<std::int32_t> result;
  if (n < 1 || n > count_)
    return result;
  const std::int32_t g = groupOf_[n];
  if (sameGroupMatches_) {
    for (std::int64_t k = groupStart_[g]; k < groupStart_[g + 1]; ++k) {
      if (members_[k] != n)
        result.push_back(members_[k]);
    }
  }
  for (std::int64_t l = linkStart_[g]; l < linkStart_[g + 1]; ++l) {
    const std::int32_t h = links_[l];
    result.insert(result.end(), members_.begin() + groupStart_[h],
                  members_.begin() + groupStart_[h + 1]);
  }
  if (linkStart_[g] != linkStart_[g + 1])
    std::sort(result.begin(), result.end());
  return result;
}

}  // namespace korvane
