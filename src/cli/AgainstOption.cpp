// --against: new records checked against a collection, for find, clean and
// report.
#include "cli/AgainstOption.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/AgainstPage.h"
#include "analysis/AgainstRelations.h"
#include "analysis/AgainstSearch.h"
#include "analysis/CollectionIndex.h"
#include "analysis/CollectionRows.h"
#include "analysis/PairTable.h"
#include "cli/AnalysisOptions.h"
#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "cli/GuiApplication.h"
#include "cli/LevelOption.h"
#include "cli/MeasureOption.h"
#include "cli/PagePictures.h"
#include "cli/ShownMessageSink.h"
#include "cli/SkippedReport.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/SameFile.h"
#include "core/TextFileWriter.h"
#include "core/ThreadCount.h"
#include "rdkit/RdkitVersion.h"
#include "sdf/CleanedSdf.h"
#include "sdf/SdfFile.h"
#include "sdf/SdfRecordReader.h"
#include "sdf/TableRows.h"

namespace korvane::cli {

namespace {

// One set of options for find, clean and report: each command fills what it accepts and the rest
// keep their defaults, so the shared code can test any field.
struct AgainstOptions {
  std::string fresh;  // the new SD file
  std::vector<std::string> against;
  AnalysisOptions analysis;
  // With neither a threshold nor a similarity the check looks for exact duplicates; ReadShared
  // refuses both together.
  std::optional<double> threshold;
  std::optional<double> similarity;
  bool relation = false;
  bool quiet = false;
  bool exitStatus = false;
  // Empty when no table was asked for; find then prints its lines to standard output.
  std::string table;
  // Every file the check writes, refused where it names a file it reads.
  std::vector<std::string> outputs;
  std::string property;
  // clean, and the marks of report
  std::string out;
  bool byDescriptors = false;
  MergeChoice merge;
};

// The options find --against and clean --against share, taken out of `rest`.
void TakeShared(std::vector<std::string>& rest, AgainstOptions& o, CommandFiles& files) {
  files.TakeTableOptions(rest);
  o.against = TakeValues(rest, "--against");
  o.analysis.TakeFlags(rest);
  o.quiet = TakeFlag(rest, "--quiet");
  o.exitStatus = TakeFlag(rest, "--exit-status");
}

// What decides whether clean --against removes a new record (report marks
// what it removes), taken out of `rest`.
void TakeCleanChoice(std::vector<std::string>& rest, AgainstOptions& o) {
  o.byDescriptors = TakeFlag(rest, "--by-descriptors");
  o.merge = TakeMergeChoice(rest);
}

// An output of the check, refused before anything is read when it names
// the new file or a collection file: the run would write over what it reads.
void DeclareOutput(CommandFiles& files, AgainstOptions& o, const std::string& out) {
  // Needs o.against and o.fresh filled in, so the commands call this after TakeShared and
  // ReadShared.
  std::vector<std::string> inputs = o.against;
  inputs.push_back(o.fresh);
  RefuseOverwritingInput(out, inputs);
  files.Output(out);
  // Kept for RunCheck, which repeats the test against the files a collection index names; those
  // are known only once the index is open.
  o.outputs.push_back(out);
}

// Reads what CliArgs parsed after the flags were taken out of the arguments: the one positional
// file and the measure.
void ReadShared(const CliArgs& a, AgainstOptions& o) {
  a.ExpectPositional(1, "<new.sdf>");
  o.fresh = a.Positional()[0];
  o.threshold = a.DistanceValue("--threshold");
  o.similarity = ParseSimilarity(a);
  if (o.threshold && o.similarity)
    throw CliUsageError("give one of --threshold and --similarity, not both");
}

// The two sides of a check, read, and the pairs between them.
struct Check {
  // Both sides are built at the same matching level, as their rows are compared with each other.
  explicit Check(MatchingLevel level) : collection(level), fresh(level) {}
  // Set only when --against names a collection index. Whether it is null also tells if sourcePaths
  // holds names from the index or paths already resolved by CommandFiles.
  std::unique_ptr<CollectionIndex> index;
  // Every record, or (an index, exact duplicates) only the vocabulary.
  CollectionRows collection;
  // False in one case, an index checked for exact duplicates: titles, offsets and the record count
  // then come from the index, not from the rows.
  bool collectionLoaded = false;
  // Where each source of the collection is read.
  std::vector<std::string> sourcePaths;
  // For messages only: three files starting with a.sdf are shown as "a.sdf and 2 more".
  std::string shownCollection;
  CollectionRows fresh;
  // The path that is actually read, as CommandFiles returned it; messages use the name in
  // AgainstOptions instead.
  std::string freshPath;
  // Record numbers in here count from 1, so vectors of records are indexed with the number less
  // one. The pairs of one new record must stand together, as MatchCounts counts the changes of
  // number.
  std::vector<AgainstSearch::Match> matches;
};

// One flag for each record, in record order. Skipped records stay in the vectors so that the
// numbering holds, and are only marked as not to be compared.
std::vector<bool> UsableRows(const CollectionRows& rows) {
  std::vector<bool> usable(rows.records.size(), true);
  for (std::size_t i = 0; i < rows.records.size(); ++i)
    usable[i] = !rows.records[i].skipped;
  return usable;
}

// Fills the whole Check in a fixed order: resolve the inputs, read the collection, read the new
// records into the collection's columns, then compare. The commands use no member of the Check but
// its level before this returns.
void RunCheck(const AgainstOptions& o, CommandFiles& files, CliProgress& progress, Check& c) {
  progress.SetInputCheck([&files] { files.CheckInputs(); });
  ShownMessageSink messages(files, progress);
  if (o.against.empty())
    throw CliUsageError("--against <collection> is needed");
  c.freshPath = files.Input(o.fresh, "new.sdf");
  std::vector<std::string> paths;
  bool anyIndex = false;
  for (std::size_t i = 0; i < o.against.size(); ++i) {
    paths.push_back(files.Input(o.against[i], "collection-" + std::to_string(i + 1) + ".sdf"));
    // All paths are looked at before the count is judged, so an index is refused beside other
    // files wherever it stands in the list.
    anyIndex = anyIndex || CollectionIndex::LooksLikeIndex(paths.back());
  }
  if (anyIndex && paths.size() > 1)
    throw CliUsageError("--against takes one collection index, or one or more SD files");
  c.shownCollection = o.against.front();
  if (o.against.size() > 1)
    c.shownCollection += " and " + std::to_string(o.against.size() - 1) + " more";
  const MatchingLevel level = o.analysis.Level();
  // No measure given. With an index this saves loading the rows; with SD files the rows are read
  // and compared all the same.
  const bool exact = !o.threshold && !o.similarity;

  if (anyIndex) {
    c.index = std::make_unique<CollectionIndex>(paths.front());
    // The index is checked against this program's version text and the asked level, and its
    // sources are checked, before its header or rows are taken.
    c.index->CheckFits(IndexProgram(), level);
    c.index->CheckSources();
    if (exact) {
      // Exact duplicates are found by their keys: the rows are not read.
      c.collection = c.index->Header();
    } else {
      progress.SetPhase("collection", 0, 50);
      progress.SetStatus("Reading the collection index ...");
      c.collection = c.index->Load(progress);
      c.collectionLoaded = true;
    }
    // Kept in the order of collection.sources, because a record's source number is used as the
    // position in both.
    for (const CollectionRows::Source& s : c.collection.sources)
      c.sourcePaths.push_back(s.path);
    // An index's own files are read again for relations and drawings.
    for (const std::string& out : o.outputs)
      RefuseOverwritingInput(out, c.sourcePaths);
  } else {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      // The files share the first 60 percent evenly: three of them get 0 to 20, 20 to 40 and 40 to
      // 60.
      progress.SetPhase("collection", static_cast<int>(60 * i / paths.size()),
                        static_cast<int>(60 * (i + 1) / paths.size()));
      // Count() runs on over all the files, so the difference is what this one added: 100 before
      // and 140 after means 40 records.
      const std::int32_t before = c.collection.Count();
      auto skipped =
          c.collection.AddSdf(paths[i], o.against[i], o.analysis.skipBad, 0, progress, messages);
      progress.Clear();
      files.ExplainSkipped(paths[i], skipped);
      ReportSkipped(files, paths[i], skipped, c.collection.Count() - before);
    }
    // One path for each file in the order read, which is what a record's source number points
    // into.
    c.sourcePaths = paths;
    c.collectionLoaded = true;
  }

