/*
 * Turns the records of an SD file that start in a byte range into tab-separated rows of offset,
 * title, key and norm, so that separate runs can cover one set between them. RunKeys parses the
 * options and hands them to Keys, which reads the records one by one, brings each to the chosen
 * matching level, reads it into a TFragment and makes a FragmentCountKey from its fragment lists.
 * Finished fields are kept by graph key, so later copies of a structure can skip the fragment
 * step. Rows collect in a string that is written in pieces and committed after the last record.
 */
#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/PairTable.h"
#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "cli/Commands.h"
#include "cli/LevelOption.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/SameFile.h"
#include "core/StderrMessageSink.h"
#include "core/TextFileWriter.h"
#include "core/WorkFolder.h"
#include "fragments/FragmentCountKey.h"
#include "fragments/NormalizationStep.h"
#include "fragments/RunFragments.h"
#include "fragments/TFragment.h"
#include "fragments/TFragmentException.h"
#include "rdkit/RdkitNormalizer.h"
#include "sdf/InputFormat.h"
#include "sdf/SdfRecordReader.h"

namespace korvane::cli {

namespace {

constexpr const char* kKeysUsage =
    "usage: korvane-dupes keys <sdf> [--range <start>:<end>] [--vectors]\n"
    "                          [--as-written | --normalize | --parent]\n"
    "                          [--skip-bad] [--texts <file>] [--out <file>]\n"
    "  Prints one row per record that starts inside the byte range, tab-separated,\n"
    "  LF line ends: byte offset, title, key, norm [, vector]. The key (32 hex\n"
    "  digits) is a hash of the record's fragment texts with their counts, in a\n"
    "  canonical order, whatever the other records hold: two records have equal\n"
    "  keys exactly when exact find pairs them. The norm is the length of the\n"
    "  count vector. For splitting one large set over many machines.\n"
    "  <sdf>        the SD file (not standard input: ranges seek in it)\n"
    "  --range      bytes start to end (end excluded; either may be left out):\n"
    "               a record belongs to the range it starts in, and is read to\n"
    "               its \"$$$$\" line even past the end (default: the whole file)\n"
    "  --as-written, --normalize (the default), --parent  the matching level, as\n"
    "               find's\n"
    "  --vectors    a fifth column: the sparse count vector, column:count pairs\n"
    "               separated by commas (columns are 16 hex digits, hashes of\n"
    "               the fragment texts, ascending), the input of `near`\n"
    "  --skip-bad   a record that cannot be read is named on stderr and gets\n"
    "               the key and norm \"-\" (it takes part in no pair)\n"
    "  --texts      also write the distinct fragment texts of the range, as\n"
    "               written, one a line in byte order (to find texts that differ\n"
    "               only in letter case over a whole set: the key folds case\n"
    "               with --as-written only, as that vocabulary does)\n"
    "  --out        the rows' file (default: - for standard output)\n"
    "  (titles: \\t \\n \\r \\\\ escaped, as in find's tables)\n";

struct KeysOptions {
  std::string sdf;
  std::uint64_t begin = 0;
  // With begin at 0 this default takes the whole file. The range is half open: a record that
  // starts exactly at end is outside it.
  std::uint64_t end = UINT64_MAX;
  MatchingLevel level = MatchingLevel::Structure;
  bool levelGiven = false;
  bool vectors = false;
  bool skipBad = false;
  std::string out = "-";
  // Empty when no list of fragment texts was asked for; Keys tests this before it gathers or
  // writes them.
  std::string texts;
};

// An empty side gives `missing`, so "100:" runs from 100 to UINT64_MAX and ":500" from 0 to 500.
// The number is read as signed so that a negative one can be refused before the cast to unsigned.
std::uint64_t RangeBound(std::string_view text, std::uint64_t missing) {
  if (text.empty())
    return missing;
  const std::optional<std::int64_t> n = TryStrToInt64(text);
  if (!n || *n < 0)
    throw CliUsageError("--range takes byte offsets from 0, not '" + std::string(text) + "'");
  return static_cast<std::uint64_t>(*n);
}

// Works on its own copy of the arguments: the level and the bare flags are taken out first, and
// CliArgs is then told only of the options that carry a value.
KeysOptions ParseKeys(std::vector<std::string> args) {
  KeysOptions o;
  const std::optional<MatchingLevel> level = TakeLevelOption(args);
  o.level = level.value_or(MatchingLevel::Structure);
  // Kept apart from level, which is Structure both by default and on request; the summary at the
  // end of Keys depends on the difference.
  o.levelGiven = level.has_value();
  o.vectors = TakeFlag(args, "--vectors");
  o.skipBad = TakeFlag(args, "--skip-bad");
  const CliArgs a(args, {"--range", "--out", "--texts"});
  // Leaves before <sdf> is demanded, so sdf stays empty, and RunKeys takes that as the request for
  // the usage text.
  if (a.Help())
    return o;
  a.ExpectPositional(1, "<sdf>");
  o.sdf = a.Positional()[0];
  if (o.sdf == "-")
    throw CliUsageError("<sdf> must be a file: ranges seek in it");
  if (std::optional<std::string> range = a.Value("--range")) {
    const std::size_t colon = range->find(':');
    if (colon == std::string::npos)
      throw CliUsageError("--range takes <start>:<end>, not '" + *range + "'");
    o.begin = RangeBound(std::string_view(*range).substr(0, colon), 0);
    o.end = RangeBound(std::string_view(*range).substr(colon + 1), UINT64_MAX);
    // Equal bounds pass and describe an empty range.
    if (o.end < o.begin)
      throw CliUsageError("--range: the end " + std::to_string(o.end) + " is before the start " +
                          std::to_string(o.begin));
  }
  o.out = a.Value("--out").value_or("-");
  o.texts = a.Value("--texts").value_or("");
  return o;
}

// offset<TAB>title, then (KeyFields) <TAB>key<TAB>norm[<TAB>vector].
void AppendRow(std::string& out, const SdfRecord& record, std::string_view keyFields) {
  // Room for the 20 digits of the largest 64-bit offset and the closing zero.
  char number[32];
  std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(record.Offset));
  out += number;
  out += '\t';
  out += TableField(record.Title());
  out += keyFields;
  out += '\n';
}

// A null key stands for a record that could not be read. It gets "-" for key and norm and, with
// vectors, an empty last field, so that its row has as many columns as the others.
std::string KeyFields(const FragmentCountKey* key, bool vectors) {
  if (!key)
    return vectors ? "\t-\t-\t" : "\t-\t-";
  std::string fields = "\t" + key->KeyText();
  // Enough digits to give the double back: the bands are cut on it.
  char number[32];
  std::snprintf(number, sizeof number, "\t%.17g", key->Norm());
  fields += number;
  if (vectors) {
    fields += '\t';
    fields += key->VectorText();
  }
  return fields;
}

// What the fields kept for copies may take (a 64 MB range of distinct
// drug-sized structures would want about twice that), and what a kept entry
// costs beside its texts.
constexpr std::size_t kMaxMadeBytes = std::size_t{96} << 20;
constexpr std::size_t kMadeOverhead = 96;

int Keys(const KeysOptions& o, CommandFiles& files) {
  StderrMessageSink messages;
  // Declared before normalization, which is built on it: locals are destroyed in reverse order, so
  // the normalizer outlives the step that uses it.
  std::optional<RdkitNormalizer> normalizer;
  std::optional<NormalizationStep> normalization;
  // Ranges are byte offsets into the SD text itself, so they need a file
  // that can be sought in and is not compressed.
  if (IsOneTimeStream(o.sdf))
    throw EInputError(o.sdf, 0, "not a regular file: keys reads byte ranges and seeks in the file");
  if (IsGzipFile(o.sdf)) {
    throw EInputError(o.sdf, 0,
                      "a gzip file: keys reads byte ranges of the uncompressed SD file; "
                      "decompress it first (gunzip -k)");
  }
  // Both checks come before a TextFileWriter is made, so a path that names the input is refused
  // before that output is opened.
  RefuseOverwritingInput(o.out, {o.sdf});
  RefuseOverwritingInput(o.texts, {o.sdf});
  // A SMILES file or table is read as the SD text of the rows that start in
  // the range, and the offsets are the rows'.
  std::string sdPath = o.sdf;
  const TableRows* rows = nullptr;
  if (!InputFormat::Of(o.sdf, o.sdf).IsSdf()) {
    // The limit has to be set before files.Input, which makes the SD text that the limit applies
    // to.
    files.LimitTableRows(o.begin, o.end);
    sdPath = files.Input(o.sdf, "input");
    rows = files.Rows(sdPath);
  }
  if (o.level != MatchingLevel::AsWritten) {
    normalization.emplace(normalizer.emplace(o.level), o.sdf, MatchingLevelCaption(o.level));
  }
  // A table's SD text is read from its start and the loop drops the rows outside the range; an SD
  // file is given the range directly, and its records carry their own offsets.
  SdfRecordReader reader = rows ? SdfRecordReader(sdPath, o.skipBad ? SdfRecordReader::Mode::Skip
                                                                    : SdfRecordReader::Mode::Strict)
                                : SdfRecordReader(o.sdf, o.begin, o.end);
  reader.SetKeep(SdfRecordReader::Keep::MolBlock);
  TextFileWriter out(o.out);
  TFragment fragment(messages);
  FragmentList sequences, centred, unused;
  FragmentCountKey key;
  SdfRecord record;
  // Lives outside the loop body because the span that Apply returns may point into it and is read
  // until the record is done.
  std::vector<std::string> normalized;
  std::string text;
  std::unordered_set<std::string> texts;
  // The fields made so far, by the molecule read (TFragment::GraphKey), up
  // to a bound: a range of distinct structures only fills it.
  std::unordered_map<std::string, std::string> madeFields;
  std::size_t madeBytes = 0;
  std::int64_t index = 0;
  // Counts the records of a table's SD text from 1, those outside the range included, while index
  // counts only the records that get a row.
  std::int32_t number = 0;
  while (reader.Next(record)) {
    if (rows) {
      // The count goes up before the range test, so it stays in step with the table even when the
      // row is dropped. With a range of 100:200, offset 100 is kept and offset 200 is not.
      record.Offset = rows->Offset(++number);
      if (record.Offset < o.begin || record.Offset >= o.end)
        continue;
    }
    ++index;
    // Starts as the block as read. If Apply hands back other lines, the data pointers differ, and
    // that is how SetQueryAtoms below learns that a matching level wrote the block.
    std::span<const std::string> mol = record.Mol();
    // The warning names the record by its place in the range: its number in
    // the whole set is not known here.
    if (normalization)
      mol = normalization->Apply(mol, index, normalized, messages);
    fragment.Reset();
    sequences.Clear();
    centred.Clear();
    unused.Clear();
    // A block a matching level wrote may hold query atoms the level read,
    // as the fragment run takes them.
    fragment.SetQueryAtoms(mol.data() != record.Mol().data());
    std::string fields;
    try {
      fragment.ReadMolecule(mol);
      // The copies of one structure read as one molecule: they take the
      // first one's fields (and have added their texts already).
      std::string graph;
      const std::string* known = nullptr;
      // Without a graph key `graph` stays empty, which both skips the lookup here and keeps the
      // result out of madeFields further down.
      if (!fragment.GraphKey().empty()) {
        const std::span<const std::int32_t> graphKey = fragment.GraphKey();
        // The integers' raw bytes serve as the map key, zero bytes included: five 32-bit numbers
        // make a 20-byte string, and two strings are equal only if the numbers agree in order.
        graph.assign(reinterpret_cast<const char*>(graphKey.data()), graphKey.size_bytes());
        if (const auto it = madeFields.find(graph); it != madeFields.end())
          known = &it->second;
      }
      if (known) {
        fields = *known;
      } else {
        ListReadFragments(fragment, sequences, centred, unused);
        // Only these two lists enter the key and the texts; what lands in `unused` is left out.
        // The flag is true for the as-written level alone, the one whose key folds letter case.
        key.Make({&sequences, &centred}, o.level == MatchingLevel::AsWritten);
        if (!o.texts.empty()) {
          for (const FragmentList* list : {&sequences, &centred})
            for (std::size_t i = 0; i < list->Count(); ++i)
              texts.emplace((*list)[i]);
        }
        fields = KeyFields(&key, o.vectors);
        // A molecule that had something to say says it again at each copy.
        if (!graph.empty() && fragment.ErrorFlag() == 0 && madeBytes < kMaxMadeBytes) {
          // The size is added up before graph is moved from. The bound is tested before the
          // addition, so the last entry may pass it; after that nothing is added, but the entries
          // already held still serve copies.
          madeBytes += graph.size() + fields.size() + kMadeOverhead;
          madeFields.emplace(std::move(graph), fields);
        }
      }
    } catch (const TFragmentException& e) {
      std::string reason = e.Reason().empty() ? e.what() : e.Reason();
      // If the table lists this row as bad, the reason noted there replaces the reader's in the
      // skip message.
      for (const TableRows::BadRow& bad : rows ? rows->Bad : std::vector<TableRows::BadRow>()) {
        if (bad.Compound == number)
          reason = bad.Reason;
      }
      const std::string where = o.sdf + ": the record at byte " + std::to_string(record.Offset);
      if (!o.skipBad) {
        throw EInputError(o.sdf, 0,
                          "the record at byte " + std::to_string(record.Offset) + ": " + e.what(),
                          e.Reason());
      }
      std::fprintf(stderr, "korvane-dupes keys: %s cannot be read (%s); it is skipped\n",
                   where.c_str(), FlatText(reason).c_str());
      // The record still gets a row, so the output accounts for it.
      fields = KeyFields(nullptr, o.vectors);
    }
    AppendRow(text, record, fields);
    if (text.size() >= (1u << 20)) {
      out.Write(text);
      text.clear();
    }
  }
  // Writes what is left below the 1 MiB mark; the commit must follow the last write.
  out.Write(text);
  out.Commit();
  if (!o.texts.empty()) {
    // The views point into the strings of `texts`, so the set must stay unchanged until the list
    // is written. Comparing views orders them by unsigned byte value.
    std::vector<std::string_view> sorted(texts.begin(), texts.end());
    std::sort(sorted.begin(), sorted.end());
    TextFileWriter list(o.texts);
    for (const std::string_view t : sorted) {
      list.Write(t);
      list.Write("\n");
    }
    list.Commit();
  }
  // Goes to stderr because stdout may be carrying the rows.
  if (normalization && (o.levelGiven || normalization->KeptAsWrittenCount() > 0))
    std::fprintf(stderr, "%s\n", normalization->Summary().c_str());
  return 0;
}

}  // namespace

int RunKeys(const std::vector<std::string>& args) {
  return RunReportingErrors("keys", kKeysUsage, [&](CommandFiles& files) {
    std::vector<std::string> rest = args;
    // Table options are removed first, since ParseKeys does not know them.
    files.TakeTableOptions(rest);
    const KeysOptions o = ParseKeys(rest);
    if (o.sdf.empty()) {
      std::fputs(kKeysUsage, stdout);
      return 0;
    }
    return Keys(o, files);
  });
}

}  // namespace korvane::cli
