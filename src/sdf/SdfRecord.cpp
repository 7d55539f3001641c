/*
 * Cuts a record's kept lines into named data items in one forward pass.
 */
#include "sdf/SdfRecord.h"

#include <optional>

#include "sdf/SdfRecordRules.h"

namespace korvane {

std::vector<SdfRecord::DataItem> SdfRecord::DataItems() const {
  std::vector<DataItem> items;
  const std::span<const std::string> lines = Lines();
  std::size_t i = 0;
  if (MolClosed_ && MolCount_ > 0)
    i = DataItemName(lines[MolCount_ - 1]) ? MolCount_ - 1 : MolCount_;
  while (i < lines.size()) {
    std::optional<std::string> name = DataItemName(lines[i]);
    ++i;
    if (!name)
      continue;
    const std::size_t first = i;
    if (i < lines.size())
      ++i;  // the value line, whatever it holds
    // The test looks at the line before, so an empty line right after the header stops the run at
    // once and leaves no values.
    while (i < lines.size() && !lines[i - 1].empty() && !DataItemName(lines[i]))
      ++i;
    std::size_t end = i;
    if (end > first && lines[end - 1].empty())
      --end;
    // The span points into Lines_, so it holds only until the record is refilled.
    items.push_back({std::move(*name), lines.subspan(first, end - first)});
  }
  return items;
}

}  // namespace korvane