  // The new records in the collection's columns; fragments it never had
  // take new ones, and only add distance.
  c.fresh.columns = c.collection.columns;
  progress.SetPhase("new records", 60, 75);
  auto skipped = c.fresh.AddSdf(c.freshPath, o.fresh, o.analysis.skipBad, 0, progress, messages);
  progress.Clear();
  files.ExplainSkipped(c.freshPath, skipped);
  ReportSkipped(files, c.freshPath, skipped, c.fresh.Count());

  progress.SetPhase("comparing", 75, 95);
  if (c.collectionLoaded) {
    // Without a threshold the flag is false and 0.0 is only a filler; a similarity, if given, is
    // set on top of it below.
    DuplicateRule rule{o.threshold.has_value(), o.threshold.value_or(0.0)};
    if (o.similarity) {
      rule.similarityMode = true;
      rule.similarity = *o.similarity;
    }
    c.matches = AgainstSearch::Find(c.fresh.rows, UsableRows(c.fresh), c.collection.rows,
                                    UsableRows(c.collection), rule, ThreadCount(0), progress);
  } else {
    // Taken after the new file is read, since its records may have added columns, and once for all
    // the keys built in the loop.
    const std::vector<std::int32_t> order = c.fresh.columns.ByteOrder();
    for (std::int32_t n = 1; n <= c.fresh.Count(); ++n) {
      // A skipped record gets no key looked up and so can have no match. The number n counts from
      // 1, the rows from 0.
      if (c.fresh.records[static_cast<std::size_t>(n - 1)].skipped)
        continue;
      const std::string key = c.fresh.columns.KeyOf(c.fresh.rows.Row(n - 1), order);
      // Equal keys mean equal rows, so the distance is entered as 0 and the similarity as 1
      // without computing either. One new record may give several pairs.
      for (const std::int32_t m : c.index->RecordsWithKey(key))
        c.matches.push_back({n, m, 0.0, 1.0});
      // Progress is reported once in 256 records. The product is taken in 64 bits, as 30,000,000
      // records times 100 would not fit in 32.
      if ((n & 0xFF) == 0)
        progress.Step(static_cast<int>(std::int64_t{n} * 100 / c.fresh.Count()));
    }
  }
  progress.Clear();
  files.CheckInputs();
}

// Takes the title from the rows when they were read, else asks the index for that one record. The
// number m counts from 1.
std::string CollectionTitle(const Check& c, std::int32_t m) {
  if (c.collectionLoaded)
    return c.collection.records[static_cast<std::size_t>(m - 1)].title;
  return c.index->RecordAt(m).title;
}

// A MOL block by its offset, each file read by one reader. An index names
// its sources as the user gave them and keeps where each record starts in
// that file: a gzip file is read from its unpacked copy (the offsets are the
// copy's), a SMILES file or table from the records made of its rows (the
// offsets are the rows').
class MolBlocks {
 public:
  // Only a reference is kept, so `files` must outlive this object. No source is opened until a
  // record of it is asked for.
  explicit MolBlocks(CommandFiles& files) : files_(files) {}

