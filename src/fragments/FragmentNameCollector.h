#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collections/tStringHash.h"
#include "fragments/FragmentList.h"
#include "fragments/NameIndex.h"

namespace korvane {

// Gathers the distinct fragment lines in the case-insensitive string hash
// (10 initial buckets) whose iteration order is the SMF column order. A line
// is put when the hash does not hold it (or a key it takes for equal) yet.
// Lines already seen with exactly these characters skip the hash: its answer
// for them cannot have changed, as nothing is ever removed.
//
// Each distinct exact text also gets a number (0, 1, ... in the order first
// met), so callers can keep a compound's lines as numbers and look the texts
// up later.
class FragmentNameCollector {
 public:
  FragmentNameCollector() : Hash_(false, 10) {}

  // The number of line's exact text.
  std::int32_t Add(std::string_view line) { return AddHashed(NameIndex::Hash(line), line); }
  // Add with hash = NameIndex::Hash(line).
  std::int32_t AddHashed(std::uint64_t hash, std::string_view line);
  // A hint that a line with this hash comes soon.
  void Prefetch(std::uint64_t hash) const { Met_.Prefetch(hash); }

  // The names in the hash's iteration order; calls perName after each one.
  template <class F>
  std::vector<std::string> Names(F&& perName) const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(Hash_.Count()));
    Hash_.ForEachName([&](const std::string& name) {
      names.push_back(name);
      perName();
    });
    return names;
  }
  std::int32_t Count() const { return Hash_.Count(); }

  // The distinct exact texts met, by number.
  std::size_t TextCount() const { return Texts_.Count(); }
  std::string_view Text(std::int32_t number) const {
    return Texts_[static_cast<std::size_t>(number)];
  }

 private:
  NameIndex Met_;
  FragmentList Texts_;
  tStringHash Hash_;
};

}  // namespace korvane
