#include "collections/tStringHash.h"

#include "collections/tStringKeyEntry.h"

namespace korvane {

tStringHash::tStringHash(bool CaseSensitive, std::int32_t InitialSize)
    : KeyFactory_(CaseSensitive), Table_(InitialSize, 0.75) {}

// The same walk as tHashTable's lookup with a key made by KeyFactory. Every
// key of this table comes from that factory, so all are of its class; equal
// texts have equal lengths, and equal hashes too when case counts.
tHashEntry* tStringHash::FindHashed(std::string_view Name, std::int32_t hash) const {
  const bool exact = KeyFactory_.CaseSensitive;
  for (tHashEntry* e = Table_.Buckets_[static_cast<std::size_t>(Table_.BucketIndex(hash))];
       e != nullptr; e = e->NextInBucket) {
    const std::string& text = static_cast<const tString*>(e->Key)->Text();
    if (text.size() != Name.size())
      continue;
    if (exact ? (e->KeyHash == hash && text == Name) : tString::EqualNoCase(text, Name))
      return e;
  }
  return nullptr;
}

bool tStringHash::Put(std::string_view Name, std::shared_ptr<tObject> Value) {
  const std::int32_t hash = tString::StringHash(Name);
  if (tHashEntry* e = FindHashed(Name, hash)) {
    e->Value = std::move(Value);
    return false;
  }
  if (KeyFactory_.CaseSensitive)
    Table_.InsertPooled<tStringKeyEntry<tString>>(Name, hash, std::move(Value));
  else
    Table_.InsertPooled<tStringKeyEntry<tStringNoCase>>(Name, hash, std::move(Value));
  return true;
}

std::shared_ptr<tObject> tStringHash::Remove(std::string_view Name) {
  tHashEntry* e = Find(Name);
  return e != nullptr ? Table_.RemoveEntry(e) : nullptr;
}

}  // namespace korvane
