/*
 * Turns the command-line options that several commands share into the request for one analysis.
 * The flags have to be taken out of the raw arguments first, because CliArgs throws on an option
 * it was not told about; the valued options are then read from the CliArgs built from what
 * remains. An empty descriptor path then decides the rest: fragments are counted at the chosen
 * level, otherwise a descriptor file is loaded.
 */
#include "cli/AnalysisOptions.h"

#include "cli/CliArgs.h"
#include "cli/CommandFiles.h"
#include "cli/DescriptorKindOption.h"
#include "cli/LevelOption.h"

namespace korvane::cli {

void AnalysisOptions::TakeFlags(std::vector<std::string>& args) {
  levelGiven = TakeLevelOption(args);
  skipBad = TakeFlag(args, "--skip-bad");
}

void AnalysisOptions::ReadValues(const CliArgs& args) {
  // CliArgs refuses an empty value, so an empty string here means that the option was not given.
  descriptors = args.Value("--descriptors").value_or("");
  kind = DescriptorKindOption(args, descriptors);
  smf = args.Value("--smf").value_or("");
  frags = args.Value("--frags").value_or("");
}

std::string LevelAndTime(const AnalysisOptions& options, const std::string& time) {
  if (!options.GeneratesFragments())
    return time;
  const MatchingLevel level = options.Level();
  return std::string(MatchingLevelName(level)) + (level == MatchingLevel::AsWritten ? "" : " level") +
         ", " + time;
}

AnalysisRequest MakeAnalysisRequest(const AnalysisOptions& options, const std::string& sdfPath,
                                    const std::string& descriptorPath, std::int32_t records,
                                    CommandFiles& files, MessageSink& messages) {
  AnalysisRequest request;
  request.sdfPath = sdfPath;
  request.compounds = records;
  request.fragmentListPath =
      options.frags.empty() ? "" : files.Working(options.frags, "Mols_Frags.tmp");
  request.smfPath = files.Working(options.smf, "input.SMF");
  // Without --smf the matrix is built in memory and no file is written.
  request.writeSmfFile = !options.smf.empty();
  request.skipBadRecords = options.skipBad;
  // With a descriptor file, a level held in `options` is dropped and AsWritten is passed.
  request.level = options.GeneratesFragments() ? options.Level() : MatchingLevel::AsWritten;
  if (!options.GeneratesFragments())
    LoadAnalysisDescriptors(options.kind, descriptorPath, request, messages);
  return request;
}

MergeChoice TakeMergeChoice(std::vector<std::string>& args) {
  MergeChoice merge;
  merge.stereo = TakeFlag(args, "--merge-stereo");
  merge.isotopes = TakeFlag(args, "--merge-isotopes");
  merge.salts = TakeFlag(args, "--merge-salts");
  merge.charges = TakeFlag(args, "--merge-charges");
  merge.tautomers = TakeFlag(args, "--merge-tautomers");
  return merge;
}

}  // namespace korvane::cli
