#include "cli/FragmentCommand.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/NormalizeOption.h"
#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/MessageSink.h"
#include "core/TextFileReader.h"
#include "descriptors/DescriptorFileLoader.h"
#include "descriptors/TSMFv2_object.h"
#include "fragments/FragmentDescriptorRun.h"
#include "fragments/rdkit/RdkitNormalizer.h"

namespace korvane::cli {

namespace {

// The messages of the run (the reader's boxes, the too-many-fragments
// warning) as lines on stderr that name the SD file and the compound.
class RunMessages : public MessageSink {
 public:
  RunMessages(const FragmentDescriptorRun& run, CliProgress& progress)
      : run_(run), progress_(progress) {}

  void Show(Kind kind, const std::string& caption, const std::string& text) override {
    progress_.Clear();
    std::string where = run_.SdfPath();
    if (run_.CurrentCompound() > 0)
      where += ": compound " + std::to_string(run_.CurrentCompound());
    const char* prefix = kind == Kind::Warning ? "warning: " : kind == Kind::Error ? "error: " : "";
    std::string body = caption.empty() ? text : caption + ": " + text;
    std::fprintf(stderr, "%s: %s%s\n", where.c_str(), prefix, FlatText(body).c_str());
  }

 private:
  const FragmentDescriptorRun& run_;
  CliProgress& progress_;
};

bool IsBlank(const std::string& line) {
  for (char c : line) {
    if (static_cast<unsigned char>(c) > 32)
      return false;
  }
  return true;
}

// The records of the SD file (its "$$$$" lines). Text after the last one
// would be a record the count leaves out: refused, so nothing is lost
// without a word.
std::int32_t CountRecords(const std::string& sdf) {
  TextFileReader file(sdf);
  std::string line;
  std::int64_t records = 0;
  std::int64_t unclosed = 0;
  while (file.ReadLine(line)) {
    if (line == "$$$$") {
      ++records;
      unclosed = 0;
    } else if (unclosed == 0 && !IsBlank(line)) {
      unclosed = file.LineNumber();
    }
  }
  if (unclosed != 0) {
    throw EInputError(sdf, unclosed, "the file ends inside a record: no \"$$$$\" line closes it");
  }
  if (records > INT32_MAX)
    throw EInputError(sdf, 0, "more records than can be numbered");
  return static_cast<std::int32_t>(records);
}

int Run(const FragmentCommandShape& shape, const CliArgs& args, bool normalize) {
  const std::string sdf = args.Positional()[0];
  const std::int32_t records = CountRecords(sdf);

  FragmentDescriptorRun run(sdf, records);
  run.FragmentListPath =
      args.Value(shape.writeSmf ? "--frags" : "--out").value_or("Mols_Frags.tmp");
  if (shape.writeSmf)
    run.SmfPath = args.Value("--out").value_or(ChangeFileExt(sdf, ".SMF"));
  run.Threads = args.IntValue("--threads", 1, 64).value_or(0);
  std::optional<RdkitNormalizer> normalizer;
  if (normalize)
    run.Normalizer = &normalizer.emplace();

  CliProgress progress(shape.name);
  RunMessages messages(run, progress);
  run.WriteFragmentList(progress, messages);
  if (normalize) {
    progress.Clear();
    std::printf("%s\n", run.NormalizationSummary().c_str());
  }
  if (!shape.writeSmf) {
    progress.Clear();
    std::printf("%s: %d compounds, fragments written to %s\n", sdf.c_str(), records,
                run.FragmentListPath.c_str());
    return 0;
  }
  run.WriteSmf(progress);
  progress.Clear();

  // Loaded back as the analysis loads it, so what is reported is what the
  // file holds.
  TSMFv2_object smf;
  smf.LoadFromFile(run.SmfPath);
  const std::int32_t descriptors = smf.DescriptorCount();
  const std::int32_t compounds = smf.CompoundCount();
  smf.ComputeColumnStatistics();
  smf.SetScaling(1);
  std::printf("%s\n", DescriptorLoadStatus("SMF File loaded. ", compounds, descriptors).c_str());
  return 0;
}

}  // namespace

int RunFragmentCommand(const FragmentCommandShape& shape, const std::vector<std::string>& args) {
  const std::string prefix = std::string("korvane-dupes ") + shape.name + ": ";
  try {
    std::vector<std::string> rest = args;
    const bool normalize = TakeNormalizeOption(rest);
    CliArgs parsed(rest, shape.writeSmf
                             ? std::vector<std::string_view>{"--out", "--frags", "--threads"}
                             : std::vector<std::string_view>{"--out", "--threads"});
    if (parsed.Help()) {
      std::fputs(shape.usage, stdout);
      return 0;
    }
    parsed.ExpectPositional(1, "<sdf>");
    parsed.IntValue("--threads", 1, 64);
    try {
      return Run(shape, parsed, normalize);
    } catch (const EInputError& e) {
      std::fprintf(stderr, "%s\n", FlatText(e.Located()).c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s%s\n", prefix.c_str(), FlatText(e.what()).c_str());
    }
    return 1;
  } catch (const CliUsageError& e) {
    std::fprintf(stderr, "%s%s\n%s", prefix.c_str(), e.what(), shape.usage);
    return 2;
  }
}

}  // namespace korvane::cli
