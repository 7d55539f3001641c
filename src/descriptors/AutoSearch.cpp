/*
 * Walks the compounds in ascending order and turns every duplicate the pair store lists for them
 * into one output line, as separate lines (Run) or as text pieces to be joined in order
 * (RunAsText). When a property is chosen, its texts are read through a cache and left in the
 * caller's state, where they also go into the lines. Large runs whose lines depend on nothing but
 * the pair are split over threads by RunInParts, each part covering a contiguous range, so joining
 * the parts in order gives the sequential order.
 */
#include "descriptors/AutoSearch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "core/HugePages.h"
#include "core/Rounding.h"
#include "descriptors/PairList.h"
#include "descriptors/SdfFile.h"

namespace korvane {

AutoSearch::AutoSearch(const PairStore& store, SdfFile* sdf, std::string propertyName,
                       MessageSink& messages)
    : store_(store), sdf_(sdf), propertyName_(std::move(propertyName)), messages_(messages) {}

// The reader is built on first use from *sdf_, so this must only be called when sdf_ is set, as
// Run checks with propChosen. A number outside the cache, which Run sizes, is read afresh on each
// call.
std::string AutoSearch::PropertyText(std::int32_t n) {
  if (!reader_)
    reader_.emplace(*sdf_, propertyName_, messages_);
  if (n < 1 || static_cast<std::size_t>(n) >= cached_.size())
    return reader_->Read(n).Text();
  if (!cached_[n]) {
    cachedText_[n] = reader_->Read(n).Text();
    cached_[n] = 1;
  }
  return cachedText_[n];
}

std::vector<std::string> AutoSearch::Run(AutoSearchState& state, ProgressSink& progress,
                                         const std::function<void(const AutoSearchStep&)>& onStep) {
  const std::int32_t count = store_.CompoundCount();
  const bool propChosen = !propertyName_.empty() && sdf_ != nullptr;
  // Compound numbers start at 1, so slot 0 stays unused: 5 compounds need 6 slots. A changed
  // compound count discards every cached text.
  if (propChosen && cached_.size() != static_cast<std::size_t>(count) + 1) {
    cached_.assign(static_cast<std::size_t>(count) + 1, 0);
    cachedText_.assign(static_cast<std::size_t>(count) + 1, std::string());
  }
  // Without a property and without a watcher every line depends only on its
  // pair (the property boxes stay as they are, and an empty duplicate box
  // stays empty), so parts of the compounds can be done on several threads.
  if (!propChosen && !onStep && state.duplicateProperty.empty() && count >= kParallelCompounds) {
    std::vector<std::vector<std::string>> parts = RunInParts<std::vector<std::string>>(
        state, progress,
        [](std::vector<std::string>& lines, std::int32_t k, std::string_view kText, std::int32_t m,
           std::string_view mText) {
          std::string& line = lines.emplace_back();
          line.reserve(32 + kText.size() + mText.size());
          AppendPairLine(line, k, kText, m, mText);
        });
    std::size_t total = 0;
    for (const auto& part : parts)
      total += part.size();
    // There is at least one part, so parts[0] exists; its buffer is reused and the later parts
    // follow in ascending order.
    std::vector<std::string> lines = std::move(parts[0]);
    lines.reserve(total);
    for (std::size_t p = 1; p < parts.size(); ++p) {
      for (std::string& line : parts[p])
        lines.push_back(std::move(line));
    }
    return lines;
  }
  std::vector<std::string> lines;
  for (std::int32_t k = 1; k <= count; ++k) {
    if (propChosen)
      state.compoundProperty = PropertyText(k);
    const std::vector<std::int32_t> duplicates = store_.DuplicatesOf(k);
    const auto total = static_cast<std::int32_t>(duplicates.size());
    for (std::int32_t d = 1; d <= total; ++d) {
      const std::int32_t m = duplicates[d - 1];
      if (propChosen)
        state.duplicateProperty = PropertyText(m);
      lines.push_back(PairLine(k, state.compoundProperty, m, state.duplicateProperty));
      // The step points into `lines`, which the next push_back may reallocate, so the pointer
      // holds only during the callback.
      if (onStep)
        onStep(AutoSearchStep{k, m, d, total, &lines.back()});
    }
    // This happens without a chosen property too, so a duplicate text given by the caller appears
    // only up to the first compound without duplicates. Such a run depends on order and cannot be
    // split.
    if (total == 0) {
      // The duplicate's side is emptied, its property box too.
      state.duplicateProperty.clear();
      if (onStep)
        onStep(AutoSearchStep{k, 0, 0, 0, nullptr});
    }
    progress.Step(ProgressPercent(k, count));
  }
  return lines;
}

template <class Part>
std::vector<Part> AutoSearch::RunInParts(const AutoSearchState& state, ProgressSink& progress,
                                         void (*add)(Part&, std::int32_t, std::string_view,
                                                     std::int32_t, std::string_view)) const {
  const std::int32_t count = store_.CompoundCount();
  // hardware_concurrency() may return 0 when unknown; the clamp then leaves one part, done
  // entirely on the calling thread.
  const int parts = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  std::vector<Part> out(static_cast<std::size_t>(parts));
  std::atomic<bool> stop{false};
  // Compounds from..to of part p; part 0 is done on this thread and reports.
  auto runPart = [&](int p, std::int32_t from, std::int32_t to) {
    Part& part = out[static_cast<std::size_t>(p)];
    for (std::int32_t k = from; k <= to && !stop; ++k) {
      for (std::int32_t m : store_.DuplicatesOf(k))
        add(part, k, state.compoundProperty, m, state.duplicateProperty);
      // Progress is measured against the end of part 0's own range, not against all compounds.
      if (p == 0)
        progress.Step(ProgressPercent(k, to));
    }
  };
  auto partStart = [&](int p) {
    // The product is taken in 64 bits so that it cannot overflow. With 10 compounds in 4 parts the
    // starts are 1, 3, 6 and 8, and partStart(4) is 11, so the ranges 1-2, 3-5, 6-7 and 8-10 leave
    // no gap.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(count) * p / parts) + 1;
  };
  std::vector<std::thread> helpers;
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(parts));
  for (int p = 1; p < parts; ++p) {
    helpers.emplace_back([&, p] {
      // An exception leaving a thread's function would end the program, so it is kept in the
      // part's own slot, which needs no lock, and `stop` makes the other parts quit before their
      // next compound.
      try {
        runPart(p, partStart(p), partStart(p + 1) - 1);
      } catch (...) {
        errors[static_cast<std::size_t>(p)] = std::current_exception();
        stop = true;
      }
    });
  }
  try {
    // Caught here as well because the helpers must be joined before this function is left:
    // destroying a joinable std::thread terminates the program.
    runPart(0, 1, partStart(1) - 1);
  } catch (...) {
    errors[0] = std::current_exception();
    stop = true;
  }
  for (std::thread& t : helpers)
    t.join();
  // If several parts failed, the error of the lowest-numbered one is reported and the others are
  // dropped.
  for (const std::exception_ptr& e : errors) {
    if (e)
      std::rethrow_exception(e);
  }
  progress.Step(100);
  return out;
}

std::vector<std::string> AutoSearch::RunAsText(AutoSearchState& state, ProgressSink& progress) {
  const std::int32_t count = store_.CompoundCount();
  const bool propChosen = !propertyName_.empty() && sdf_ != nullptr;
  // These are the cases in which Run, called without a watcher, works sequentially; the result is
  // then a single piece.
  if (propChosen || !state.duplicateProperty.empty() || count < kParallelCompounds) {
    std::string text;
    for (const std::string& line : Run(state, progress)) {
      text += line;
      text += '\n';
    }
    return {std::move(text)};
  }
  return RunInParts<std::string>(
      state, progress,
      [](std::string& text, std::int32_t k, std::string_view kText, std::int32_t m,
         std::string_view mText) {
        // The first growth reserves at least 1 MiB and later ones double it, so large pages are
        // advised once per growth rather than per line.
        if (text.capacity() - text.size() < 64 + kText.size() + mText.size()) {
          // Doubling, with the fresh room backed by large pages.
          text.reserve(std::max<std::size_t>(text.capacity() * 2, 1u << 20));
          AdviseHugePages(text.data(), text.capacity());
        }
        AppendPairLine(text, k, kText, m, mText);
        text += '\n';
      });
}

}  // namespace korvane
