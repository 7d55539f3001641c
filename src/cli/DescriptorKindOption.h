#pragma once

#include <string>

#include "descriptors/DescriptorFileKind.h"

namespace korvane::cli {

class CliArgs;

// "--kind txt|dragon|smf" of a command that takes "--descriptors <file>":
// the kind of that file (txt when not given). Throws CliUsageError for
// another word, or for --kind without --descriptors.
DescriptorFileKind DescriptorKindOption(const CliArgs& args, const std::string& descriptors);

}  // namespace korvane::cli
