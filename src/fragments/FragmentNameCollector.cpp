/*
 * Gives each line its text number from one probe of Met_, whose state picks the path: zero or more
 * returns at once, negative leads to an Absorbed_ entry that may ask the hash again.
 */
#include "fragments/FragmentNameCollector.h"

#include <memory>

#include "collections/tString.h"

namespace korvane {

bool FragmentNameCollector::PutWhenMissing(std::string_view line) {
  if (Hash_.ContainsKey(line))
    return false;
  Hash_.Put(line, std::make_shared<tString>(std::string(line)));
  return true;
}

FragmentNameCollector::Added FragmentNameCollector::AddHashed(std::uint64_t hash,
                                                              std::string_view line) {
  const auto next = static_cast<std::int32_t>(Texts_.Count());
  auto [state, isNew] = Met_.InsertHashed(hash, line, next);
  if (!isNew && *state >= 0)
    return {*state, false};
  const std::int32_t capacity = Hash_.Table().Capacity();
  if (isNew) {
    Texts_.Add(line);
    if (PutWhenMissing(line))
      return {next, false};
    *state = -1 - static_cast<std::int32_t>(Absorbed_.size());
    // The state above took the size before this push: the second absorbed text has state -2, and
    // -1 - (-2) leads back to place 1.
    Absorbed_.push_back({next, capacity});
    return {next, true};
  }
  AbsorbedText& absorbed = Absorbed_[static_cast<std::size_t>(-1 - *state)];
  // Until the table grows, the variant stays in the text's bucket.
  if (absorbed.AskedAt == capacity)
    return {absorbed.Number, true};
  // Once put, the text gets a non-negative state and its entry stays unused, keeping other places
  // valid.
  if (PutWhenMissing(line)) {
    *state = absorbed.Number;
    return {absorbed.Number, false};
  }
  absorbed.AskedAt = capacity;
  return {absorbed.Number, true};
}

}  // namespace korvane
