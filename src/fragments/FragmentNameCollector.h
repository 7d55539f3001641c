#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "collections/tStringHash.h"
#include "fragments/NameIndex.h"

namespace korvane {

// Gathers the distinct fragment lines in the case-insensitive string hash
// (10 initial buckets) whose iteration order is the SMF column order. A line
// is put when the hash does not hold it (or a key it takes for equal) yet.
// Lines already seen with exactly these characters skip the hash: its answer
// for them cannot have changed, as nothing is ever removed.
class FragmentNameCollector {
 public:
  FragmentNameCollector() : Hash_(false, 10) {}

  void Add(std::string_view line);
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

 private:
  NameIndex Met_;
  tStringHash Hash_;
};

}  // namespace korvane
