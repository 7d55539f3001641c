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
// is put when the hash does not hold it (or a key it takes for equal) yet,
// and the hash is asked again at every line, as the vocabulary's rules have
// it.
//
// Most of those questions need not reach the hash. A text it holds with
// exactly these characters is always found again (nothing is ever removed).
// A text it took for a case variant ("CA(O'O')" for "Ca(O'O')") is found
// only while both texts hash into one bucket; that holds until the table
// grows, so such a text is asked again only when the table has grown since
// it was last asked. Each line thus costs one probe in a flat table.
//
// Each distinct exact text also gets a number (0, 1, ... in the order first
// met), so callers can keep a compound's lines as numbers and look the texts
// up later.
class FragmentNameCollector {
 public:
  // The vocabulary compares names without case; a run that reads structures
  // as chemists do keeps "CO..." (carbon, oxygen) apart from "Co..." (cobalt)
  // and asks for a case-sensitive hash.
  explicit FragmentNameCollector(bool caseSensitive = false) : Hash_(caseSensitive, 10) {}

  struct Added {
    std::int32_t Number;  // of the line's exact text
    // The hash holds a case variant in the text's stead. A later line of the
    // same text is asked again, and may become a name of its own, once the
    // table has grown.
    bool Absorbed;
  };

  // The number of line's exact text.
  std::int32_t Add(std::string_view line) { return AddHashed(NameIndex::Hash(line), line).Number; }
  // Add with hash = NameIndex::Hash(line).
  Added AddHashed(std::uint64_t hash, std::string_view line);
  // A hint that a line with this hash comes soon.
  void Prefetch(std::uint64_t hash) const { Met_.Prefetch(hash); }
  // Whether taking this many new names may make the table grow.
  bool MayGrowWithin(std::size_t newNames) const {
    const tHashTable& table = Hash_.Table();
    // The table grows at the new name that finds more than Threshold names.
    return static_cast<std::int64_t>(newNames) >
           std::int64_t{table.Threshold()} + 1 - table.Count();
  }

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
  // Puts line when the hash does not find it; true when it was put.
  bool PutWhenMissing(std::string_view line);

  // Per exact text: its number when the hash holds it as it is, otherwise
  // -1 - its place in Absorbed_.
  NameIndex Met_;
  FragmentList Texts_;
  struct AbsorbedText {
    std::int32_t Number;
    std::int32_t AskedAt;  // the table's bucket count when last asked
  };
  std::vector<AbsorbedText> Absorbed_;
  tStringHash Hash_;
};

}  // namespace korvane
