#include "fragments/FragmentNameCollector.h"

#include <memory>

#include "collections/tString.h"

namespace korvane {

std::int32_t FragmentNameCollector::AddHashed(std::uint64_t hash, std::string_view line) {
  const auto next = static_cast<std::int32_t>(Texts_.Count());
  auto [number, isNew] = Met_.InsertHashed(hash, line, next);
  if (!isNew)
    return *number;
  Texts_.Add(line);
  if (!Hash_.ContainsKey(line))
    Hash_.Put(line, std::make_shared<tString>(std::string(line)));
  return next;
}

}  // namespace korvane
