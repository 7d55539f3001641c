/*
 * Maps the word after --kind to the file kind by exact, case-sensitive comparison.
 */
#include "cli/DescriptorKindOption.h"

#include <optional>

#include "cli/CliArgs.h"

namespace korvane::cli {

DescriptorFileKind DescriptorKindOption(const CliArgs& args, const std::string& descriptors) {
  const std::optional<std::string> kind = args.Value("--kind");
  if (!kind)
    return DescriptorFileKind::Txt;
  // Tested only once --kind is present, so a command given neither option still gets Txt.
  if (descriptors.empty())
    throw CliUsageError("--kind needs --descriptors");
  if (*kind == "txt")
    return DescriptorFileKind::Txt;
  if (*kind == "dragon")
    return DescriptorFileKind::DragonTxt;
  if (*kind == "smf")
    return DescriptorFileKind::Smf;
  throw CliUsageError("--kind must be txt, dragon or smf, not '" + *kind + "'");
}

}  // namespace korvane::cli