  // `named`: the path is the source as named, not a copy already read.
  std::vector<std::string> At(const std::string& path, std::uint64_t offset, bool named) {
    Source& source = SourceOf(path, named);
    // Offsets of a SMILES file or table belong to the rows the user sees, not to the SD records
    // made of them, so the offset is first turned into a row number.
    if (source.table) {
      const std::int32_t n = RowAt(*source.table, offset);
      // An offset at which no row starts gives an empty block rather than a neighbouring row's.
      if (n == 0)
        return {};
      if (!source.file)
        source.file = std::make_unique<SdfFile>(source.readPath);
      return source.file->ReadMolBlock(n);
    }
    // Made on first use and then kept, so later records of the same source cost a seek and not
    // another opening.
    if (!source.reader)
      source.reader =
          std::make_unique<SdfRecordReader>(source.readPath, SdfRecordReader::Mode::Skip);
    // Set on every call, because Property uses the same reader and asks it to keep the whole
    // record.
    source.reader->SetKeep(SdfRecordReader::Keep::MolBlock);
    source.reader->Seek(offset, 0, 1);
    if (!source.reader->Next(record_))
      return {};
    // Copied into strings of the caller's own, as record_ is filled anew by the next read from any
    // source.
    const auto mol = record_.Mol();
    return {mol.begin(), mol.end()};
  }

  // The value of data item `name` of the record at `offset` ("" when it is
  // missing there); nothing when the record has no such item.
  std::optional<std::string> Property(const std::string& path, std::uint64_t offset, bool named,
                                      const std::string& name) {
    Source& source = SourceOf(path, named);
    if (source.table) {
      const std::int32_t n = RowAt(*source.table, offset);
      if (n == 0)
        return std::nullopt;
      if (!source.file)
        source.file = std::make_unique<SdfFile>(source.readPath);
      // The rows of a table have its columns as their items, every one.
      if (!source.file->HasDataItem(name))
        return std::nullopt;
      const PropertyValue value = source.file->ReadProperty(n, name);
      return value.IsMissing() ? std::string() : value.Text();
    }
    if (!source.reader)
      source.reader =
          std::make_unique<SdfRecordReader>(source.readPath, SdfRecordReader::Mode::Skip);
    // The data items are needed here, so the setting At may have left on the shared reader is
    // replaced.
    source.reader->SetKeep(SdfRecordReader::Keep::Record);
    source.reader->Seek(offset, 0, 1);
    if (!source.reader->Next(record_))
      return std::nullopt;
    // The first item of that name decides; a later one with the same name is not looked at, and
    // only the first value line is used.
    for (const SdfRecord::DataItem& item : record_.DataItems()) {
      if (item.Name != name)
        continue;
      // An item without value lines still exists, so it gives an empty text and not "nothing".
      if (item.Values.empty())
        return std::string();
      const PropertyValue value = PropertyValue::FromValueLine(item.Values.front());
      return value.IsMissing() ? std::string() : value.Text();
    }
    return std::nullopt;
  }

  // The line, as the user sees the file, of line `blockLine` (from 1) of
  // the record at `offset`: for a SMILES file or table, the row's line.
  // Counted from the top, as only a record that cannot be drawn asks.
  std::int64_t LineAt(const std::string& path, std::uint64_t offset, bool named,
                      int blockLine) {
    Source& source = SourceOf(path, named);
    const std::int64_t within = blockLine > 0 ? blockLine - 1 : 0;
    if (source.table) {
      const std::int32_t n = RowAt(*source.table, offset);
      if (n == 0)
        return 0;
      if (!source.file)
        source.file = std::make_unique<SdfFile>(source.readPath);
      return files_.ShownLine(source.readPath, source.file->RecordFirstLine(n) + within);
    }
    // Opened separately in binary mode, so byte counts agree with the offset and the position of
    // the shared reader is left alone.
    std::ifstream in(source.readPath, std::ios::binary);
    std::int64_t line = 1;
    char buffer[1 << 16];
    // Reads exactly the bytes before the record: with an offset of 100,000 the first round takes
    // 65,536 and the second 34,464.
    for (std::uint64_t left = offset; left > 0 && in;) {
      in.read(buffer, static_cast<std::streamsize>(std::min<std::uint64_t>(left, sizeof buffer)));
      const std::streamsize got = in.gcount();
      // A file shorter than the offset ends the count with the lines found so far.
      if (got <= 0)
        break;
      line += std::count(buffer, buffer + got, '\n');
      left -= static_cast<std::uint64_t>(got);
    }
    return files_.ShownLine(source.readPath, line + within);
  }

