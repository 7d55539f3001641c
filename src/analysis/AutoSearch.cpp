/*
 * Turns the store's duplicate pairs into printed lines, compound by compound in ascending order.
 * Run returns them as strings, Stream passes them to a callback in blocks, and RunAsText is Stream
 * with a callback that collects one text. Run and Stream both choose between a plain loop, which
 * carries the two property texts from one compound to the next, and a threaded route for large
 * stores whose lines depend on their pair alone. The threaded routes only read the store and the
 * state, and regain compound order by joining parts in sequence or by writing numbered chunks in
 * turn.
 */
#include "analysis/AutoSearch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/ThreadCount.h"
#include "core/Rounding.h"
#include "analysis/PairList.h"
#include "sdf/SdfFile.h"

namespace korvane {

namespace {

// A block is handed on once it holds about this many bytes.
constexpr std::size_t kBlockBytes = 1u << 20;
// Compounds in the first chunk of a search in parts, and lines aimed at in
// each later one (about a megabyte of printed lines).
constexpr std::int64_t kFirstChunk = 256;
constexpr std::int64_t kChunkLines = 32768;

// The line is built once in `scratch`, which keeps its room from call to call, and then copied
// into each wanted text with that text's own line end.
void AddLine(PairLineTexts& out, const PairLineTexts::Wanted& wanted, std::int32_t k,
             std::string_view kText, std::int32_t m, std::string_view mText, std::string& scratch) {
  scratch.clear();
  AppendPairLine(scratch, k, kText, m, mText);
  // Counted whichever texts are wanted: the streaming loops use this number to see whether a block
  // holds anything, and StreamInParts also to size its chunks.
  ++out.lineCount;
  if (wanted.lines) {
    out.lines += scratch;
    out.lines += '\n';
  }
  if (wanted.linesCrLf) {
    out.linesCrLf += scratch;
    out.linesCrLf += "\r\n";
  }
  // The pair 3 and 8 comes by twice, as k=3, m=8 and as k=8, m=3; only the former is added here.
  if (wanted.firstSides && k < m) {
    out.firstSides += scratch;
    out.firstSides += "\r\n";
    ++out.firstSideCount;
  }
}

std::size_t BlockBytes(const PairLineTexts& block) {
  return block.lines.size() + block.linesCrLf.size() + block.firstSides.size();
}

// Empties a block and keeps its room for the next.
void ClearBlock(PairLineTexts& block) {
  block.lines.clear();
  block.linesCrLf.clear();
  block.firstSides.clear();
  block.lineCount = 0;
  block.firstSideCount = 0;
}

}  // namespace

AutoSearch::AutoSearch(const PairStore& store, SdfFile* sdf, std::string propertyName,
                       MessageSink& messages)
    : store_(store), sdf_(sdf), propertyName_(std::move(propertyName)), messages_(messages) {}

std::string AutoSearch::PropertyText(std::int32_t n) {
  if (!reader_)
    reader_.emplace(*sdf_, propertyName_, messages_);
  // The cache has its size only once Run or Stream has started with a property, so a value asked
  // for earlier is read afresh each time.
  if (n < 1 || static_cast<std::size_t>(n) >= cached_.size())
    return reader_->Read(n).Text();
  if (!cached_[n]) {
    // The text is stored before the flag is set, so a read that throws leaves the entry unmarked
    // and the next call tries again.
    cachedText_[n] = reader_->Read(n).Text();
    cached_[n] = 1;
  }
  return cachedText_[n];
}

std::vector<std::string> AutoSearch::Run(AutoSearchState& state, ProgressSink& progress,
                                         const std::function<void(const AutoSearchStep&)>& onStep) {
  const std::int32_t count = store_.CompoundCount();
  const bool propChosen = !propertyName_.empty() && sdf_ != nullptr;
  // Entry 0 is unused so that a compound's number is its index: 5 compounds need 6 entries. A
  // later search over the same count keeps the texts already read.
  if (propChosen && cached_.size() != static_cast<std::size_t>(count) + 1) {
    cached_.assign(static_cast<std::size_t>(count) + 1, 0);
    cachedText_.assign(static_cast<std::size_t>(count) + 1, std::string());
  }
  // Without a property and without a watcher every line depends only on its
  // pair (the property boxes stay as they are, and an empty duplicate box
  // stays empty), so parts of the compounds can be done on several threads.
  if (!propChosen && !onStep && state.duplicateProperty.empty() && count >= kParallelCompounds) {
    // A duplicate text that is not empty rules this route out, because the loop below clears it at
    // the first compound without duplicates and later lines would then depend on earlier
    // compounds.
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
    // The first part's vector is taken over and the other strings are moved in behind it, which
    // keeps compound order without copying the line texts.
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
      // The step points into `lines`, and the next push_back may move that string, so a watcher
      // must not keep the pointer after it returns.
      if (onStep)
        onStep(AutoSearchStep{k, m, d, total, &lines.back()});
    }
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

// Each part writes only to its own element of `out`, so the results need no lock. The store's
// DuplicatesOf is called from several threads at once and must allow that.
template <class Part>
std::vector<Part> AutoSearch::RunInParts(const AutoSearchState& state, ProgressSink& progress,
                                         void (*add)(Part&, std::int32_t, std::string_view,
                                                     std::int32_t, std::string_view)) const {
  const std::int32_t count = store_.CompoundCount();
  const int parts = ThreadCount();
  std::vector<Part> out(static_cast<std::size_t>(parts));
  std::atomic<bool> stop{false};
  // Compounds from..to of part p; part 0 is done on this thread and reports.
  auto runPart = [&](int p, std::int32_t from, std::int32_t to) {
    Part& part = out[static_cast<std::size_t>(p)];
    // The flag is read before each compound, so after a failure the other parts finish the
    // compound in hand and then end.
    for (std::int32_t k = from; k <= to && !stop; ++k) {
      for (std::int32_t m : store_.DuplicatesOf(k))
        add(part, k, state.compoundProperty, m, state.duplicateProperty);
      // Measured against part 0's own end, as the parts are of nearly equal size: compound 1250 of
      // a part ending at 2500 counts as half the search.
      if (p == 0)
        progress.Step(ProgressPercent(k, to));
    }
  };
  auto partStart = [&](int p) {
    // The product is taken in 64 bits because count * p can pass the 32-bit range. For 20001
    // compounds in 4 parts the starts are 1, 5001, 10001 and 15001, and partStart(4) is 20002, so
    // the last part ends exactly at the count.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(count) * p / parts) + 1;
  };
  std::vector<std::thread> helpers;
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(parts));
  for (int p = 1; p < parts; ++p) {
    helpers.emplace_back([&, p] {
      // An exception that left a thread's function would end the program, so it is kept here and
      // thrown again on the calling thread.
      try {
        runPart(p, partStart(p), partStart(p + 1) - 1);
      } catch (...) {
        errors[static_cast<std::size_t>(p)] = std::current_exception();
        stop = true;
      }
    });
  }
  try {
    runPart(0, 1, partStart(1) - 1);
  } catch (...) {
    errors[0] = std::current_exception();
    stop = true;
  }
  // The helpers refer to locals of this function, so all are joined before an error may leave it.
  for (std::thread& t : helpers)
    t.join();
  // The lowest part's error wins, so one thrown by `progress` in part 0 comes before those of the
  // helpers.
  for (const std::exception_ptr& e : errors) {
    if (e)
      std::rethrow_exception(e);
  }
  progress.Step(100);
  return out;
}

std::vector<std::string> AutoSearch::RunAsText(AutoSearchState& state, ProgressSink& progress) {
  std::string text;
  // A default Wanted asks for the LF lines alone. Both routes of Stream call the callback on this
  // thread, so the text can grow without a lock.
  Stream(state, progress, PairLineTexts::Wanted{},
         [&text](const PairLineTexts& block) { text += block.lines; });
  return {std::move(text)};
}

void AutoSearch::Stream(AutoSearchState& state, ProgressSink& progress,
                        PairLineTexts::Wanted wanted,
                        const std::function<void(const PairLineTexts&)>& write) {
  const std::int32_t count = store_.CompoundCount();
  const bool propChosen = !propertyName_.empty() && sdf_ != nullptr;
  // As in Run: without a property every line depends only on its pair.
  if (!propChosen && state.duplicateProperty.empty() && count >= kParallelCompounds) {
    // This route leaves `state` untouched, which matches the loop below: the only text that loop
    // would clear is already empty here.
    StreamInParts(state, progress, wanted, write);
    return;
  }
  if (propChosen && cached_.size() != static_cast<std::size_t>(count) + 1) {
    cached_.assign(static_cast<std::size_t>(count) + 1, 0);
    cachedText_.assign(static_cast<std::size_t>(count) + 1, std::string());
  }
  PairLineTexts block;
  std::string scratch;
  for (std::int32_t k = 1; k <= count; ++k) {
    if (propChosen)
      state.compoundProperty = PropertyText(k);
    const std::vector<std::int32_t> duplicates = store_.DuplicatesOf(k);
    for (std::int32_t m : duplicates) {
      if (propChosen)
        state.duplicateProperty = PropertyText(m);
      AddLine(block, wanted, k, state.compoundProperty, m, state.duplicateProperty, scratch);
    }
    if (duplicates.empty())
      state.duplicateProperty.clear();
    // Tested between compounds, so one compound's lines stay in one block, and a block may exceed
    // the limit by as much as its last compound adds.
    if (BlockBytes(block) >= kBlockBytes) {
      // The block is emptied as soon as `write` returns, so the callback must copy what it wants
      // to keep.
      write(block);
      ClearBlock(block);
    }
    progress.Step(ProgressPercent(k, count));
  }
  if (block.lineCount > 0)
    write(block);
}

void AutoSearch::StreamInParts(const AutoSearchState& state, ProgressSink& progress,
                               PairLineTexts::Wanted wanted,
                               const std::function<void(const PairLineTexts&)>& write) const {
  const std::int32_t count = store_.CompoundCount();
  const int workers = ThreadCount();
  // Chunks of compounds in flight: made by the workers, handed on in order by
  // this thread. A worker waits rather than run more than this far ahead of
  // the writing, which bounds the memory to a few blocks.
  const std::int64_t window = 2 * workers + 2;
  // While `ready` is false the texts belong to the worker that claimed the chunk, and once it is
  // true to the writing thread. That handover under the mutex lets both use the texts without
  // holding it.
  struct Slot {
    PairLineTexts texts;
    std::int32_t last = 0;
    bool ready = false;
  };
  std::vector<Slot> slots(static_cast<std::size_t>(window));
  std::mutex mutex;
  std::condition_variable changed;
  std::int64_t claimed = 0;       // chunks handed to workers
  std::int32_t nextCompound = 1;  // first compound of the next chunk
  std::int64_t handedOn = 0;      // chunks written
  std::int64_t linesMade = 0;     // lines and compounds of the chunks done, to size the next
  std::int64_t compoundsDone = 0;
  bool stop = false;
  std::exception_ptr failure;

  auto work = [&] {
    std::string scratch;
    for (;;) {
      std::int64_t chunk = 0;
      std::int32_t from = 0, to = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // Running out of compounds also ends the wait, or workers held back by the window would
        // sleep on with nothing left to claim.
        changed.wait(lock,
                     [&] { return stop || nextCompound > count || claimed < handedOn + window; });
        if (stop || nextCompound > count)
          return;
        chunk = claimed++;
        from = nextCompound;
        // About kChunkLines lines a chunk, judging by the chunks done so far.
        std::int64_t size = kFirstChunk;
        // If 256 compounds gave 512 lines, the next chunk takes 32768 * 256 / 512 = 16384
        // compounds. Very dense compounds would give 0, which the clamp raises to 1, and without a
        // line so far the size stays at kFirstChunk.
        if (linesMade > 0)
          size = std::clamp<std::int64_t>(kChunkLines * compoundsDone / linesMade, 1, 1 << 16);
        to = static_cast<std::int32_t>(std::min<std::int64_t>(count, from + size - 1));
        nextCompound = to + 1;
      }
      // The slot's last chunk was written and cleared before this one could
      // be claimed.
      Slot& slot = slots[static_cast<std::size_t>(chunk % window)];
      try {
        for (std::int32_t k = from; k <= to; ++k) {
          for (std::int32_t m : store_.DuplicatesOf(k))
            AddLine(slot.texts, wanted, k, state.compoundProperty, m, state.duplicateProperty,
                    scratch);
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the first failure is kept, since the others may follow before the workers see
        // `stop`.
        if (!failure)
          failure = std::current_exception();
        stop = true;
        changed.notify_all();
        return;
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        slot.last = to;
        slot.ready = true;
        // The line count is read before the lock is released, because the writer may clear the
        // slot as soon as it can see `ready`.
        linesMade += slot.texts.lineCount;
        compoundsDone += to - from + 1;
      }
      // The writer and the waiting workers share one condition variable, so all are woken; a
      // single wake-up could reach a thread that cannot go on.
      changed.notify_all();
    }
  };

  std::vector<std::thread> threads;
  auto finish = [&] {
    {
      // Setting `stop` under the mutex keeps a worker from missing it between testing its
      // condition and falling asleep.
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads)
      t.join();
  };
  // Starting the threads is inside the try as well, so if one cannot be started, those already
  // running are stopped and joined.
  try {
    for (int w = 0; w < workers; ++w)
      threads.emplace_back(work);
    for (std::int64_t c = 0;; ++c) {
      Slot& slot = slots[static_cast<std::size_t>(c % window)];
      {
        std::unique_lock<std::mutex> lock(mutex);
        // The last condition is the normal end: with chunks 0 to 4 claimed and no compounds left,
        // c = 5 will never be filled. A store without compounds ends at c = 0 in the same way.
        changed.wait(
            lock, [&] { return slot.ready || failure || (nextCompound > count && c >= claimed); });
        if (failure || !slot.ready)
          break;
      }
      // The callback runs without the mutex, so a slow write does not keep workers from finishing
      // or claiming chunks inside the window.
      if (slot.texts.lineCount > 0)
        write(slot.texts);
      progress.Step(ProgressPercent(slot.last, count));
      // The slot must be emptied before handedOn rises, for from then on a worker may claim it and
      // add its own lines.
      ClearBlock(slot.texts);
      {
        std::lock_guard<std::mutex> lock(mutex);
        slot.ready = false;
        handedOn = c + 1;
      }
      changed.notify_all();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (failure)
    std::rethrow_exception(failure);
  progress.Step(100);
}

}  // namespace korvane
