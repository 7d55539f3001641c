/*
 * Removes records from an SD file, SMILES file or table and writes out the rest, choosing them by
 * listed numbers or by finding compounds that repeat an earlier one. RunClean hands --against runs
 * to CleanAgainst; otherwise ParseClean checks the options and Clean does the work. Both ways of
 * choosing meet in one vector, `present`, indexed by compound number from 1: MarkListed or the
 * KeepFirst pass clears entries, and the writer, the deleted list and the summary then read it.
 * Choosing ends before either writer is called, so a bad number or a count mismatch stops the run
 * first.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/AgainstOption.h"
#include "cli/AnalysisOptions.h"
#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "cli/LevelOption.h"
#include "cli/MeasureOption.h"
#include "cli/Commands.h"
#include "analysis/PairRelations.h"
#include "cli/ShownMessageSink.h"
#include "cli/SkippedReport.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "sdf/CleanedSdf.h"
#include "sdf/CleanedTable.h"
#include "sdf/InputFormat.h"
#include "analysis/DeletedList.h"
#include "analysis/AnalysisDistance.h"
#include "analysis/KeepFirst.h"
#include "analysis/KeptGroups.h"
#include "pairs/DuplicateGroups.h"
#include "analysis/AnalysisRun.h"

namespace korvane::cli {

namespace {

// Nothing ties this text to ParseClean: an option, its default or a forbidden combination changed
// there has to be changed here by hand.
constexpr const char* kCleanUsage =
    "usage: korvane-dupes clean <sdf> (--delete <n,m,...> | --keep-first) [--out <file>]\n"
    "                           [--descriptors <file> --kind txt|dragon|smf]\n"
    "                           [--as-written | --normalize | --parent]\n"
    "                           [--smf <file>] [--frags <file>] [--skip-bad] [--quiet]\n"
    "                           [--merge-stereo] [--merge-isotopes] [--merge-salts]\n"
    "                           [--merge-charges] [--merge-tautomers] [--by-descriptors]\n"
    "                           [--threshold <t> | --similarity <s>]\n"
    "  Writes the SD file without the given compounds and prints the list of\n"
    "  deleted compounds. --keep-first removes a compound that duplicates one with\n"
    "  a smaller number and is the same structure as that one (stereo and\n"
    "  isotopes included, compared with RDKit from the MOL blocks as written), so\n"
    "  of each structure the first stays; stereoisomers, isotopologues, other\n"
    "  structures with equal descriptors and records RDKit cannot read (or\n"
    "  without atoms) all stay, at every matching level.\n"
    "  A SMILES file or table (see find --help: --smiles-column, --title-column)\n"
    "  is written back in its own format (<name>_cleaned.csv ...), the removed\n"
    "  rows left out and every other byte as it was; --out x.sdf writes SD.\n"
    "  --as-written, --normalize (the default), --parent  the matching level of\n"
    "                    the fragments, as find's (see find --help)\n"
    "  --merge-stereo    also remove stereoisomers of a smaller duplicate\n"
    "                    (enantiomers, diastereomers, E/Z, stereo undefined)\n"
    "  --merge-isotopes  also remove isotopologues of a smaller duplicate\n"
    "  --merge-salts     also remove salt forms (the same parent with other salts\n"
    "                    or solvents: an HCl salt, a hydrate, a sodium salt)\n"
    "  --merge-charges   also remove charge forms (the same parent, charged\n"
    "                    otherwise: a carboxylate, a zwitterion)\n"
    "  --merge-tautomers also remove tautomers (one canonical tautomer; with\n"
    "                    --merge-salts or --merge-charges when those differ too)\n"
    "  --by-descriptors  remove every compound that duplicates one with a smaller\n"
    "                    number, whatever its structure (the descriptors alone,\n"
    "                    as the window's duplicate list; no RDKit pass)\n"
    "  --threshold <t>   near duplicates too: the compounds are walked in order,\n"
    "                    and one within distance t of a compound already kept\n"
    "                    (and, without --by-descriptors, the same structure) is\n"
    "                    removed for the nearest of those; a removed compound\n"
    "                    never keeps another out, so none is further than t from\n"
    "                    the compound that stands for it (leader clustering, as\n"
    "                    find --threshold t --groups shows)\n"
    "  --similarity <s>  the same with the count similarity (0 < s <= 1, see\n"
    "                    find --help): a compound at least s similar to a\n"
    "                    compound already kept is removed for the most similar\n"
    "                    of those\n"
    "  <sdf>           the SD file; - reads standard input (then --out is needed)\n"
    "  --out           the cleaned SD file (default: <sdf>_cleaned.SDF beside it;\n"
    "                  - writes it to standard output, the deleted list to stderr)\n"
    "  --smf, --frags  keep the SMF file and the fragment-list file of generated\n"
    "                  fragments here (default: working files, removed at the end)\n"
    "  --quiet         no summary on stderr at the end\n"
    "  --skip-bad      with --keep-first: go on past a record that cannot be read;\n"
    "                  it is named on stderr and kept (it takes part in no pair)\n"
    "Removing what a collection already has:\n"
    "  korvane-dupes clean <new.sdf> --against <collection> [--out <file>]\n"
    "                      [--threshold <t> | --similarity <s>] [--by-descriptors]\n"
    "                      [--merge-...] [level] [--skip-bad] [--exit-status]\n"
    "  Writes <new.sdf> without each record that find --against pairs with a\n"
    "  record of the collection and that is the same structure as it (once the\n"
    "  differences --merge-... names are set aside; any such record with\n"
    "  --by-descriptors), and prints one line per removed record:\n"
    "    new:<n> collection:<m> new_title collection_title\n"
    "  (m: the first such collection record). --against and --exit-status (3\n"
    "  when a record was removed) as in find --help.\n";

// The options of a run without --against. Once ParseClean returns without help, exactly one of
// deleteGiven and keepFirst is set, at most one of threshold and similarity has a value, and
// byDescriptors excludes every merge choice; Clean relies on this and does not check again.
struct CleanOptions {
  std::string sdf;
  std::string deleteList;
  // Kept apart from deleteList so that --delete with an empty value still counts as given.
  bool deleteGiven = false;
  bool keepFirst = false;
  // Empty means the default name beside the input, which Clean works out once it knows the input's
  // format; "-" means standard output.
  std::string out;
  AnalysisOptions analysis;
  bool quiet = false;
  MergeChoice merge;
  bool byDescriptors = false;
  // No value means plain duplicates. That differs from a threshold of 0, which still asks for
  // leader clusters.
  std::optional<double> threshold;
  std::optional<double> similarity;
};

// Works in three steps: the flags are taken out of a copy of the arguments, CliArgs reads the
// options that carry values, and then the combinations are checked. When `help` comes back true
// the result is only partly filled and unchecked, so the caller must not run with it.
CleanOptions ParseClean(const std::vector<std::string>& args, bool& help) {
  // --keep-first is the one option without a value.
  std::vector<std::string> rest;
  CleanOptions o;
  std::vector<std::string> unparsed = args;
  // The flags have to go before CliArgs is built: its list below names only options with a value,
  // and none of these is in it.
  o.analysis.TakeFlags(unparsed);
  o.quiet = TakeFlag(unparsed, "--quiet");
  o.merge = TakeMergeChoice(unparsed);
  o.byDescriptors = TakeFlag(unparsed, "--by-descriptors");
  for (const std::string& arg : unparsed) {
    if (arg == "--keep-first") {
      if (o.keepFirst)
        throw CliUsageError("--keep-first is given twice");
      o.keepFirst = true;
    } else {
      rest.push_back(arg);
    }
  }
  const CliArgs a(rest,
                  {"--delete", "--out", "--descriptors", "--kind", "--smf", "--frags", "--threshold",
                   "--similarity"});
  // Help returns ahead of the checks, so that "clean --help" works without an <sdf> or a choice of
  // what to remove.
  help = a.Help();
  if (help)
    return o;
  a.ExpectPositional(1, "<sdf>");
  o.sdf = a.Positional()[0];
  if (std::optional<std::string> list = a.Value("--delete")) {
    o.deleteList = *list;
    o.deleteGiven = true;
  }
  o.out = a.Value("--out").value_or("");
  if (std::optional<std::string> t = a.Value("--threshold")) {
    const std::optional<double> value = TryStrToFloat(*t);
    // Written as a negated >= because every comparison with NaN is false: a NaN is refused here,
    // while a test for < 0.0 would let it through.
    if (!value || !(*value >= 0.0))
      throw CliUsageError("--threshold takes a distance from 0, not '" + *t + "'");
    o.threshold = value;
  }
  o.similarity = ParseSimilarity(a);
  if (o.threshold && o.similarity)
    throw CliUsageError("give one of --threshold and --similarity, not both");
  o.analysis.ReadValues(a);
  const AnalysisOptions& analysis = o.analysis;
  // Equal flags cover both mistakes at once: both true is two ways of choosing, both false is
  // none. After this line, !keepFirst means --delete.
  if (o.deleteGiven == o.keepFirst)
    throw CliUsageError("give either --delete or --keep-first");
  if (!analysis.GeneratesFragments() && !o.keepFirst) {
    throw CliUsageError("--descriptors goes with --keep-first only");
  }
  // These options act on the fragment generation, which runs neither for --delete nor when
  // --descriptors supplies a finished file.
  if ((!analysis.smf.empty() || !analysis.frags.empty() || analysis.skipBad) &&
      (!o.keepFirst || !analysis.GeneratesFragments()))
    throw CliUsageError(
        "--smf, --frags and --skip-bad go with --keep-first on generated fragments only");
  const bool anyMerge = o.merge.stereo || o.merge.isotopes || o.merge.salts || o.merge.charges ||
                        o.merge.tautomers;
  if ((o.threshold || o.similarity) && !o.keepFirst)
    throw CliUsageError("--threshold and --similarity go with --keep-first");
  if ((anyMerge || o.byDescriptors) && !o.keepFirst)
    throw CliUsageError(
        "--merge-stereo, --merge-isotopes, --merge-salts, --merge-charges, --merge-tautomers "
        "and --by-descriptors go with --keep-first");
  if (o.byDescriptors && anyMerge)
    throw CliUsageError(
        "--by-descriptors removes every later duplicate; it takes no --merge option");
  // Tests levelGiven and not the level itself, since --normalize written out names the same level
  // as the default and could not be told from no option at all.
  if (analysis.levelGiven && (!o.keepFirst || !analysis.GeneratesFragments())) {
    throw CliUsageError(
        "--as-written, --normalize and --parent go with --keep-first on generated fragments "
        "only");
  }
  return o;
}

// "2,5,9" -> compounds 2, 5 and 9 marked deleted.
void MarkListed(const std::string& list, std::int32_t count, std::vector<bool>& present) {
  // For "2,5,9" the commas are found at 1 and 3: the items are "2", "5" and, with no comma left,
  // "9", which ends the loop. A number listed twice only clears its entry twice.
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string item =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::optional<std::int32_t> n = TryStrToInt(item);
    if (!n)
      throw CliUsageError("--delete: '" + item + "' is not a compound number");
    // Must come before the write below: `present` has count + 1 entries, so a number outside
    // 1..count would hit the unused entry 0 or run past the end.
    if (*n < 1 || *n > count) {
      throw CliUsageError("--delete: compound " + std::to_string(*n) + " is not in 1.." +
                          std::to_string(count));
    }
    present[*n] = false;
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
}

// Runs the whole command: resolve the paths, scan the input, clear the entries of `present` to be
// removed, write the rest, then report. Trouble on the way leaves as an exception; a normal end
// returns 0, whether or not something was removed.
int Clean(const CleanOptions& o, CommandFiles& files) {
  const auto started = std::chrono::steady_clock::now();
  CliProgress progress("clean");
  // CliProgress calls this at steps and phases, so a throw from CheckInputs can come out of any
  // call below that is given `progress`.
  progress.SetInputCheck([&files] { files.CheckInputs(); });
  ShownMessageSink messages(files, progress);

  // Asked before the input is opened, because the default output name is built from the input's
  // path and a stream has none to build on.
  if (o.out.empty() && IsOneTimeStream(o.sdf))
    throw CliUsageError("an SD file read from a stream needs --out for the cleaned file");
  // The work below reads sdfPath; o.sdf, the name as the user gave it, serves for the default
  // output name and the count error.
  const std::string sdfPath = files.Input(o.sdf, "input.sdf");
  const std::string descriptorPath =
      o.analysis.GeneratesFragments() ? "" : files.Input(o.analysis.descriptors, "descriptors");
  // A SMILES file or table is cleaned into its own format, unless --out
  // names an SD file.
  const TableRows* rows = files.Rows(sdfPath);
  // From here `rows` decides both the default name and the writer: null means SD output, even when
  // the input was a table.
  if (rows && InputFormat::NamesSdFile(o.out))
    rows = nullptr;
  const std::string out = !o.out.empty() ? o.out
                          : rows         ? CleanedTablePath(o.sdf, rows->Format)
                                         : CleanedSdfPath(WithoutGzipExt(o.sdf));
  files.Output(out);

  const SdfShape shape = ScanSdf(sdfPath);
  CheckSdfShape(sdfPath, shape, true, o.analysis.skipBad);
  const std::int32_t records = shape.records;
  std::int32_t count = records;
  // One entry more than there are records, so that compound n is present[n]. Entry 0 belongs to no
  // compound and stays true.
  std::vector<bool> present(static_cast<std::size_t>(count) + 1, true);
  std::optional<DuplicateGroups> groups;
  std::optional<std::int32_t> clusterCount;
  if (o.deleteGiven) {
    MarkListed(o.deleteList, count, present);
  } else {
    // Every compound that duplicates one with a smaller number goes, so of
    // each set of duplicates the first stays.
    AnalysisRequest request =
        MakeAnalysisRequest(o.analysis, sdfPath, descriptorPath, records, files, messages);
    // The first field says whether a threshold was given at all: --threshold 0 gives {true, 0.0},
    // no threshold gives {false, 0.0}.
    request.rule = DuplicateRule{o.threshold.has_value(), o.threshold.value_or(0.0)};
    if (o.similarity) {
      request.rule.similarityMode = true;
      request.rule.similarity = *o.similarity;
    }
    if (o.analysis.GeneratesFragments())
      progress.SetPhase("fragments", 0, 50);
    else
      progress.SetPhase("comparing", 0, 90);
    AnalysisResult analysis = RunAnalysis(request, progress, messages);
    // The reports that follow go to stderr, where the bar is drawn, so the line has to be gone
    // first.
    progress.Clear();
    files.ExplainSkipped(sdfPath, analysis.skipped);
    ReportSkipped(files, sdfPath, analysis.skipped, records);
    if (!analysis.normalizationSummary.empty() &&
        ShowsNormalization(o.analysis, analysis.keptAsWritten)) {
      progress.Clear();
      std::fprintf(stderr, "%s\n", analysis.normalizationSummary.c_str());
    }
    // Past this check compound n of the analysis is taken as record n of the input; the flags from
    // KeepFirst are copied into `present` by number alone.
    if (analysis.compounds != records) {
      // Cleaning by numbers that do not match the records would remove the
      // wrong ones.
      throw EInputError(o.analysis.GeneratesFragments() ? o.sdf : o.analysis.descriptors, 0,
                        "the descriptors describe " + std::to_string(analysis.compounds) +
                            " compounds, but the SD file has " + std::to_string(records) +
                            " records; nothing was written");
    }
    // Needed by the summary and by the structure comparison, so it is left out only for --quiet
    // with --by-descriptors. The condition guarantees that *groups below is filled whenever
    // relations are built.
    if (!o.quiet || !o.byDescriptors)
      groups.emplace(*analysis.store, &progress);
    std::optional<PairRelations> relations;
    // Without --by-descriptors a shared descriptor set is not enough to remove a compound; the
    // relations tell KeepFirst how the two structures differ. Otherwise it gets a null pointer,
    // together with a rule whose first field is true.
    if (!o.byDescriptors)
      relations.emplace(sdfPath, *groups, 0, &progress);
    const bool clusters = o.threshold.has_value() || o.similarity.has_value();
    KeepFirstRule rule{o.byDescriptors, o.merge, clusters};
    std::function<double(std::int32_t, std::int32_t)> distance =
        AnalysisDistance(request, analysis);
    // With a similarity the nearest kept compound is the most similar one.
    if (o.similarity) {
      // KeepFirst looks for the smallest distance, so the similarity is turned round: 0.9 becomes
      // 0.1 and 0.7 becomes 0.3, and the compound with 0.9 wins. The lambda holds its own
      // similarity function.
      distance = [similarity = PairSimilarity(request, analysis)](std::int32_t a, std::int32_t b) {
        return 1.0 - similarity(a, b);
      };
    }
    const std::vector<bool> removed =
        KeepFirst(*analysis.store, count, relations ? &*relations : nullptr, rule, distance,
                  &progress)
            .RemovedFlags();
    // A second pass for the count only, on descriptors alone and without relations or merges, so
    // structures that differ do not change the number of groups. It leaves `removed` as it is. The
    // inner `clusters` hides the flag of the same name.
    if (clusters && groups) {
      // The groups the summary counts are find's: leader clusters, which
      // do not chain.
      KeepFirstResult clusters = KeepFirst(*analysis.store, count, nullptr,
                                           KeepFirstRule{true, MergeChoice{}, true}, distance);
      clusterCount = KeptGroups::Clusters(clusters, clusters).GroupCount();
    }
    for (std::int32_t n = 1; n <= count; ++n) {
      if (removed[static_cast<std::size_t>(n)])
        present[static_cast<std::size_t>(n)] = false;
    }
    // Names the records that RDKit could not read, since they stay in the output even if their
    // descriptors match an earlier compound. FlatText keeps each warning on one line.
    if (relations) {
      progress.Clear();
      for (const PairRelations::Unreadable& u : relations->UnreadableRecords()) {
        std::fprintf(stderr,
                     "korvane-dupes clean: warning: %s, compound %d (line %lld): RDKit cannot "
                     "read the structure (%s); it is kept\n",
                     files.Shown(sdfPath).c_str(), u.compound,
                     static_cast<long long>(files.ShownLine(sdfPath, u.line)),
                     FlatText(u.problem).c_str());
      }
    }
  }
  // With --keep-first the analysis has used the bar up to 90; with --delete writing is the only
  // phase and gets all of it.
  progress.SetPhase("writing the cleaned file", o.keepFirst ? 90 : 0, 100);
  if (rows) {
    WriteCleanedTable(*rows, out, present, progress, [&files] { files.CheckInputs(); });
  } else {
    WriteCleanedSdf(sdfPath, out, present, count, progress, o.analysis.skipBad,
                    [&files] { files.CheckInputs(); });
  }
  progress.Clear();
  // The cleaned file may be standard output itself.
  std::FILE* report = out == "-" ? stderr : stdout;
  // Printed only after the writer has returned, so a run that fails while writing lists no
  // compound as deleted.
  for (const std::string& line : DeletedListLines(present, count)) {
    std::fprintf(report, "%s\n", line.c_str());
  }
  // The fprintf results are not looked at; the flush is where a full disk or a closed pipe shows
  // up as an error.
  if (std::fflush(report) != 0)
    throw std::runtime_error("cannot write to standard output");
  if (!o.quiet) {
    // Starts at entry 1 to pass over the unused one. With 10 records and 3 entries cleared the
    // summary says 3 removed and 7 written.
    const std::int32_t removed =
        static_cast<std::int32_t>(std::count(present.begin() + 1, present.end(), false));
    // The matching level and the measure are named only for --keep-first, as --delete compares
    // nothing.
    const std::string time =
        o.keepFirst ? LevelAndTime(o.analysis, WithMeasure(o.threshold, o.similarity, ElapsedText(started))) : ElapsedText(started);
    std::string summary = files.Shown(sdfPath) + ": " + std::to_string(records) + " records read, ";
    // Empty for --delete, whose summary then has no pairs part. With a threshold or similarity the
    // group count is that of the leader clusters, while the pair count still comes from `groups`.
    if (groups) {
      const std::int32_t groupCount = clusterCount.value_or(groups->GroupCount());
      summary += std::to_string(groups->PairCount()) +
                 (groups->PairCount() == 1 ? " pair in " : " pairs in ") +
                 std::to_string(groupCount) + (groupCount == 1 ? " group; " : " groups; ");
    }
    summary += std::to_string(removed) + (removed == 1 ? " compound" : " compounds") +
               " removed, " + std::to_string(records - removed) + " written to " + out + " (" +
               time + ")";
    std::fprintf(stderr, "%s\n", summary.c_str());
  }
  return 0;
}

}  // namespace

int RunClean(const std::vector<std::string>& args) {
  return RunReportingErrors("clean", kCleanUsage, [&](CommandFiles& files) {
    // Looked for in the raw arguments, ahead of ParseClean, because an --against run has its own
    // options and needs neither --delete nor --keep-first.
    if (AgainstGiven(args))
      return CleanAgainst(args, files);
    bool help = false;
    std::vector<std::string> rest = args;
    // Takes the table options out of `rest` first; ParseClean does not list them among the options
    // it knows.
    files.TakeTableOptions(rest);
    const CleanOptions o = ParseClean(rest, help);
    if (help) {
      std::fputs(kCleanUsage, stdout);
      return 0;
    }
    return Clean(o, files);
  });
}

}  // namespace korvane::cli
