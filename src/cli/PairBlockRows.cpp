/*
 * Turns pairs arriving in any order into one sorted row file per block, within a memory budget.
 * Add buffers two entries for each pair and calls Spill when the buffers are full. Finish writes
 * the final files straight from memory if nothing was spilled; otherwise it spills the rest and
 * merges each block's runs. WriteSorted serves both ways, differing only in the paths it is given.
 * Parse reads the same row layout back, so the two must change together. A block without rows gets
 * no file.
 */
#include "cli/PairBlockRows.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

#include "core/EInputError.h"
#include "core/SortedLineMerge.h"
#include "core/TemporaryPaths.h"
#include "core/TextFileWriter.h"

namespace korvane::cli {

namespace {

constexpr int kDigits = 10;
// The largest number that fits kDigits; SplitId refuses more, since AppendPadded would drop the
// leading digits.
constexpr std::int64_t kLargest = 9'999'999'999;

// Fills the ten places from the right, so 42 becomes 0000000042, and moves `at` past them. The
// caller must have made the room.
void AppendPadded(char*& at, std::int64_t n) {
  for (int i = kDigits - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  at += kDigits;
}

}  // namespace

std::string PairBlockRows::Nine(std::int64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%09lld", static_cast<long long>(n));
  return text;
}

void PairBlockRows::MakeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    throw EInputError(folder, 0, std::string("Cannot make the folder: ") + std::strerror(errno));
}

PairBlockRows::Id PairBlockRows::SplitId(std::string_view id) {
  Id split;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), split.n);
  const std::size_t used = static_cast<std::size_t>(end - id.data());
  // "17 abc" gives 17 and "abc", and "17" alone an empty title, but "17x" is refused because only
  // a space may follow the number.
  if (error != std::errc() || split.n < 1 || split.n > kLargest ||
      (used < id.size() && id[used] != ' '))
    throw std::runtime_error("the id '" + std::string(id.substr(0, 40)) +
                             "' is not '<compound number> <title>'");
  split.title = used < id.size() ? id.substr(used + 1) : std::string_view();
  return split;
}

PairBlockRows::Row PairBlockRows::Parse(std::string_view text, const std::string& path,
                                        long long line) {
  const auto bad = [&](const char* what) {
    return EInputError(path, line, std::string("Not a pair row: ") + what);
  };
  Row row;
  // This length check comes first, as it makes both tab lookups and the two fixed-width number
  // reads stay inside the text.
  if (text.size() < kKeyLength + 1 || text[kDigits] != '\t' || text[kKeyLength] != '\t')
    throw bad("expected two ten-digit compound numbers");
  const auto number = [&](std::size_t at, std::int64_t& n) {
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + kDigits, n);
    if (error != std::errc() || end != text.data() + at + kDigits)
      throw bad("expected two ten-digit compound numbers");
  };
  number(0, row.k);
  number(kDigits + 1, row.m);
  std::string_view rest = text.substr(kKeyLength + 1);
  // The first tab ends apart and the last two start the titles, so measures may hold tabs of their
  // own but titles may not. In "1.8p+1<TAB>3<TAB>0.8<TAB>A<TAB>B" the tabs used are at 6, 12 and
  // 14, which leaves "3<TAB>0.8" as the measures.
  const std::size_t apartEnd = rest.find('\t');
  const std::size_t titleMStart = rest.rfind('\t');
  // With the last tab at 0, titleMStart - 1 would wrap round to npos and search the whole text
  // again.
  const std::size_t titleKStart = titleMStart == std::string_view::npos || titleMStart == 0
                                      ? std::string_view::npos
                                      : rest.rfind('\t', titleMStart - 1);
  // Equal positions mean that only two tabs were found, so one field is absent.
  if (apartEnd == std::string_view::npos || titleKStart == std::string_view::npos ||
      titleKStart <= apartEnd)
    throw bad("expected apart, measures and two titles after the numbers");
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + apartEnd, row.apart, std::chars_format::hex);
  if (error != std::errc() || end != rest.data() + apartEnd)
    throw bad("expected a hexadecimal double after the numbers");
  row.measures = rest.substr(apartEnd + 1, titleKStart - apartEnd - 1);
  row.titleK = rest.substr(titleKStart + 1, titleMStart - titleKStart - 1);
  row.titleM = rest.substr(titleMStart + 1);
  return row;
}

PairBlockRows::PairBlockRows(std::string folder, std::int64_t blockSize, std::string name,
                             std::size_t spillBytes)
    : folder_(std::move(folder)),
      blockSize_(blockSize),
      name_(std::move(name)),
      spillBytes_(spillBytes) {
  if (blockSize_ < 1)
    throw std::invalid_argument("the block size must be at least 1");
}

// Runs on success and on an exception alike. A run that was never created just makes remove fail,
// which is ignored.
PairBlockRows::~PairBlockRows() {
  for (const auto& [block, path] : runs_)
    std::remove(path.c_str());
  for (int slot : runSlots_)
    TemporaryPaths::Drop(slot);
}

