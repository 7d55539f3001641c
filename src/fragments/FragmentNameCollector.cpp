#include "fragments/FragmentNameCollector.h"

#include <memory>

#include "collections/tString.h"

namespace korvane {

void FragmentNameCollector::Add(std::string_view line) {
  if (!Met_.Insert(line, 0).second)
    return;
  if (!Hash_.ContainsKey(line))
    Hash_.Put(line, std::make_shared<tString>(std::string(line)));
}

}  // namespace korvane
