#include "collections/tStringHash.h"

namespace korvane {

tStringHash::tStringHash(bool CaseSensitive, std::int32_t InitialSize)
    : KeyFactory_(CaseSensitive), Table_(InitialSize, 0.75) {}

// The same walk as tHashTable's lookup with a key made by KeyFactory: only
// keys of that exact class can be equal, and equal texts have equal hashes
// when case counts.
tHashEntry* tStringHash::FindHashed(std::string_view Name, std::int32_t hash) const {
  const tClassInfo& keyClass = KeyFactory_.KeyClass();
  const bool exact = KeyFactory_.CaseSensitive;
  for (tHashEntry* e = Table_.Buckets_[static_cast<std::size_t>(Table_.BucketIndex(hash))];
       e != nullptr; e = e->NextInBucket) {
    if (&e->Key->ClassType() != &keyClass)
      continue;
    const std::string& text = static_cast<const tString&>(*e->Key).Text();
    if (exact ? (e->KeyHash == hash && text == Name) : tString::EqualNoCase(text, Name))
      return e;
  }
  return nullptr;
}

bool tStringHash::Put(std::string_view Name, std::shared_ptr<tObject> Value) {
  if (tHashEntry* e = Find(Name)) {
    e->Value = std::move(Value);
    return false;
  }
  Table_.InsertNew(KeyFactory_.MakeKey(Name), std::move(Value));
  return true;
}

std::shared_ptr<tObject> tStringHash::Remove(std::string_view Name) {
  tHashEntry* e = Find(Name);
  return e != nullptr ? Table_.RemoveEntry(e) : nullptr;
}

}  // namespace korvane
