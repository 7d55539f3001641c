/*
 * Searches an SD or SMILES input for duplicate compounds and prints the pairs, writes tables and
 * lists, or draws a review page. Both commands gather their options into one FindOptions and meet
 * in Find, which registers inputs and outputs, runs the analysis into a pair store, and derives
 * groups, optional RDKit relations and the kept compounds from it. Runs against another collection
 * branch off early to FindAgainst or ReportAgainst. The order of the writing steps matters,
 * because several outputs may share standard output.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "cli/AgainstOption.h"
#include "cli/AnalysisOptions.h"
#include "cli/Commands.h"
#include "cli/DescriptorKindOption.h"
#include "cli/GuiApplication.h"
#include "cli/LevelOption.h"
#include "cli/MeasureOption.h"
#include "cli/PagePictures.h"
#include "analysis/PairRelations.h"
#include "analysis/ReviewPage.h"
#include "cli/ShownMessageSink.h"
#include "cli/SkippedReport.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/TextFileReader.h"
#include "core/TextFileWriter.h"
#include "depiction/MolPicture.h"
#include "analysis/AutoSearch.h"
#include "analysis/AnalysisDistance.h"
#include "analysis/KeepFirst.h"
#include "analysis/KeptGroups.h"
#include "pairs/DuplicateGroups.h"
#include "analysis/PairList.h"
#include "analysis/PairTable.h"
#include "sdf/PropertyReader.h"
#include "sdf/SdfFile.h"
#include "sdf/SdfShapeScan.h"
#include "pairs/TableEuclidean.h"
#include "analysis/AnalysisRun.h"

namespace korvane::cli {

namespace {

constexpr const char* kFindUsage =
    "usage: korvane-dupes find <sdf> [--descriptors <file> --kind txt|dragon|smf]\n"
    "                          [--threshold <t> | --similarity <s>]\n"
    "                          [--property <name>]\n"
    "                          [--list <file>] [--cleaned-list <file>]\n"
    "                          [--as-written | --normalize | --parent]\n"
    "                          [--smf <file>] [--frags <file>] [--skip-bad]\n"
    "                          [--table <file>] [--groups <file>] [--quiet]\n"
    "                          [--relation | --no-relation]\n"
    "  Prints every duplicate pair as the window's automatic search logs it (each\n"
    "  pair from both sides): exact duplicates, pairs at distance <= t, or pairs\n"
    "  whose count similarity is >= s.\n"
    "  --threshold     the Euclidean distance of the fragment counts, at most t\n"
    "  --similarity    sum(min(a_i, b_i)) / sum(max(a_i, b_i)) over the counts\n"
    "                  (0 < s <= 1; 1: the exact duplicates), at least s; a\n"
    "                  compound without fragments is similar to nothing; the\n"
    "                  table gets a similarity column\n"
    "  Matching levels: how each record is read before its fragments count:\n"
    "  --normalize     the structure level (the default): atoms in a canonical\n"
    "                  order, hydrogens folded into their atoms, aromatic rings\n"
    "                  perceived, charges and isotopes from the atom block or the\n"
    "                  CHG/ISO/RAD lines, D and T as hydrogen isotopes (RDKit)\n"
    "  --parent        the structure level of each record's parent: salts and\n"
    "                  solvents set aside (all but the largest organic component),\n"
    "                  charges neutralized, the canonical tautomer (RDKit's\n"
    "                  standardizer)\n"
    "  --as-written    the fragment rules on each record exactly as written (atom\n"
    "                  order, drawn hydrogens and Kekule form count)\n"
    "                  (of a SMILES file or table: the MOL block RDKit writes of\n"
    "                  each row's SMILES)\n"
    "  <sdf> may be a SMILES file (.smi) or a table (.csv, .tsv) with a header\n"
    "  row, each row a record, its other columns its data items:\n"
    "  --smiles-column the column holding the SMILES (default: the first named\n"
    "                  smiles, canonical_smiles, ...)\n"
    "  --title-column  the column of the titles (default: the first named like\n"
    "                  an id or a name)\n"
    "  Each pair's relation is computed with RDKit from the two MOL blocks as\n"
    "  written (stereo from 3D coordinates, wedges or parities; isotopes and\n"
    "  charges kept), decided in this order: unknown (RDKit cannot read a record,\n"
    "  or it has no atoms; a warning says why), same, stereoisomers (one\n"
    "  constitution, the stereo differs), isotopologues (isotopes differ),\n"
    "  salt-forms (one parent, salts or solvents differ), charge-forms (one\n"
    "  parent, charges differ), tautomers (one canonical tautomer), other\n"
    "  (another constitution: equal counts by chance, or a near duplicate).\n"
    "  They cost an RDKit reading of every record in a pair\n"
    "  (copies that differ only in their coordinates share one; still a few\n"
    "  times the search on large sets), so only --relation makes them.\n"
    "  --relation      print instead one line per pair, each pair once:\n"
    "                  cpd1 cpd2 relation [detail], tab-separated; the detail says\n"
    "                  \"stereo undefined in <cpd>\" when that record fixes fewer\n"
    "                  stereo centres or double bonds than the other, \"isotopes\n"
    "                  differ too\" for stereoisomers with other isotopes, \"salts\n"
    "                  differ too\" or \"charges differ too\" where two differences\n"
    "                  meet (a salt form drawn ionic, a tautomer's salt); --table\n"
    "                  then has the columns relation and detail, and the summary\n"
    "                  counts the pairs by relation\n"
    "  --no-relation   no RDKit pass (the default): the summary counts what clean\n"
    "                  --keep-first --by-descriptors (with the same --threshold)\n"
    "                  would remove\n"
    "  <sdf>           the SD file; - reads standard input\n"
    "  --property      the data item shown after PROP=, from each compound's own\n"
    "                  record (199999999 where it has none; numbers in the general\n"
    "                  format, other values as written); an empty cell in tables\n"
    "  --list, --cleaned-list  the window's list files (- for standard output)\n"
    "  --table         a tab-separated table, each pair once: cpd1 cpd2 title1\n"
    "                  title2 distance [similarity] group [property1 property2]\n"
    "                  [relation detail]\n"
    "  --groups        a tab-separated table of the groups of duplicates: group cpd\n"
    "                  title kept [distance] [relation detail] (distance with\n"
    "                  --threshold); group = the compound\n"
    "                  the group is known by (its smallest; with --threshold its\n"
    "                  leader: groups are the clusters of clean --keep-first\n"
    "                  --threshold, every member within t of the leader), kept = 1\n"
    "                  for a compound clean --keep-first with the same options\n"
    "                  keeps, distance and relation to the group's compound\n"
    "                  (tables: LF line ends, nothing quoted, \\t \\n \\\\ escaped;\n"
    "                  an output given as - takes standard output from the pairs)\n"
    "  --quiet         no summary on stderr at the end\n"
    "  --smf, --frags  keep the SMF file and the fragment-list file of generated\n"
    "                  fragments here (default: working files, removed at the end)\n"
    "  --skip-bad      go on past a record that cannot be read: it is named on\n"
    "                  stderr and takes part in no pair\n"
    "Checking new records against a collection:\n"
    "  korvane-dupes find <new.sdf> --against <collection> [--against <more.sdf>]\n"
    "                     [--threshold <t> | --similarity <s>] [--relation]\n"
    "                     [--as-written | --normalize | --parent] [--skip-bad]\n"
    "                     [--table <file>] [--exit-status] [--quiet]\n"
    "  Only pairs with one record of each side, each once, one line per pair,\n"
    "  tab-separated, LF line ends, ordered by new record then collection record:\n"
    "    new:<n> collection:<m> new_title collection_title distance [similarity]\n"
    "    [relation detail]\n"
    "  n numbers the records of <new.sdf>, m those of the collection (over its SD\n"
    "  files in the order given, as in their concatenation, or as the index\n"
    "  numbers them); titles are escaped as in --table. --table writes the same\n"
    "  rows with a header line to a file instead of standard output (- for it).\n"
    "  --against      SD files (one or more), or one collection index made by\n"
    "                 korvane-dupes index (told by its content); the index must\n"
    "                 be of this version, at the level asked, and its SD files\n"
    "                 unchanged since\n"
    "  --exit-status  exit 3 when any pair is found, 0 when none (errors: 1,\n"
    "                 usage: 2)\n";

// Holds the settings of one run. FindOrReport sets the flags and the page settings, ParseFind the
// options that carry a value. An empty string means that an output or the property was not asked
// for, and "-" as an output name means standard output.
struct FindOptions {
  std::string sdf;
  AnalysisOptions analysis;
  // At most one of threshold and similarity is set, which ParseFind enforces. With neither, the
  // search is for exact duplicates.
  std::optional<double> threshold;
  std::optional<double> similarity;
  std::string property;
  std::string list;
  std::string cleanedList;
  std::string table;
  std::string groups;
  bool quiet = false;
  // `report`: the review page instead of the pair lines.
  std::string report;
  // A negative number marks that no limit was given. The option itself takes only numbers from 0,
  // so a user's value cannot be mistaken for it.
  std::int32_t maxGroups = -1;
  std::int32_t groupsPerPage = 50;
  bool layout2d = true;
  bool relation = false;
  bool noRelation = false;
};

// Takes a copy of the options in which the flags are already set, adds the valued ones and returns
// it, so the caller's flags survive the assignment. Throws CliUsageError for combinations that
// exclude each other.
FindOptions ParseFind(const CliArgs& a, FindOptions o) {
  a.ExpectPositional(1, "<sdf>");
  o.sdf = a.Positional()[0];
  o.analysis.ReadValues(a);
  o.threshold = a.DistanceValue("--threshold");
  o.similarity = ParseSimilarity(a);
  if (o.threshold && o.similarity)
    throw CliUsageError("give one of --threshold and --similarity, not both");
  // An option that was left out and one given with an empty value both end up as empty text here,
  // and the rest of the code treats both as not asked for.
  o.property = a.Value("--property").value_or("");
  o.list = a.Value("--list").value_or("");
  o.cleanedList = a.Value("--cleaned-list").value_or("");
  o.table = a.Value("--table").value_or("");
  o.groups = a.Value("--groups").value_or("");
  const AnalysisOptions& analysis = o.analysis;
  // These three options act on fragments made during the run. With a descriptor file no fragments
  // are made, so they are refused rather than silently ignored.
  if (!analysis.GeneratesFragments() &&
      (!analysis.smf.empty() || !analysis.frags.empty() || analysis.skipBad))
    throw CliUsageError(
        "--smf, --frags and --skip-bad apply to generated fragments, not to --descriptors");
  return o;
}

// The tables' view of the run: titles from the SD file, the distance the
// search used, and the property as a table cell (empty where a record has
// none; the pair lines keep their missing mark).
PairTableSource TableSource(SdfFile& sdf, const AnalysisRequest& request,
                            const AnalysisResult& analysis, const std::string& property,
                            MessageSink& messages) {
  // The title callback keeps a reference to sdf, so the file object has to outlive the returned
  // source and every copy of it.
  PairTableSource source;
  source.title = [&sdf](std::int32_t n) { return sdf.ReadTitle(n); };
  source.distance = AnalysisDistance(request, analysis);
  if (!property.empty()) {
    // Held by a shared pointer because a std::function needs a target it can copy; all copies of
    // the callback then use this one reader.
    auto reader = std::make_shared<PropertyReader>(sdf, property, messages);
    source.property = [reader](std::int32_t n) {
      const PropertyValue value = reader->Read(n);
      return value.IsMissing() ? std::string() : value.Text();
    };
  }
  return source;
}

// The pairs by relation, each pair once.
struct RelationCounts {
  // Indexed by the numeric value of RelationKind and zero at the start, so a relation that does
  // not occur simply stays at 0.
  std::int64_t pairs[kRelationKinds] = {};
};

// Goes through the compounds upwards and counts a pair only from its smaller side. Pair 2 and 5,
// listed under both compounds, is counted at n = 2 and passed over at n = 5. Relations must have
// been made from the same groups, since each counted pair is looked up there.
RelationCounts CountRelations(const PairStore& store, const DuplicateGroups& groups,
                              const PairRelations& relations) {
  RelationCounts counts;
  for (std::int32_t n = 1; n <= groups.CompoundCount(); ++n) {
    // Group 0 means that the compound belongs to no group of duplicates, so there is no list of
    // partners to walk.
    if (groups.GroupOf(n) == 0)
      continue;
    for (std::int32_t j : store.DuplicatesOf(n)) {
      if (j > n)
        ++counts.pairs[static_cast<int>(relations.Of(n, j).kind)];
    }
  }
  return counts;
}

// "(10 same, 2 stereoisomers)": the relations that occur, in a fixed order.
std::string RelationBreakdown(const RelationCounts& counts) {
  // The opening bracket comes with the first relation that occurs and the closing one only if
  // there was any. When all counts are 0 the text stays empty, and the summary does not end up
  // with a bare pair of brackets.
  std::string text;
  for (int k = 0; k < kRelationKinds; ++k) {
    if (counts.pairs[k] == 0)
      continue;
    text += (text.empty() ? " (" : ", ") + std::to_string(counts.pairs[k]) + " " +
            RelationWord(static_cast<RelationKind>(k));
  }
  return text.empty() ? text : text + ")";
}

// The options of clean --keep-first that keep what `kept` says: by the
// descriptors alone unless relations were made, with the threshold.
std::string KeepFirstOptions(bool relations, const std::optional<double>& threshold,
                             const std::optional<double>& similarity = std::nullopt) {
  // Builds the command text shown in the summary and on the review page, so it has to follow the
  // rule that Find gives to KeepFirst. Without relations and with neither measure the result is
  // "clean --keep-first --by-descriptors".
  std::string options = "clean --keep-first";
  if (!relations)
    options += " --by-descriptors";
  if (threshold)
    options += " --threshold " + FloatToStr(*threshold);
  if (similarity)
    options += " --similarity " + FloatToStr(*similarity);
  return options;
}

// "<sdf>: 47 records read, 12 pairs in 5 groups (10 same, 2 stereoisomers);
// 7 compounds that clean --keep-first would remove (0.41 s)", or "no
// duplicates among ...". The count is what clean --keep-first with the same
// options removes.
std::string FindSummary(const std::string& sdf, std::int32_t records, const DuplicateGroups& pairs,
                        const KeptGroups& groups, const std::optional<RelationCounts>& relations,
                        const std::optional<double>& threshold,
                        const std::optional<double>& similarity, const std::string& time) {
  const std::int32_t removable = groups.RemovedCount();
  // Answered first and without a group or removal count, since there is nothing that clean could
  // remove.
  if (pairs.PairCount() == 0) {
    return sdf + ": no duplicates among " + std::to_string(records) + " records (" + time + ")";
  }
  // Pairs are counted by the pair groups but groups by the kept groups. With a threshold or a
  // similarity the groups shown are leader clusters, and their number can differ from that of the
  // connected groups.
  return sdf + ": " + std::to_string(records) + " records read, " +
         std::to_string(pairs.PairCount()) + (pairs.PairCount() == 1 ? " pair" : " pairs") +
         " in " + std::to_string(groups.GroupCount()) +
         (groups.GroupCount() == 1 ? " group" : " groups") +
         (relations ? RelationBreakdown(*relations) : std::string()) + "; " +
         std::to_string(removable) + (removable == 1 ? " compound" : " compounds") + " that " +
         KeepFirstOptions(relations.has_value(), threshold, similarity) + " would remove (" + time +
         ")";
}

// One warning per record RDKit cannot read, up to a limit: a file of
// unreadable structures should not bury the results.
void WarnUnreadable(const std::string& sdf,
                    const std::vector<PairRelations::Unreadable>& unreadable) {
  // With 23 unreadable records, 20 get a line of their own and one last line counts the other 3.
  // The caller passes line numbers that are already those of the user's file.
  constexpr std::size_t kShown = 20;
  for (std::size_t i = 0; i < unreadable.size() && i < kShown; ++i) {
    const PairRelations::Unreadable& u = unreadable[i];
    std::fprintf(stderr,
                 "korvane-dupes find: warning: %s, compound %d (line %lld): RDKit cannot read the "
                 "structure (%s); its pairs are reported with relation unknown\n",
                 sdf.c_str(), u.compound, static_cast<long long>(u.line),
                 FlatText(u.problem).c_str());
  }
  if (unreadable.size() > kShown) {
    std::fprintf(stderr, "korvane-dupes find: warning: %s: %zu more records RDKit cannot read\n",
                 sdf.c_str(), unreadable.size() - kShown);
  }
}

// "cpd1<TAB>cpd2<TAB>relation[<TAB>detail]", each pair once, smaller number
// first, handed to `print` in pieces of about a megabyte.
void PrintRelationLines(const PairStore& store, const DuplicateGroups& groups,
                        const PairRelations& relations,
                        const std::function<void(std::string_view)>& print) {
  // Collects whole lines and hands them on in pieces, so memory use does not grow with the number
  // of pairs.
  std::string out;
  for (std::int32_t n = 1; n <= groups.CompoundCount(); ++n) {
    if (groups.GroupOf(n) == 0)
      continue;
    for (std::int32_t j : store.DuplicatesOf(n)) {
      if (j <= n)
        continue;
      const PairRelation relation = relations.Of(n, j);
      out += std::to_string(n) + '\t' + std::to_string(j) + '\t' + RelationWord(relation.kind);
      const std::string detail = RelationDetail(relation, n, j);
      if (!detail.empty())
        out += '\t' + detail;
      out += '\n';
      // Tested after a complete line, so a piece passes 1048576 bytes by less than one line and
      // never ends in the middle of one. The callback in Find escapes each piece by itself and
      // relies on whole lines.
      if (out.size() >= (1u << 20)) {
        print(out);
        out.clear();
      }
    }
  }
  // Hands over what is left. The text is empty when there was no pair, or when the last line had
  // just filled a piece, so the callback has to accept empty text.
  print(out);
}

// Runs one search from the parsed options to the summary line. It returns 0 whether or not
// duplicates were found; failures leave as exceptions. Later stages read what earlier ones filled
// in, so the sequence of analysis, groups, relations, kept compounds and writing cannot be
// rearranged freely.
int Find(const FindOptions& o, CommandFiles& files) {
  const auto started = std::chrono::steady_clock::now();
  CliProgress progress("find");
  // Gives the progress object a way to ask whether the pinned inputs are still unchanged. The
  // check throws when one has changed, so a call to it can end the run.
  progress.SetInputCheck([&files] { files.CheckInputs(); });
  ShownMessageSink messages(files, progress);

  // The inputs are registered before the outputs, because an output name can only be compared with
  // the inputs known so far.
  const std::string sdfPath = files.Input(o.sdf, "input.sdf");
  const std::string descriptorPath =
      o.analysis.GeneratesFragments() ? "" : files.Input(o.analysis.descriptors, "descriptors");
  // The names are checked here, ahead of the analysis, so that a clash between two files costs no
  // computing time. Names left empty pass through without effect.
  for (const std::string* out : {&o.list, &o.cleanedList, &o.table, &o.groups, &o.report})
    files.Output(*out);
  std::unique_ptr<QGuiApplication> app;
  if (!o.report.empty())
    app = EnsureGuiApplication(files);

  // With a property or a descriptor file the file is looked at before the
  // run; otherwise the fragment run checks its shape and counts its records
  // while it reads it, and the file is read once.
  const bool countWhileReading = o.property.empty() && o.analysis.GeneratesFragments();
  // Stays 0 as long as counting is left to the analysis, and is filled from its result afterwards.
  // Code between the two points must not take it for the real number of records.
  std::int32_t records = 0;
  if (countWhileReading) {
    CheckSdfContent(sdfPath);  // missing, a folder, no text: refused before the run
  } else {
    const SdfShape shape = ScanSdf(sdfPath);
    CheckSdfShape(sdfPath, shape, true, o.analysis.skipBad);
    records = shape.records;
  }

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
  try {
    request = MakeAnalysisRequest(o.analysis, sdfPath, descriptorPath, records, files, messages);
  } catch (const std::exception&) {
    // An output that would overwrite the input is refused after a damaged
    // file, as when the file is scanned first.
    if (countWhileReading)
      CheckSdfShape(sdfPath, ScanSdf(sdfPath), true, o.analysis.skipBad);
    // The shape check above throws an error of its own for a damaged file. Only when it finds
    // nothing wrong, or was not needed, does the first error go on from here.
    throw;
  }
  request.countRecordsWhileReading = countWhileReading;
  // The first field tells a given threshold of 0 from no threshold at all, since the second field
  // is 0.0 in both cases.
  request.rule = DuplicateRule{o.threshold.has_value(), o.threshold.value_or(0.0)};
  if (o.similarity) {
    // Similarity is switched on as a mode of the same rule. ParseFind has already refused a
    // threshold next to it, so the two cannot both be active.
    request.rule.similarityMode = true;
    request.rule.similarity = *o.similarity;
  }
  // A kept SMF file is written while the pair store is built; it is
  // complete (or the command fails) before anything is printed.
  request.smfFileInBackground = true;
  if (!o.analysis.GeneratesFragments()) {
    // A different count is only a warning, and the run goes on with the compounds that the
    // descriptor file describes.
    if (request.compounds != records) {
      std::fprintf(stderr,
                   "korvane-dupes find: warning: %s describes %d compounds, %s has %d records\n",
                   o.analysis.descriptors.c_str(), request.compounds, o.sdf.c_str(), records);
    }
  }
  // The phases share one scale. This one ends at 50 or 90, and the later ones in this method take
  // 90 to 92, 92 to 94, 94 to 96 and 96 to 100, so a new phase between them needs room made for
  // it.
  if (o.analysis.GeneratesFragments())
    progress.SetPhase("fragments", 0, 50);
  else
    progress.SetPhase("comparing", 0, 90);
  AnalysisResult analysis = RunAnalysis(request, progress, messages);
  // For an input that was not scanned beforehand the number of records is known only now. The
  // report of skipped records and the summary both need it.
  if (countWhileReading)
    records = analysis.compounds;
  progress.Clear();
  // Replaces line numbers of the generated SD text with those of the user's table, so it has to
  // come before the report. For an SD file it changes nothing.
  files.ExplainSkipped(sdfPath, analysis.skipped);
  ReportSkipped(files, sdfPath, analysis.skipped, records);

  // The file pointer is null when no property was asked for, because the file was not opened in
  // that case.
  AutoSearch search(*analysis.store, sdf.get(), o.property, messages);
  // Lives outside streamLines because that lambda can run twice in one command, and both runs hand
  // this same state to the search.
  AutoSearchState state;
  // The SMF file is complete (or the command fails) before anything is
  // written.
  analysis.FinishFiles(&progress);
  // Relations cost an RDKit reading of every record in a pair, several
  // times the search itself on large sets: they are made when asked for.
  const bool relationsAsked = o.relation;
  std::optional<DuplicateGroups> groups;
  progress.SetPhase("groups", 90, 92);
  // Built only when something reads the groups: the summary, a table, the review page or the
  // relations. A quiet run that just prints pairs or writes lists does without them, and kept then
  // stays empty too.
  if (!o.quiet || !o.table.empty() || !o.groups.empty() || !o.report.empty() || relationsAsked)
    groups.emplace(*analysis.store, &progress);
  std::optional<PairRelations> relations;
  std::optional<RelationCounts> relationCounts;
  if (relationsAsked) {
    progress.SetPhase("relations", 92, 94);
    relations.emplace(sdfPath, *groups, 0, &progress);
    relationCounts = CountRelations(*analysis.store, *groups, *relations);
  }
  // What clean --keep-first with the same options keeps, and the groups
  // shown: leader clusters with a threshold, so that they cannot chain.
  std::optional<KeptGroups> kept;
  // Later code uses kept without testing it. That holds because each place that does so, the
  // tables, the page and the summary, is reached only under a condition that also had the groups
  // built.
  if (groups) {
    std::function<double(std::int32_t, std::int32_t)> distance =
        AnalysisDistance(request, analysis);
    // With a similarity the nearest kept compound is the most similar one.
    if (o.similarity) {
      // A similarity of 0.75 becomes 0.25 and one of 1 becomes 0, so KeepFirst can look for the
      // smallest value with either measure. The similarity function is stored in the closure
      // itself and lives as long as it does.
      distance = [similarity = PairSimilarity(request, analysis)](std::int32_t a, std::int32_t b) {
        return 1.0 - similarity(a, b);
      };
    }
    const std::int32_t count = groups->CompoundCount();
    KeepFirstRule rule;
    // Without relations the descriptors alone decide, in step with the --by-descriptors that
    // KeepFirstOptions then adds to the printed command.
    rule.byDescriptors = !relations;
    // A similarity counts as a threshold here, since near duplicates by either measure are grouped
    // as leader clusters.
    rule.threshold = o.threshold.has_value() || o.similarity.has_value();
    KeepFirstResult outcome =
        KeepFirst(*analysis.store, count, relations ? &*relations : nullptr, rule, distance);
    // With relations two results are needed: a second pass by descriptors alone shapes the
    // clusters, while the first pass says which compounds are kept. Without relations the first
    // pass already went by descriptors, so it serves for both.
    if (rule.threshold) {
      KeepFirstResult clusters =
          relations ? KeepFirst(*analysis.store, count, nullptr,
                                KeepFirstRule{true, MergeChoice{}, true}, distance)
                    : outcome;
      // Moving outcome away is harmless even where clusters was made from it, because clusters
      // holds a copy of its own.
      kept.emplace(KeptGroups::Clusters(clusters, std::move(outcome)));
    } else {
      kept.emplace(KeptGroups::Connected(*groups, std::move(outcome)));
    }
  }
  progress.Clear();
  if (relations) {
    // Worked on as a local list, because the line numbers are changed below from those of the
    // generated SD text to those of the user's file before the warnings are printed.
    std::vector<PairRelations::Unreadable> unreadable = relations->UnreadableRecords();
    for (PairRelations::Unreadable& u : unreadable)
      u.line = files.ShownLine(sdfPath, u.line);
    WarnUnreadable(files.Shown(sdfPath), unreadable);
  }
  if (!analysis.normalizationSummary.empty() &&
      ShowsNormalization(o.analysis, analysis.keptAsWritten))
    std::fprintf(stderr, "%s\n", analysis.normalizationSummary.c_str());

  // An output written to standard output takes it from the pair lines, and
  // the review page replaces them.
  bool printLines = o.report.empty();
  // The review page is not in this list, because printLines already starts as false when a page is
  // asked for.
  for (const std::string* out : {&o.list, &o.cleanedList, &o.table, &o.groups}) {
    if (*out == "-")
      printLines = false;
  }
  // Titles and values from the file reach the terminal escaped.
  auto print = [](std::string_view text) {
    const std::string bytes = EscapedControlsInLines(text);
    // A short write is thrown as an error, so a full disk or a closed pipe does not pass for a
    // finished run. Empty text is not written at all.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
      throw std::runtime_error("cannot write to standard output");
  };

  // Writes the pair table, the group table and the review page from one shared source of titles,
  // distances and relations. It is called once per run, from one of two places below: before the
  // pair lines when those are printed, after the lists when they are not.
  auto writeTables = [&] {
    if (o.table.empty() && o.groups.empty() && o.report.empty())
      return;
    progress.SetPhase("writing", 94, 96);
    // Opened here if no property needed it earlier. Titles are read through it, and the review
    // page reads its records from it too.
    if (!sdf)
      sdf = std::make_unique<SdfFile>(sdfPath);
    PairTableSource source = TableSource(*sdf, request, analysis, o.property, messages);
    if (o.similarity)
      source.similarity = PairSimilarity(request, analysis);
    // The two callbacks read relations without testing it. This holds because it was filled above
    // exactly when this same option is set.
    if (o.relation) {
      source.relation = [&relations](std::int32_t a, std::int32_t b) {
        return std::string(RelationWord(relations->Of(a, b).kind));
      };
      source.detail = [&relations](std::int32_t a, std::int32_t b) {
        return RelationDetail(relations->Of(a, b), a, b);
      };
    }
    if (!o.table.empty())
      WritePairTable(o.table, *analysis.store, *kept, source, &progress);
    if (!o.groups.empty())
      WriteGroupTable(o.groups, *kept, source, &progress);
    if (!o.report.empty()) {
      ReviewPageOptions page;
      page.title = files.Shown(sdfPath);
      page.propertyName = o.property;
      page.rule = MeasureText(o.threshold, o.similarity);
      // An empty text means that neither measure was given, and the page then names the rule that
      // applies in that case.
      if (page.rule.empty())
        page.rule = "exact duplicates";
      page.keepFirst = KeepFirstOptions(relations.has_value(), o.threshold, o.similarity);
      page.maxGroups = o.maxGroups;
      page.groupsPerPage = o.groupsPerPage;
      progress.SetStatus("Drawing the review page ...");
      page.picture = PagePictures(o.layout2d);
      const std::string shown = files.Shown(sdfPath);
      // The callback refers to locals of this block, such as shown, so the page options must not
      // be used after the block ends.
      page.warning = [&](std::int32_t k, std::int64_t line, const std::string& problem) {
        progress.Clear();
        // The first line of a MOL block is its title. A block without lines gives an empty title,
        // which keeps front() from being called on an empty list.
        const std::vector<std::string> block = sdf->ReadMolBlock(k);
        std::fprintf(stderr,
                     "korvane-dupes report: warning: %s:%lld: compound %d (\"%s\"): cannot draw "
                     "(%s); the page shows it as \"cannot draw\"\n",
                     shown.c_str(), static_cast<long long>(line), k,
                     FlatText(block.empty() ? std::string() : block.front()).c_str(),
                     FlatText(problem).c_str());
      };
      WriteReviewPage(o.report, *sdf, *kept, source, page, &progress);
    }
    progress.Clear();
  };

  // The pair lines are made and written as the search goes, never all held
  // at once: printed, and into the two list files, each file under a
  // temporary name until it is complete. Two lists that both go to standard
  // output take one search each, so they do not interleave.
  auto streamLines = [&](bool toStdout, bool toList, bool toCleaned) {
    // With nothing wanted it returns before a search starts, so a run that writes only tables does
    // not pay for a pass over the pairs here.
    if (!toStdout && !toList && !toCleaned)
      return;
    std::optional<TextFileWriter> list;
    std::optional<TextFileWriter> cleaned;
    if (toList) {
      list.emplace(o.list);
      // Only the --list file begins with a header line; the cleaned list has none.
      list->WriteLine(DuplicatesListHeader(o.analysis.descriptors));
    }
    if (toCleaned)
      cleaned.emplace(o.cleanedList);
    PairLineTexts::Wanted wanted;
    // Each text is asked for only when something will write it. The printed lines and the lines of
    // the list file are separate texts, so printing and --list together need both.
    wanted.lines = toStdout;
    wanted.linesCrLf = toList;
    wanted.firstSides = toCleaned;
    // Hides the outer kept inside this lambda: here it is the number of first sides seen over all
    // blocks, which decides below whether the cleaned list is written at all.
    std::int64_t kept = 0;
    progress.SetPhase("pairs", 96, 100);
    search.Stream(state, progress, wanted, [&](const PairLineTexts& block) {
      if (toStdout)
        print(block.lines);
      if (list)
        list->Write(EscapedControlsInLines(block.linesCrLf));
      if (cleaned)
        cleaned->Write(EscapedControlsInLines(block.firstSides));
      kept += block.firstSideCount;
    });
    progress.Clear();
    // Committed only after the whole stream has gone through. An exception before this point
    // leaves the writer uncommitted, so no partial list appears under the requested name.
    if (list)
      list->Commit();
    if (cleaned) {
      if (kept == 0) {
        // As "CLEAN LIST" after a search that found nothing: no file.
        cleaned->Abandon();
        std::fprintf(stderr, "korvane-dupes find: no duplicate found, %s not written\n",
                     o.cleanedList.c_str());
      } else {
        cleaned->Commit();
      }
    }
  };

  // With --relation the plain pair lines are replaced by the relation lines printed further down,
  // while the list files are still written.
  const bool printPairLines = printLines && !o.relation;
  const bool listsShareStdout = o.list == "-" && o.cleanedList == "-";
  // The tables first when the lines are printed (they are then files, and a
  // failure there leaves nothing printed); after the lists otherwise, so
  // outputs that share standard output keep their order.
  if (printLines)
    writeTables();
  // When both lists go to standard output the cleaned one is held back from this pass, and the
  // next call writes it after the first list is complete.
  streamLines(printPairLines, !o.list.empty(), !o.cleanedList.empty() && !listsShareStdout);
  if (listsShareStdout)
    streamLines(false, false, true);
  if (!printLines)
    writeTables();
  if (printLines && o.relation) {
    // "cpd1<TAB>cpd2<TAB>relation[<TAB>detail]", each pair once, smaller
    // number first, printed in pieces of about a megabyte.
    PrintRelationLines(*analysis.store, *groups, *relations, print);
  }
  // Successful writes may so far have reached only the stream's buffer. Flushing here brings a
  // late write error to light before the summary reports a finished run.
  if (std::fflush(stdout) != 0)
    throw std::runtime_error("cannot write to standard output");
  if (!o.quiet) {
    // Goes to stderr, so that standard output carries results alone and can be piped on.
    std::fprintf(stderr, "%s\n",
                 FindSummary(files.Shown(sdfPath), records, *groups, *kept, relationCounts,
                             o.threshold, o.similarity,
                             LevelAndTime(o.analysis, WithMeasure(o.threshold, o.similarity,
                                                                  ElapsedText(started))))
                     .c_str());
  }
  return 0;
}

// find, or report when `page` is given: its --out, --max-groups and --layout
// are taken out of the arguments already.
int FindOrReport(const std::vector<std::string>& args, const FindOptions* page, const char* usage,
                 CommandFiles& files) {
  // A working copy, since the calls below remove the arguments they recognise and args is const.
  std::vector<std::string> rest = args;
  // The column options and the flags have to be gone before CliArgs is built, because its list
  // names only the options of find that carry a value. This call also notes --skip-bad for the
  // table conversion, so it comes before the flags are taken.
  files.TakeTableOptions(rest);
  FindOptions o;
  o.analysis.TakeFlags(rest);
  const bool quiet = TakeFlag(rest, "--quiet");
  const bool relation = TakeFlag(rest, "--relation");
  const bool noRelation = TakeFlag(rest, "--no-relation");
  const CliArgs a(rest, {"--descriptors", "--kind", "--threshold", "--similarity", "--property", "--list",
                         "--cleaned-list", "--smf", "--frags", "--table", "--groups"});
  // Answered ahead of the checks below, so help also works without an input and next to options
  // that exclude each other.
  if (a.Help()) {
    std::fputs(usage, stdout);
    return 0;
  }
  // The pointer is null for find. For report it carries only these four settings, and all other
  // fields come from the arguments parsed here.
  if (page) {
    o.report = page->report;
    o.maxGroups = page->maxGroups;
    o.groupsPerPage = page->groupsPerPage;
    o.layout2d = page->layout2d;
  }
  o.quiet = quiet;
  o.relation = relation;
  o.noRelation = noRelation;
  if (relation && noRelation)
    throw CliUsageError("--relation and --no-relation exclude each other");
  o = ParseFind(a, o);
  // Comes after ParseFind, because whether fragments are generated is known only once the value of
  // --descriptors has been read.
  if (o.analysis.levelGiven && !o.analysis.GeneratesFragments()) {
    throw CliUsageError(
        "--as-written, --normalize and --parent apply to generated fragments, not to "
        "--descriptors");
  }
  return Find(o, files);
}

constexpr const char* kReportUsage =
    "usage: korvane-dupes report <sdf> --out <html> [--max-groups <n>]\n"
    "                            [--page-size <n>] [--layout 2d|as-written]\n"
    "                            [find's options]\n"
    "  Writes self-contained HTML pages (drawings embedded as SVG, no script, no\n"
    "  network): an index of every group, then each group of duplicates as a\n"
    "  row of drawings (RDKit's): compound number, title, --property, distance\n"
    "  and, with --relation, relation to the group's first compound. The\n"
    "  compounds clean --keep-first with the same options keeps are framed.\n"
    "  With --threshold the groups are leader clusters (as clean --keep-first\n"
    "  --threshold), so every member is within the distance of the first.\n"
    "  A record that cannot be drawn is named on stderr and shown as \"cannot\n"
    "  draw\"; the rest of the page stands.\n"
    "  --out         the first page (- for standard output: one page)\n"
    "  --page-size   groups on a page (default 50); the others go to pages\n"
    "                <html>-2.html, <html>-3.html ..., linked from each page\n"
    "  --max-groups  groups drawn (default: all); the others are counted\n"
    "  --layout      2d (default): fresh 2D coordinates (not above 1000 atoms:\n"
    "                larger ones are drawn as written, and the page says so),\n"
    "                hydrogens only in the labels of heteroatoms;\n"
    "                as-written: the coordinates of the SD file\n"
    "  find's options: --threshold, --similarity, --property, --descriptors/--kind,\n"
    "  --normalize, --skip-bad, --quiet, --table, --groups (see find --help)\n"
    "Checking new records against a collection:\n"
    "  korvane-dupes report <new.sdf> --against <collection> [--against <more.sdf>]\n"
    "                       --out <html> [--max-groups <n>] [--page-size <n>]\n"
    "                       [--layout 2d|as-written] [--property <name>]\n"
    "                       [--threshold <t> | --similarity <s>]\n"
    "                       [--as-written | --normalize | --parent] [--skip-bad]\n"
    "                       [--by-descriptors] [--merge-stereo] [--merge-isotopes]\n"
    "                       [--merge-salts] [--merge-charges] [--merge-tautomers]\n"
    "                       [--exit-status] [--quiet]\n"
    "  Which new records the collection has already: the pairs of find --against\n"
    "  (the same options, the same numbers new:<n> and collection:<m>) as pages.\n"
    "  The first page holds the summary and an index of every new record that\n"
    "  matches (title, number of matches, the nearest with its distance and\n"
    "  relation, whether the collection has it, its page); then each is a row:\n"
    "  its drawing (new:<n>, title, --property) first, then every collection\n"
    "  record it matches (collection:<m>, title, its file, distance [similarity],\n"
    "  relation and detail, --property from its own record). Relations are\n"
    "  always made (--relation is implied; --no-relation is refused). The new\n"
    "  records clean --against with the same options removes are framed \"in the\n"
    "  collection\" (--by-descriptors and --merge-... choose them as for clean).\n"
    "  \"No new record matches.\" when none does. --max-groups and --page-size\n"
    "  count new records. --exit-status: 3 when any pair is found, 0 when none.\n";

}  // namespace

int RunFind(const std::vector<std::string>& args) {
  return RunReportingErrors("find", kFindUsage, [&](CommandFiles& files) {
    // Asked before any parsing, since a comparison against a collection has options of its own.
    // FindAgainst gets the arguments untouched.
    if (AgainstGiven(args))
      return FindAgainst(args, files);
    return FindOrReport(args, nullptr, kFindUsage, files);
  });
}

int RunReport(const std::vector<std::string>& args) {
  return RunReportingErrors("report", kReportUsage, [&](CommandFiles& files) {
    FindOptions page;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--") {
        // The "--" is copied along with everything behind it, so the next parser still sees where
        // the options end.
        rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
        break;
      }
      if (a == "--out" || a == "--max-groups" || a == "--layout" || a == "--page-size") {
        if (i + 1 >= args.size())
          throw CliUsageError(a + " needs a value");
        // Stepping the index here keeps the value from being looked at as an option, so "--out -"
        // is accepted.
        const std::string& value = args[++i];
        if (a == "--out") {
          page.report = value;
        } else if (a == "--max-groups") {
          const std::optional<std::int32_t> n = TryStrToInt(value);
          if (!n || *n < 0)
            throw CliUsageError("--max-groups takes a whole number from 0, not '" + value + "'");
          page.maxGroups = *n;
        } else if (a == "--page-size") {
          const std::optional<std::int32_t> n = TryStrToInt(value);
          // A page has to hold at least one group, so 0 is refused here although --max-groups
          // accepts it.
          if (!n || *n < 1)
            throw CliUsageError("--page-size takes a whole number from 1, not '" + value + "'");
          page.groupsPerPage = *n;
        } else {
          if (value != "2d" && value != "as-written")
            throw CliUsageError("--layout takes 2d or as-written, not '" + value + "'");
          page.layout2d = value == "2d";
        }
        continue;
      }
      // Arguments are read from left to right, so help wins over a missing --out, but not over a
      // bad value that stands before it.
      if (a == "--help" || a == "-h") {
        std::fputs(kReportUsage, stdout);
        return 0;
      }
      rest.push_back(a);
    }
    // An empty name is refused like a missing one, because Find takes an empty report name to mean
    // a plain search and would print pair lines instead.
    if (page.report.empty())
      throw CliUsageError("--out <html> is needed");
    // Looked for in the remaining arguments, so a value that belongs to --out or another option of
    // the page cannot be taken for it.
    if (AgainstGiven(rest)) {
      ReportPages pages;
      pages.out = page.report;
      pages.maxGroups = page.maxGroups;
      pages.groupsPerPage = page.groupsPerPage;
      pages.layout2d = page.layout2d;
      return ReportAgainst(rest, pages, files);
    }
    return FindOrReport(rest, &page, kReportUsage, files);
  });
}

}  // namespace korvane::cli
