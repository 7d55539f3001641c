#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisRun.h"
#include "core/MessageSink.h"
#include "descriptors/DescriptorFileKind.h"

namespace korvane::cli {

class CliArgs;
class CommandFiles;

// The options that find, report and clean --keep-first share for their
// analysis: where the descriptors come from and how the fragment run reads
// the records. Each command checks which of them go together for it.
struct AnalysisOptions {
  std::string descriptors;  // --descriptors: a descriptor file instead of fragments
  DescriptorFileKind kind = DescriptorFileKind::Txt;
  std::string smf;    // --smf: keep the generated SMF file here
  std::string frags;  // --frags: keep the fragment-list file here
  bool normalize = false;
  bool skipBad = false;

  // Takes --normalize and --skip-bad out of `args`, before CliArgs sees them.
  void TakeFlags(std::vector<std::string>& args);
  // Reads --descriptors, --kind, --smf and --frags.
  void ReadValues(const CliArgs& args);
  bool GeneratesFragments() const { return descriptors.empty(); }
};

// The request of an analysis of `sdfPath` (`records` records, 0 when the
// fragment run counts them): the generated files go to the work folder
// unless the user named them, and are not written at all when nobody keeps
// them; a descriptor file is loaded from `descriptorPath`.
AnalysisRequest MakeAnalysisRequest(const AnalysisOptions& options, const std::string& sdfPath,
                                    const std::string& descriptorPath, std::int32_t records,
                                    CommandFiles& files, MessageSink& messages);

}  // namespace korvane::cli