 private:
  // What is kept for one source. A source with a table is read by row number through `file`, any
  // other by offset through `reader`, and either is made when first needed.
  struct Source {
    std::string readPath;
    const TableRows* table = nullptr;
    std::unique_ptr<SdfRecordReader> reader;
    std::unique_ptr<SdfFile> file;
  };

  // The first call for a path settles how it is read; `named` is ignored once the path is in the
  // map. The returned reference stays good when more sources are added, as a std::map does not
  // move its entries.
  Source& SourceOf(const std::string& path, bool named) {
    auto it = sources_.find(path);
    if (it != sources_.end())
      return it->second;
    Source source;
    // The number comes from the sources met so far, so the first one is called source-1.sdf and no
    // two share a name.
    source.readPath =
        named ? files_.Input(path, "source-" + std::to_string(sources_.size() + 1) + ".sdf") : path;
    // A path that is not `named` is read directly by offset and never looked up as a table.
    if (named)
      source.table = files_.Rows(source.readPath);
    return sources_.emplace(path, std::move(source)).first->second;
  }

  // The number of the row starting at `offset`, 0 when none does.
  static std::int32_t RowAt(const TableRows& table, std::uint64_t offset) {
    std::int32_t low = 1, high = table.Count();
    while (low <= high) {
      const std::int32_t mid = low + (high - low) / 2;
      const std::uint64_t at = table.Offset(mid);
      if (at == offset)
        return mid;
      if (at < offset)
        low = mid + 1;
      else
        high = mid - 1;
    }
    return 0;
  }

  CommandFiles& files_;
  std::map<std::string, Source> sources_;
  // One record buffer for all sources: what it holds is good only until the next read.
  SdfRecord record_;
};

// Where the relations read each side's MOL blocks.
AgainstRelations::MolBlock NewBlocks(const Check& c, MolBlocks& blocks) {
  // Holds references to both arguments, so the Check and the MolBlocks must outlive the relations
  // built on it; the commands declare them first. The path is already resolved, hence `false`.
  return [&c, &blocks](std::int32_t n) {
    return blocks.At(c.freshPath, c.fresh.records[static_cast<std::size_t>(n - 1)].offset, false);
  };
}

// Returns a copy, so callers need not care whether the record came from the loaded rows or from
// the index.
CollectionRows::Record CollectionRecord(const Check& c, std::int32_t m) {
  return c.collectionLoaded ? c.collection.records[static_cast<std::size_t>(m - 1)]
                            : c.index->RecordAt(m);
}

AgainstRelations::MolBlock CollectionBlocks(const Check& c, MolBlocks& blocks) {
  return [&c, &blocks](std::int32_t m) {
    const CollectionRows::Record r = CollectionRecord(c, m);
    // The paths of an index are names as the user gave them and must still be resolved; those of
    // plain SD files were resolved by RunCheck.
    return blocks.At(c.sourcePaths[static_cast<std::size_t>(r.source)], r.offset,
                     c.index != nullptr);
  };
}

// Gives for example "new.sdf against all.sdf (12 new records, 5000 in the collection)". The index
// supplies the second number when its rows were not loaded.
std::string SummaryHead(const AgainstOptions& o, const Check& c) {
  return (o.fresh == "-" ? std::string("<stdin>") : o.fresh) + " against " + c.shownCollection +
         " (" + std::to_string(c.fresh.Count()) + " new records, " +
         std::to_string(c.collectionLoaded ? c.collection.Count() : c.index->RecordCount()) +
         " in the collection)";
}

// Only 1 takes the singular, so 0 gives "0 pairs".
std::string Plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "5 new records match (7 pairs, 5 same, 2 stereoisomers)", or "no new
// record matches": what find --against and report --against say of a check.
std::string MatchCounts(const Check& c, const std::int64_t* byRelation) {
  if (c.matches.empty())
    return "no new record matches";
  std::int64_t newMatched = 0;
  // Counts a new record wherever the number changes from the pair before: pairs of the new records
  // 1, 1 and 4 give 2.
  for (std::size_t i = 0; i < c.matches.size(); ++i) {
    if (i == 0 || c.matches[i].newRecord != c.matches[i - 1].newRecord)
      ++newMatched;
  }
  std::string text = Plural(newMatched, "new record matches", "new records match") + " (" +
                     Plural(static_cast<std::int64_t>(c.matches.size()), "pair", "pairs");
  // Kinds with no pair are left out. With a null pointer, or counts left at zero as find does
  // without --relation, only the number of pairs is given.
  for (int k = 0; byRelation && k < kRelationKinds; ++k) {
    if (byRelation[k] > 0)
      text += ", " + std::to_string(byRelation[k]) + " " +
              RelationWord(static_cast<RelationKind>(k));
  }
  return text + ")";
}

// For each new record (index n), the collection record for which clean
// --against removes it, 0 where it keeps it: its first match that is the
// same structure once `merge` is set aside, or with no `relations` (by the
// descriptors) its first match.
std::vector<std::int32_t> RemovedFor(const Check& c, AgainstRelations* relations,
                                     MergeChoice merge, CliProgress& progress) {
  // One slot more than there are records, so the record number is the index; slot 0 stays 0.
  std::vector<std::int32_t> removedFor(static_cast<std::size_t>(c.fresh.Count()) + 1, 0);
  for (std::size_t i = 0; i < c.matches.size(); ++i) {
    const AgainstSearch::Match& m = c.matches[i];
    // The first accepted match stands, which also spares comparing the structures of the remaining
    // pairs of that record.
    if (removedFor[static_cast<std::size_t>(m.newRecord)] != 0)
      continue;
    // A match in the descriptors alone is not enough when relations are given; a later match of
    // the same new record may still pass.
    if (relations && !relations->SameUnder(m.newRecord, m.collectionRecord, merge))
      continue;
    removedFor[static_cast<std::size_t>(m.newRecord)] = m.collectionRecord;
    progress.Step(static_cast<int>(i * 100 / c.matches.size()));
  }
  return removedFor;
}

// Takes the file, the record and the reason, in that order.
constexpr const char* kUnreadable =
    "warning: %s: RDKit cannot read %s (%s); its pairs are reported with relation unknown\n";

}  // namespace