void PairBlockRows::Add(const Id& a, const Id& b, double apart, std::string_view measures) {
  if (entries_.empty()) {
    // Grown by doubling, the buffers would be copied over and over.
    text_.reserve(spillBytes_ / 3);
    entries_.reserve(spillBytes_ / 3 / sizeof(Entry));
  }
  char hex[64];
  const auto [end, error] = std::to_chars(hex, hex + sizeof hex, apart, std::chars_format::hex);
  // Offsets are kept in 32 bits, so spillBytes must be small enough to keep text_ below 4 GiB.
  const std::size_t offset = text_.size();
  text_.append(hex, static_cast<std::size_t>(end - hex)).append(1, '\t').append(measures);
  const auto length = static_cast<std::uint32_t>(text_.size() - offset);
  entries_.push_back(Entry{a.n, b.n, static_cast<std::uint32_t>(offset), length, &a, &b});
  entries_.push_back(Entry{b.n, a.n, static_cast<std::uint32_t>(offset), length, &b, &a});
  ++pairs_;
  // Text and entries count together towards the limit; titles do not, as they stay in the caller's
  // memory.
  if (text_.size() + entries_.size() * sizeof(Entry) >= spillBytes_)
    Spill();
}

std::string PairBlockRows::BlockFolder(std::int64_t block) const {
  return folder_ + "/" + Nine(block);
}

std::string PairBlockRows::FinalPath(std::int64_t block) const {
  return BlockFolder(block) + "/" + name_ + ".tsv";
}

void PairBlockRows::WriteSorted(const std::function<std::string(std::int64_t)>& pathOf) {
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& x, const Entry& y) { return x.k != y.k ? x.k < y.k : x.m < y.m; });
  // Each row is laid down in place: a string's appends of a few bytes at a
  // time cost more than the rows' bytes themselves.
  std::string out;
  const auto put = [](char*& at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  for (std::size_t i = 0; i < entries_.size();) {
    // Compound numbers start at 1: with blocks of 1000, numbers 1 to 1000 fall in block 0 and 1001
    // in block 1. After the sort a block's rows lie side by side, so each file is opened once.
    const std::int64_t block = (entries_[i].k - 1) / blockSize_;
    MakeFolder(BlockFolder(block));
    // Whole before its rename: a block's file, or a spilled run under a name
    // of this attempt's own, which no reader takes for a block's file.
    TextFileWriter file(pathOf(block));
    std::size_t used = 0;
    for (; i < entries_.size() && (entries_[i].k - 1) / blockSize_ == block; ++i) {
      const Entry& e = entries_[i];
      // The 5 is four tabs and the newline; the tab between apart and measures is already in
      // e.length.
      const std::size_t size =
          2 * kDigits + e.length + e.idK->title.size() + e.idM->title.size() + 5;
      // A full buffer is written out once it holds 1 MiB. Below that the row is merely longer than
      // the space left, and the buffer grows instead.
      if (used + size > out.size()) {
        if (used >= (std::size_t{1} << 20)) {
          file.Write(std::string_view(out.data(), used));
          used = 0;
        }
        if (used + size > out.size())
          out.resize(std::max(used + size, (std::size_t{1} << 20) + size));
      }
      // Taken after the resize, which may move the buffer.
      char* at = out.data() + used;
      AppendPadded(at, e.k);
      *at++ = '\t';
      AppendPadded(at, e.m);
      *at++ = '\t';
      put(at, std::string_view(text_).substr(e.offset, e.length));
      *at++ = '\t';
      put(at, e.idK->title);
      *at++ = '\t';
      put(at, e.idM->title);
      *at++ = '\n';
      used = static_cast<std::size_t>(at - out.data());
    }
    file.Write(std::string_view(out.data(), used));
    file.Commit();
  }
  // Entries hold offsets into text_, so the two are emptied together.
  entries_.clear();
  text_.clear();
}

void PairBlockRows::Spill() {
  WriteSorted([&](std::int64_t block) {
    // The random suffix keeps two attempts apart, and the run count keeps this object's own runs
    // apart.
    const std::string path = FinalPath(block) + ".run-" + TemporaryPaths::RandomSuffix() + "-" +
                             std::to_string(runs_.size());
    // Noted before the file is written, so that a write that throws still leaves the path for the
    // destructor to remove.
    runSlots_.push_back(TemporaryPaths::Add(path.c_str(), false));
    runs_.emplace_back(block, path);
    return path;
  });
}

std::int64_t PairBlockRows::Finish() {
  if (runs_.empty()) {
    WriteSorted([&](std::int64_t block) { return FinalPath(block); });
    return pairs_;
  }
  // The rows still in memory become runs too, so the merge has only files to read.
  Spill();
  std::map<std::int64_t, std::vector<std::string>> byBlock;
  for (const auto& [block, path] : runs_)
    byBlock[block].push_back(path);
  for (const auto& [block, paths] : byBlock) {
    // Each run is already sorted, and the zero-padded numbers make comparing the first 21
    // characters the same as comparing (k, m).
    SortedLineMerge merge(paths, kKeyLength);
    TextFileWriter out(FinalPath(block));
    std::string text;
    std::string_view line;
    while (merge.Next(line)) {
      text.append(line).append(1, '\n');
      if (text.size() >= (std::size_t{1} << 20)) {
        out.Write(text);
        text.clear();
      }
    }
    out.Write(text);
    out.Commit();
  }
  return pairs_;
}

}  // namespace korvane::cli
