#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "cli/Commands.h"
#include "cli/NormalizeOption.h"
#include "cli/ShownMessageSink.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "descriptors/AutoSearch.h"
#include "descriptors/PairList.h"
#include "descriptors/SdfFile.h"
#include "fragments/AnalysisRun.h"
#include "fragments/rdkit/RdkitNormalizer.h"

namespace korvane::cli {

namespace {

constexpr const char* kFindUsage =
    "usage: korvane-dupes find <sdf> [--descriptors <file> --kind txt|dragon|smf]\n"
    "                          [--threshold <t>] [--property <name>]\n"
    "                          [--list <file>] [--cleaned-list <file>] [--normalize]\n"
    "                          [--smf <file>] [--frags <file>]\n"
    "  <sdf>           the SD file; - reads standard input\n"
    "  --property      the data item shown after PROP=, from each compound's own\n"
    "                  record (199999999 where it has none; numbers in the general\n"
    "                  format, other values as written)\n"
    "  --list, --cleaned-list  the window's list files (- for standard output)\n"
    "  --smf, --frags  keep the SMF file and the fragment-list file of generated\n"
    "                  fragments here (default: working files, removed at the end)\n";

struct FindOptions {
  std::string sdf;
  std::string descriptors;
  DescriptorFileKind kind = DescriptorFileKind::Txt;
  std::optional<double> threshold;
  std::string property;
  std::string list;
  std::string cleanedList;
  std::string smf;
  std::string frags;
  bool normalize = false;
};

// A damaged SD file is refused before anything is written: a record the file
// ends inside would be left out, and a MOL block without its end would hand
// the data items to the fragment reader.
DescriptorFileKind KindOf(const std::string& kind) {
  if (kind == "txt")
    return DescriptorFileKind::Txt;
  if (kind == "dragon")
    return DescriptorFileKind::DragonTxt;
  if (kind == "smf")
    return DescriptorFileKind::Smf;
  throw CliUsageError("--kind must be txt, dragon or smf, not '" + kind + "'");
}

FindOptions ParseFind(const CliArgs& a) {
  a.ExpectPositional(1, "<sdf>");
  FindOptions o;
  o.sdf = a.Positional()[0];
  o.descriptors = a.Value("--descriptors").value_or("");
  if (std::optional<std::string> kind = a.Value("--kind")) {
    if (o.descriptors.empty())
      throw CliUsageError("--kind needs --descriptors");
    o.kind = KindOf(*kind);
  }
  if (std::optional<std::string> t = a.Value("--threshold")) {
    try {
      o.threshold = StrToFloat(*t);
    } catch (const EConvertError& e) {
      throw CliUsageError(std::string("--threshold: ") + e.what());
    }
  }
  o.property = a.Value("--property").value_or("");
  o.list = a.Value("--list").value_or("");
  o.cleanedList = a.Value("--cleaned-list").value_or("");
  o.smf = a.Value("--smf").value_or("");
  o.frags = a.Value("--frags").value_or("");
  if (!o.descriptors.empty() && (!o.smf.empty() || !o.frags.empty()))
    throw CliUsageError("--smf and --frags apply to generated fragments, not to --descriptors");
  return o;
}

int Find(const FindOptions& o, CommandFiles& files) {
  CliProgress progress("find");
  ShownMessageSink messages(files, progress);

  const std::string sdfPath = files.Input(o.sdf, "input.sdf");
  const std::string descriptorPath =
      o.descriptors.empty() ? "" : files.Input(o.descriptors, "descriptors");
  files.Output(o.list);
  files.Output(o.cleanedList);

  const SdfShape shape = ScanSdf(sdfPath);
  CheckSdfShape(sdfPath, shape, true);
  const std::int32_t records = shape.records;

  // The property reader indexes the file; without a property it is not needed.
  // Records without the item show the missing mark, but a name that no record
  // has is a mistake, found before the analysis is paid for.
  std::unique_ptr<SdfFile> sdf;
  if (!o.property.empty()) {
    sdf = std::make_unique<SdfFile>(sdfPath);
    if (!sdf->HasDataItem(o.property)) {
      throw EInputError(
          sdfPath, 0,
          "--property " + o.property + ": no record has a data item <" + o.property + ">");
    }
  }

  AnalysisRequest request;
  request.sdfPath = sdfPath;
  // The fragment list and the SMF file are working files unless asked for.
  request.fragmentListPath = files.Working(o.frags, "Mols_Frags.tmp");
  request.smfPath = files.Working(o.smf, "input.SMF");
  request.compounds = records;
  request.rule = DuplicateRule{o.threshold.has_value(), o.threshold.value_or(0.0)};
  // The SMF file is written while the pairs are searched; it is complete
  // (or the command fails) before anything is printed.
  request.smfFileInBackground = true;
  std::optional<RdkitNormalizer> normalizer;
  if (o.normalize)
    request.normalizer = &normalizer.emplace();
  if (!o.descriptors.empty()) {
    LoadAnalysisDescriptors(o.kind, descriptorPath, request, messages);
    if (request.compounds != records) {
      std::fprintf(stderr,
                   "korvane-dupes find: warning: %s describes %d compounds, %s has %d records\n",
                   o.descriptors.c_str(), request.compounds, o.sdf.c_str(), records);
    }
  }
  AnalysisResult analysis = RunAnalysis(request, progress, messages);

  AutoSearch search(*analysis.store, sdf.get(), o.property, messages);
  AutoSearchState state;
  // The lists need the lines one by one; printing alone takes them as text.
  const bool listsAsked = !o.list.empty() || !o.cleanedList.empty();
  std::vector<std::string> lines;
  std::vector<std::string> text;
  if (listsAsked)
    lines = search.Run(state, progress);
  else
    text = search.RunAsText(state, progress);
  analysis.FinishFiles(&progress);
  progress.Clear();
  if (!analysis.normalizationSummary.empty())
    std::fprintf(stderr, "%s\n", analysis.normalizationSummary.c_str());

  // The files first: a failure there leaves no file under its name and
  // nothing printed, so a script sees one clear outcome.
  if (!o.list.empty())
    WriteDuplicatesList(o.list, o.descriptors, lines);
  if (!o.cleanedList.empty()) {
    if (lines.empty()) {
      // As "CLEAN LIST" after a search that found nothing: no file.
      std::fprintf(stderr, "korvane-dupes find: no duplicate found, %s not written\n",
                   o.cleanedList.c_str());
    } else {
      WriteCleanedList(o.cleanedList, CleanPairLines(lines));
    }
  }
  auto print = [](std::string_view bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
      throw std::runtime_error("cannot write to standard output");
  };
  for (const std::string& block : text)
    print(block);
  // In pieces of about a megabyte: a copy of all lines at once would cost
  // as much memory again.
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += '\n';
    if (out.size() >= (1u << 20)) {
      print(out);
      out.clear();
    }
  }
  print(out);
  if (std::fflush(stdout) != 0)
    throw std::runtime_error("cannot write to standard output");
  return 0;
}

}  // namespace

int RunFind(const std::vector<std::string>& args) {
  // Outlives the analysis, whose SMF writer may still use the work folder.
  CommandFiles files;
  try {
    std::vector<std::string> rest = args;
    const bool normalize = TakeNormalizeOption(rest);
    const CliArgs a(rest, {"--descriptors", "--kind", "--threshold", "--property", "--list",
                           "--cleaned-list", "--smf", "--frags"});
    if (a.Help()) {
      std::fputs(kFindUsage, stdout);
      return 0;
    }
    FindOptions o = ParseFind(a);
    o.normalize = normalize;
    if (normalize && !o.descriptors.empty())
      throw CliUsageError("--normalize applies to generated fragments, not to --descriptors");
    return Find(o, files);
  } catch (const CliUsageError& e) {
    std::fprintf(stderr, "korvane-dupes find: %s\n%s", e.what(), kFindUsage);
    return 2;
  } catch (const EInputError& e) {
    std::fprintf(stderr, "%s\n", files.Shown(FlatText(e.Located())).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-dupes find: %s\n", files.Shown(FlatText(e.what())).c_str());
    return 1;
  }
}

}  // namespace korvane::cli