// RunCheck hands this text to the index's CheckFits, so it carries both versions: the program's
// own and that of RDKit.
std::string IndexProgram() {
  return std::string("korvane-dupes ") + KORVANE_VERSION + ", RDKit " + RdkitVersion();
}

// Only looks, and takes nothing out of the arguments. Help wins on either side of --against, so
// "--against a.sdf --help" gives false, while nothing after "--" counts.
bool AgainstGiven(const std::vector<std::string>& args) {
  bool against = false;
  for (const std::string& a : args) {
    if (a == "--")
      break;
    if (a == "--help" || a == "-h")
      return false;
    // Accepts the value as a separate argument or joined with "="; rfind from position 0 is a test
    // for the beginning of the text.
    if (a == "--against" || a.rfind("--against=", 0) == 0)
      against = true;
  }
  return against;
}

// Builds one line for each pair in memory, then writes them all to the table file or standard
// output. The relation is worked out only on request, since it needs the MOL blocks of both
// records.
int FindAgainst(const std::vector<std::string>& args, CommandFiles& files) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> rest = args;
  AgainstOptions o;
  TakeShared(rest, o, files);
  o.relation = TakeFlag(rest, "--relation");
  // The flag is taken out first, so it is consumed even where --relation was not given and the
  // second test is false.
  if (TakeFlag(rest, "--no-relation") && o.relation)
    throw CliUsageError("--relation and --no-relation exclude each other");
  const CliArgs a(rest, {"--threshold", "--similarity", "--table"});
  ReadShared(a, o);
  o.table = a.Value("--table").value_or("");
  DeclareOutput(files, o, o.table);

  CliProgress progress("find");
  Check c(o.analysis.Level());
  RunCheck(o, files, progress, c);

  // new:<n> collection:<m> titles distance [similarity] [relation detail]
  std::string text;
  MolBlocks blocks(files);
  std::optional<AgainstRelations> relations;
  // Left empty without --relation, in which case no MOL block is read at all.
  if (o.relation)
    relations.emplace(NewBlocks(c, blocks), CollectionBlocks(c, blocks));
  std::int64_t byRelation[kRelationKinds] = {};
  std::vector<bool> warned[2];
  if (o.relation)
    progress.SetPhase("relations", 95, 100);
  for (std::size_t i = 0; i < c.matches.size(); ++i) {
    const AgainstSearch::Match& m = c.matches[i];
    text += "new:" + std::to_string(m.newRecord) +
            "\tcollection:" + std::to_string(m.collectionRecord) + '\t' +
            TableField(c.fresh.records[static_cast<std::size_t>(m.newRecord - 1)].title) + '\t' +
            TableField(CollectionTitle(c, m.collectionRecord)) + '\t' + FloatToStr(m.distance);
    if (o.similarity)
      text += '\t' + FloatToStr(m.similarity);
    if (relations) {
      const PairRelation relation = relations->Of(m.newRecord, m.collectionRecord);
      ++byRelation[static_cast<int>(relation.kind)];
      text += '\t' + std::string(RelationWord(relation.kind)) + '\t' +
              AgainstRelations::Detail(relation, m.newRecord, m.collectionRecord);
      // Either side may be the one RDKit could not read, or both, so each is asked for its own
      // problem and warned of separately.
      if (relation.kind == RelationKind::Unknown) {
        const std::string problemNew = relations->ProblemOfNew(m.newRecord);
        const std::string problemColl = relations->ProblemOfCollection(m.collectionRecord);
        progress.Clear();
        if (!problemNew.empty())
          std::fprintf(stderr, kUnreadable, files.Shown(o.fresh).c_str(),
                       ("new:" + std::to_string(m.newRecord)).c_str(),
                       FlatText(problemNew).c_str());
        if (!problemColl.empty())
          std::fprintf(stderr, kUnreadable, c.shownCollection.c_str(),
                       ("collection:" + std::to_string(m.collectionRecord)).c_str(),
                       FlatText(problemColl).c_str());
      }
      progress.Step(static_cast<int>(i * 100 / c.matches.size()));
    }
    text += '\n';
  }
  progress.Clear();
  // The lines are held back until this check has run, so nothing is written before it.
  files.CheckInputs();
  if (!o.table.empty()) {
    TextFileWriter table(o.table);
    // Only the file gets a header. Its optional columns follow the same two options as the lines
    // do, so the columns stay in step.
    std::string header = "new\tcollection\tnew_title\tcollection_title\tdistance";
    if (o.similarity)
      header += "\tsimilarity";
    if (o.relation)
      header += "\trelation\tdetail";
    table.Write(header + '\n');
    table.Write(EscapedControlsInLines(text));
    table.Commit();
  }
  if (o.table.empty()) {
    const std::string bytes = EscapedControlsInLines(text);
    // With no pairs there is nothing to write, and a short write is an error rather than a
    // silently cut list.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
      throw std::runtime_error("cannot write to standard output");
  }
  // Buffered output may fail only when it is flushed, for instance on a full disk, so the result
  // is checked here too.
  if (std::fflush(stdout) != 0)
    throw std::runtime_error("cannot write to standard output");

  if (!o.quiet) {
    std::string summary = SummaryHead(o, c) + ": " + MatchCounts(c, byRelation);
    summary +=
        " (" +
        LevelAndTime(o.analysis, WithMeasure(o.threshold, o.similarity, ElapsedText(started))) +
        ")";
    // On standard error, which keeps standard output to the pair lines for a program reading them.
    std::fprintf(stderr, "%s\n", files.Shown(summary).c_str());
  }
  // Matches change the exit status only when --exit-status was given; otherwise a finished run
  // returns 0.
  return !c.matches.empty() && o.exitStatus ? kMatchesFound : 0;
}

