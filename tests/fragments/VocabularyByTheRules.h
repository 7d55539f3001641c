#pragma once

#include <string>
#include <vector>

#include "collections/tString.h"
#include "collections/tStringHash.h"

namespace korvane::testing {

// The fragment vocabulary of a fragment-list file's blocks made the plain
// way, with nothing remembered: the case-insensitive hash of ten buckets is
// asked for every line in order and takes each line it does not find; the
// names come in its iteration order.
inline std::vector<std::string> VocabularyByTheRules(
    const std::vector<std::vector<std::string>>& blocks) {
  tStringHash hash(false, 10);
  for (const std::vector<std::string>& block : blocks) {
    for (const std::string& line : block) {
      if (!hash.ContainsKey(line))
        hash.Put(line, nullptr);
    }
  }
  std::vector<std::string> names;
  auto it = hash.GetIterator();
  for (const tComparable* key = it->CurrentKey(); key != nullptr;) {
    names.push_back(static_cast<const tString*>(key)->Text());
    if (!it->HasNext())
      break;
    it->Next();
    key = it->CurrentKey();
  }
  return names;
}

}  // namespace korvane::testing
