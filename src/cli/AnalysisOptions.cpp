#include "cli/AnalysisOptions.h"

#include "cli/CliArgs.h"
#include "cli/CommandFiles.h"
#include "cli/DescriptorKindOption.h"
#include "cli/NormalizeOption.h"

namespace korvane::cli {

void AnalysisOptions::TakeFlags(std::vector<std::string>& args) {
  normalize = TakeNormalizeOption(args);
  skipBad = TakeFlag(args, "--skip-bad");
}

void AnalysisOptions::ReadValues(const CliArgs& args) {
  descriptors = args.Value("--descriptors").value_or("");
  kind = DescriptorKindOption(args, descriptors);
  smf = args.Value("--smf").value_or("");
  frags = args.Value("--frags").value_or("");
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
  request.normalize = options.normalize;
  if (!options.GeneratesFragments())
    LoadAnalysisDescriptors(options.kind, descriptorPath, request, messages);
  return request;
}

}  // namespace korvane::cli