// Runs the check, lets RemovedFor choose the new records to drop, and writes the rest to the
// output. The collection itself is only read.
int CleanAgainst(const std::vector<std::string>& args, CommandFiles& files) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> rest = args;
  AgainstOptions o;
  TakeShared(rest, o, files);
  TakeFlag(rest, "--keep-first");  // what --against does anyway
  TakeCleanChoice(rest, o);
  const CliArgs a(rest, {"--threshold", "--similarity", "--out"});
  ReadShared(a, o);
  if (a.Value("--out")) {
    o.out = *a.Value("--out");
  } else {
    // The default output name is made from the input's name, which standard input does not have.
    if (o.fresh == "-")
      throw CliUsageError("--out <file> is needed when the new records come from standard input");
    o.out = CleanedSdfPath(o.fresh);
  }
  DeclareOutput(files, o, o.out);

  CliProgress progress("clean");
  Check c(o.analysis.Level());
  RunCheck(o, files, progress, c);

  // A new record goes when the collection has it: any match with
  // --by-descriptors, else a match that is the same structure (once the
  // differences merged are set aside).
  MolBlocks blocks(files);
  std::optional<AgainstRelations> relations;
  // With --by-descriptors no structure is compared, and the missing relations tell RemovedFor to
  // accept the first match.
  if (!o.byDescriptors)
    relations.emplace(NewBlocks(c, blocks), CollectionBlocks(c, blocks));
  const std::int32_t count = c.fresh.Count();
  progress.SetPhase("relations", 95, 98);
  const std::vector<std::int32_t> removedFor =
      RemovedFor(c, relations ? &*relations : nullptr, o.merge, progress);
  // Indexed by record number, with slot 0 unused; everything is kept unless the loop below clears
  // it.
  std::vector<bool> present(static_cast<std::size_t>(count) + 1, true);
  std::string list;
  std::int32_t removed = 0;
  for (std::int32_t n = 1; n <= count; ++n) {
    const std::int32_t m = removedFor[static_cast<std::size_t>(n)];
    if (m == 0)
      continue;
    present[static_cast<std::size_t>(n)] = false;
    ++removed;
    list += "new:" + std::to_string(n) + "\tcollection:" + std::to_string(m) + '\t' +
            TableField(c.fresh.records[static_cast<std::size_t>(n - 1)].title) + '\t' +
            TableField(CollectionTitle(c, m)) + '\n';
  }
  progress.SetPhase("writing", 98, 100);
  WriteCleanedSdf(c.freshPath, o.out, present, count, progress, o.analysis.skipBad,
                  [&files] { files.CheckInputs(); });
  progress.Clear();
  // With "-" the cleaned records go to standard output, so the list of removed ones moves to
  // standard error and does not mix with them.
  std::FILE* listOut = o.out == "-" ? stderr : stdout;
  const std::string bytes = EscapedControlsInLines(list);
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), listOut) != bytes.size())
    throw std::runtime_error("cannot write the list of removed records");
  if (std::fflush(listOut) != 0)
    throw std::runtime_error("cannot write the list of removed records");
  if (!o.quiet) {
    const std::string summary =
        SummaryHead(o, c) + ": " + Plural(removed, "new record", "new records") +
        " removed (the collection has them), " + Plural(count - removed, "record", "records") +
        " written to " + o.out + " (" +
        LevelAndTime(o.analysis, WithMeasure(o.threshold, o.similarity, ElapsedText(started))) +
        ")";
    std::fprintf(stderr, "%s\n", files.Shown(summary).c_str());
  }
  // Judged by records removed and not by matches: a new record whose only matches are different
  // structures stays, and the status is 0.
  return removed > 0 && o.exitStatus ? kMatchesFound : 0;
}

