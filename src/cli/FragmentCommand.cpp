#include "cli/FragmentCommand.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "cli/LevelOption.h"
#include "cli/SkippedReport.h"
#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/MessageSink.h"
#include "descriptors/DescriptorFileLoader.h"
#include "descriptors/TSMFv2_object.h"
#include "analysis/AnalysisRun.h"
#include "fragments/FragmentDescriptorRun.h"
#include "rdkit/RdkitNormalizer.h"

namespace korvane::cli {

namespace {

// The messages of the run (the reader's boxes, the too-many-fragments
// warning) as lines on stderr that name the SD file and the compound.
class RunMessages : public MessageSink {
 public:
  RunMessages(const FragmentDescriptorRun& run, CliProgress& progress, const CommandFiles& files)
      : run_(run), progress_(progress), files_(files) {}

  void Show(Kind kind, const std::string& caption, const std::string& text) override {
    progress_.Clear();
    std::string where = run_.SdfPath();
    if (run_.CurrentCompound() > 0)
      where += ": compound " + std::to_string(run_.CurrentCompound());
    const char* prefix = kind == Kind::Warning ? "warning: " : kind == Kind::Error ? "error: " : "";
    std::string body = caption.empty() ? text : caption + ": " + text;
    std::fprintf(stderr, "%s\n", files_.Shown(where + ": " + prefix + FlatText(body)).c_str());
  }

 private:
  const FragmentDescriptorRun& run_;
  CliProgress& progress_;
  const CommandFiles& files_;
};

int Run(const FragmentCommandShape& shape, const CliArgs& args,
        std::optional<MatchingLevel> levelGiven, bool skipBad, CommandFiles& files) {
  const std::string given = args.Positional()[0];
  if (shape.writeSmf && !args.Value("--out") && IsOneTimeStream(given))
    throw CliUsageError("an SD file read from a stream needs --out for its SMF file");
  const std::string sdf = files.Input(given, "input.sdf");
  // The same rule as find and clean: a record the file ends inside, or whose
  // MOL block is never closed, is refused by its line.
  const SdfShape sdfShape = ScanSdf(sdf);
  CheckSdfShape(sdf, sdfShape, true, skipBad);
  const std::int32_t records = sdfShape.records;

  FragmentDescriptorRun run(sdf, records);
  std::string smfOut;
  if (shape.writeSmf) {
    smfOut = args.Value("--out").value_or(ChangeFileExt(WithoutGzipExt(given), ".SMF"));
    files.Output(smfOut);
    run.SmfPath = smfOut;
    // The fragment list is a working file of the SMF run unless asked for.
    run.FragmentListPath = files.Working(args.Value("--frags").value_or(""), "Mols_Frags.tmp");
  } else {
    run.FragmentListPath = args.Value("--out").value_or("Mols_Frags.tmp");
    run.SmfPath.clear();  // no SMF file is written
    files.Output(run.FragmentListPath);
  }
  run.Threads = args.IntValue("--threads", 1, 64).value_or(0);
  run.SkipBadRecords = skipBad;
  std::optional<RdkitNormalizer> normalizer;
  const MatchingLevel level = levelGiven.value_or(MatchingLevel::Structure);
  const bool normalize = level != MatchingLevel::AsWritten;
  if (normalize) {
    run.Normalizer = &normalizer.emplace(level);
    run.LevelCaption = MatchingLevelCaption(level);
  }

  // Reports go to stdout unless a file is written there.
  std::FILE* report = (shape.writeSmf ? smfOut : run.FragmentListPath) == "-" ? stderr : stdout;
  CliProgress progress(shape.name);
  progress.SetInputCheck([&files] { files.CheckInputs(); });
  RunMessages messages(run, progress, files);
  progress.SetPhase("fragments", 0, shape.writeSmf ? 70 : 100);
  run.WriteFragmentList(progress, messages);
  progress.Clear();
  ReportSkipped(files, sdf, run.Skipped(), records);
  // Said when the level was asked for by name or some records could not be
  // read at it.
  if (normalize && (levelGiven || run.KeptAsWrittenCount() > 0)) {
    progress.Clear();
    std::fprintf(report, "%s\n", run.NormalizationSummary().c_str());
  }
  if (!shape.writeSmf) {
    progress.Clear();
    std::fprintf(report, "%s: %d compounds, fragments written to %s\n", files.Shown(sdf).c_str(),
                 records, run.FragmentListPath.c_str());
    return 0;
  }
  progress.SetPhase("writing the SMF file", 70, 100);
  // The matrix is reported as the analysis would load it from the file.
  std::shared_ptr<TSMFv2_object> smf = run.BuildMatrix(progress);
  if (smf) {
    run.WriteSmfOf(*smf, progress);
  } else {
    run.WriteSmf(progress);
    smf = std::make_shared<TSMFv2_object>();
    smf->LoadFromFile(run.SmfPath);
  }
  progress.Clear();
  const std::int32_t descriptors = smf->DescriptorCount();
  const std::int32_t compounds = smf->CompoundCount();
  smf->ComputeColumnStatistics();
  smf->SetScaling(1);
  std::fprintf(report, "%s\n",
               DescriptorLoadStatus("SMF File loaded. ", compounds, descriptors).c_str());
  return 0;
}

}  // namespace

int RunFragmentCommand(const FragmentCommandShape& shape, const std::vector<std::string>& args) {
  return RunReportingErrors(shape.name, shape.usage, [&](CommandFiles& files) {
    std::vector<std::string> rest = args;
    const std::optional<MatchingLevel> level = TakeLevelOption(rest);
    files.TakeTableOptions(rest);
    const bool skipBad = shape.writeSmf && TakeFlag(rest, "--skip-bad");
    CliArgs parsed(rest, shape.writeSmf
                             ? std::vector<std::string_view>{"--out", "--frags", "--threads"}
                             : std::vector<std::string_view>{"--out", "--threads"});
    if (parsed.Help()) {
      std::fputs(shape.usage, stdout);
      return 0;
    }
    parsed.ExpectPositional(1, "<sdf>");
    parsed.IntValue("--threads", 1, 64);
    return Run(shape, parsed, level, skipBad, files);
  });
}

}  // namespace korvane::cli
