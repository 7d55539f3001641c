#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisRun.h"
#include "analysis/PairRelation.h"
#include "core/MessageSink.h"
#include "descriptors/DescriptorFileKind.h"
#include "sdf/MatchingLevel.h"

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
  // --as-written, --normalize or --parent, when one was given.
  std::optional<MatchingLevel> levelGiven;
  bool skipBad = false;

  // The level the fragments are counted at: the structure level unless told.
  MatchingLevel Level() const { return levelGiven.value_or(MatchingLevel::Structure); }
  // Takes the level and --skip-bad out of `args`, before CliArgs sees them.
  void TakeFlags(std::vector<std::string>& args);
  // Reads --descriptors, --kind, --smf and --frags.
  void ReadValues(const CliArgs& args);
  bool GeneratesFragments() const { return descriptors.empty(); }
};

// "structure level, 0.41 s": the level the fragments were counted at, before
// the time of a command's summary (the time alone for a descriptor file).
std::string LevelAndTime(const AnalysisOptions& options, const std::string& time);

// Whether a run says how many records it normalized: when the level was
// asked for by name, or when some records could not be read at it.
inline bool ShowsNormalization(const AnalysisOptions& options, std::int64_t keptAsWritten) {
  return options.levelGiven.has_value() || keptAsWritten > 0;
}

// The request of an analysis of `sdfPath` (`records` records, 0 when the
// fragment run counts them): the generated files go to the work folder
// unless the user named them, and are not written at all when nobody keeps
// them; a descriptor file is loaded from `descriptorPath`.
AnalysisRequest MakeAnalysisRequest(const AnalysisOptions& options, const std::string& sdfPath,
                                    const std::string& descriptorPath, std::int32_t records,
                                    CommandFiles& files, MessageSink& messages);

// The differences clean may overlook ("--merge-stereo", "--merge-isotopes",
// "--merge-salts", "--merge-charges", "--merge-tautomers"), taken out of
// `args`.
MergeChoice TakeMergeChoice(std::vector<std::string>& args);

}  // namespace korvane::cli