// Runs the check, works out the relation of every pair and what clean --against would remove, then
// hands the page writer a set of callbacks that fetch titles, structures and properties by record
// number.
int ReportAgainst(const std::vector<std::string>& args, const ReportPages& pages,
                  CommandFiles& files) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> rest = args;
  AgainstOptions o;
  TakeShared(rest, o, files);
  // The page says what each match is whatever is asked: its marks need the
  // relations anyway, and only the records in a pair are read for them.
  TakeFlag(rest, "--relation");
  if (TakeFlag(rest, "--no-relation"))
    throw CliUsageError(
        "report --against always says what each match is; --no-relation does not apply");
  TakeCleanChoice(rest, o);
  const CliArgs a(rest, {"--threshold", "--similarity", "--property"});
  ReadShared(a, o);
  o.property = a.Value("--property").value_or("");
  if (pages.out.empty())
    throw CliUsageError("--out <html> is needed");
  DeclareOutput(files, o, pages.out);
  // Held until the function returns, so that the application is still there when the page is drawn
  // at the end.
  const std::unique_ptr<QGuiApplication> app = EnsureGuiApplication(files);

  CliProgress progress("report");
  Check c(o.analysis.Level());
  RunCheck(o, files, progress, c);

  MolBlocks blocks(files);
  AgainstRelations relations(NewBlocks(c, blocks), CollectionBlocks(c, blocks));
  std::vector<AgainstPageMatch> shownMatches;
  shownMatches.reserve(c.matches.size());
  std::int64_t byRelation[kRelationKinds] = {};
  // Records already warned of, as side and number: 0 for a new record, 1 for one of the
  // collection, since the two sides' numbers overlap.
  std::set<std::pair<int, std::int32_t>> unreadable;
  progress.SetPhase("relations", 95, 97);
  for (std::size_t i = 0; i < c.matches.size(); ++i) {
    const AgainstSearch::Match& m = c.matches[i];
    const PairRelation relation = relations.Of(m.newRecord, m.collectionRecord);
    ++byRelation[static_cast<int>(relation.kind)];
    shownMatches.push_back({m.newRecord, m.collectionRecord, m.distance, m.similarity,
                            RelationWord(relation.kind),
                            AgainstRelations::Detail(relation, m.newRecord, m.collectionRecord)});
    if (relation.kind == RelationKind::Unknown) {
      // Each record once, however many pairs it is in.
      const std::string problemNew = relations.ProblemOfNew(m.newRecord);
      const std::string problemColl = relations.ProblemOfCollection(m.collectionRecord);
      progress.Clear();
      // emplace reports true only the first time. The empty text is tested before it, so a record
      // without a problem is not entered.
      if (!problemNew.empty() && unreadable.emplace(0, m.newRecord).second)
        std::fprintf(stderr, kUnreadable, files.Shown(o.fresh).c_str(),
                     ("new:" + std::to_string(m.newRecord)).c_str(),
                     FlatText(problemNew).c_str());
      if (!problemColl.empty() && unreadable.emplace(1, m.collectionRecord).second)
        std::fprintf(stderr, kUnreadable, c.shownCollection.c_str(),
                     ("collection:" + std::to_string(m.collectionRecord)).c_str(),
                     FlatText(problemColl).c_str());
    }
    progress.Step(static_cast<int>(i * 100 / c.matches.size()));
  }
  progress.SetPhase("relations", 97, 98);
  // The relations exist here in any case, so the null pointer is what makes --by-descriptors
  // accept any match, as in clean.
  const std::vector<std::int32_t> removedFor =
      RemovedFor(c, o.byDescriptors ? nullptr : &relations, o.merge, progress);
  std::int32_t removed = 0;
  // Slot 0 belongs to no record and is always 0, so it adds nothing to the count.
  for (const std::int32_t m : removedFor)
    removed += m != 0 ? 1 : 0;

  SdfFile fresh(c.freshPath);
  // The path MolBlocks is to read, which may differ from the name shown to the user; shownSourceOf
  // gives the latter.
  auto sourceOf = [&c](std::int32_t m) {
    return c.sourcePaths[static_cast<std::size_t>(CollectionRecord(c, m).source)];
  };
  // What the user named a collection record's file ("<stdin>" for "-").
  auto shownSourceOf = [&c](std::int32_t m) {
    const std::string& path =
        c.collection.sources[static_cast<std::size_t>(CollectionRecord(c, m).source)].path;
    return path == "-" ? std::string("<stdin>") : path;
  };

  // The callbacks refer to locals of this function, all of which live until WriteAgainstPage has
  // returned.
  AgainstPageRecords records;
  records.newTitle = [&c](std::int32_t n) {
    return c.fresh.records[static_cast<std::size_t>(n - 1)].title;
  };
  records.newMol = [&fresh](std::int32_t n) { return fresh.ReadMolBlock(n); };
  records.collectionTitle = [&c](std::int32_t m) { return CollectionTitle(c, m); };
  records.collectionMol = CollectionBlocks(c, blocks);
  records.collectionFile = [&shownSourceOf](std::int32_t m) {
    const std::string path = shownSourceOf(m);
    // Only the file name goes on the page: "/data/all.sdf" becomes "all.sdf", and a name without a
    // slash is kept whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  records.removedFor = [&removedFor](std::int32_t n) {
    return removedFor[static_cast<std::size_t>(n)];
  };

  // A property is read from the new record's own record and from each
  // matching collection record's, in its source. A name that none of them
  // has is a mistake, found before the page is drawn.
  std::map<std::int32_t, std::string> collectionValues;
  if (!o.property.empty()) {
    bool anywhere = fresh.HasDataItem(o.property);
    for (const AgainstSearch::Match& m : c.matches) {
      // A collection record matched by several new records is read once, and its value is then
      // served from the map.
      if (collectionValues.count(m.collectionRecord) != 0)
        continue;
      const std::optional<std::string> value =
          blocks.Property(sourceOf(m.collectionRecord),
                          CollectionRecord(c, m.collectionRecord).offset, c.index != nullptr,
                          o.property);
      // An empty value counts as found, so the error below is raised only when the item itself is
      // nowhere.
      anywhere = anywhere || value.has_value();
      collectionValues[m.collectionRecord] = value.value_or("");
    }
    if (!anywhere) {
      throw EInputError(c.freshPath, 0,
                        "--property " + o.property +
                            ": neither a new record nor a collection record that matches one "
                            "has a data item <" +
                            o.property + ">");
    }
    records.newProperty = [&fresh, &o](std::int32_t n) {
      const PropertyValue value = fresh.ReadProperty(n, o.property);
      return value.IsMissing() ? std::string() : value.Text();
    };
    records.collectionProperty = [&collectionValues](std::int32_t m) {
      return collectionValues[m];
    };
  }

  // The page states the matching rule, while the summary on standard error gives the elapsed time
  // as well.
  const std::string levelAndRule =
      LevelAndTime(o.analysis, MeasureText(o.threshold, o.similarity).empty()
                                   ? std::string("exact duplicates")
                                   : MeasureText(o.threshold, o.similarity));
  AgainstPageOptions page;
  const std::string shownFresh = o.fresh == "-" ? std::string("<stdin>") : o.fresh;
  page.title = shownFresh + " against " + c.shownCollection;
  page.summary = SummaryHead(o, c) + ": " + MatchCounts(c, byRelation) + " (" + levelAndRule + ")";
  page.propertyName = o.property;
  page.similarity = o.similarity.has_value();
  // Builds the clean command that would remove the marked records, from the options given here,
  // for example "clean --against --by-descriptors --merge-salts". An option that affects removal
  // must be added here too, or the page would name a different command.
  page.clean = "clean --against";
  // The Structure level is left out even when it was given, just like a level that was not.
  if (o.analysis.levelGiven && *o.analysis.levelGiven != MatchingLevel::Structure)
    page.clean += " --" + std::string(MatchingLevelWord(*o.analysis.levelGiven));
  if (o.threshold)
    page.clean += " --threshold " + FloatToStr(*o.threshold);
  if (o.similarity)
    page.clean += " --similarity " + FloatToStr(*o.similarity);
  if (o.byDescriptors)
    page.clean += " --by-descriptors";
  const std::pair<bool, const char*> merges[] = {{o.merge.stereo, " --merge-stereo"},
                                                 {o.merge.isotopes, " --merge-isotopes"},
                                                 {o.merge.salts, " --merge-salts"},
                                                 {o.merge.charges, " --merge-charges"},
                                                 {o.merge.tautomers, " --merge-tautomers"}};
  for (const auto& [given, flag] : merges) {
    if (given)
      page.clean += flag;
  }
  page.maxGroups = pages.maxGroups;
  page.groupsPerPage = pages.groupsPerPage;
  page.warning = [&](bool collection, std::int32_t k, int blockLine, const std::string& problem) {
    progress.Clear();
    std::string where;
    std::string title;
    if (collection) {
      const CollectionRows::Record r = CollectionRecord(c, k);
      where = shownSourceOf(k) + ":" +
              std::to_string(blocks.LineAt(sourceOf(k), r.offset, c.index != nullptr, blockLine));
      title = CollectionTitle(c, k);
    } else {
      where = files.Shown(o.fresh) + ":" +
              std::to_string(files.ShownLine(
                  c.freshPath, fresh.RecordFirstLine(k) + (blockLine > 0 ? blockLine - 1 : 0)));
      title = c.fresh.records[static_cast<std::size_t>(k - 1)].title;
    }
    std::fprintf(stderr,
                 "korvane-dupes report: warning: %s: %s:%d (\"%s\"): cannot draw (%s); the page "
                 "shows it as \"cannot draw\"\n",
                 where.c_str(), collection ? "collection" : "new", k, FlatText(title).c_str(),
                 FlatText(problem).c_str());
  };
  progress.SetPhase("writing", 98, 100);
  progress.SetStatus("Drawing the review page ...");
  page.picture = PagePictures(pages.layout2d);
  WriteAgainstPage(pages.out, shownMatches, records, page, &progress);
  progress.Clear();
  files.CheckInputs();

  if (!o.quiet) {
    std::string summary = SummaryHead(o, c) + ": " + MatchCounts(c, byRelation);
    // Without a match nothing could be removed, so the count and the command are left out.
    if (!c.matches.empty())
      summary += "; " + Plural(removed, "new record", "new records") + " that " + page.clean +
                 " removes";
    summary += " (" +
               LevelAndTime(o.analysis,
                            WithMeasure(o.threshold, o.similarity, ElapsedText(started))) +
               ")";
    std::fprintf(stderr, "%s\n", files.Shown(summary).c_str());
  }
  // Judged by matches, unlike clean: a pair of different structures counts here although neither
  // record would be removed.
  return !c.matches.empty() && o.exitStatus ? kMatchesFound : 0;
}

}  // namespace korvane::cli
