// korvane-dupes index: a stored collection that new records are checked
// against (find --against) without reading the collection again.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CollectionIndex.h"
#include "analysis/CollectionRows.h"
#include "cli/AgainstOption.h"
#include "cli/AnalysisOptions.h"
#include "cli/SkippedReport.h"
#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "cli/Commands.h"
#include "cli/LevelOption.h"
#include "cli/ShownMessageSink.h"
#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "sdf/TableRows.h"

namespace korvane::cli {

namespace {

// Used twice by RunIndex: printed to stdout for --help, and handed to RunReportingErrors. The
// option names here repeat the ones parsed in Index, so both need the same edit.
constexpr const char* kIndexUsage =
    "usage: korvane-dupes index <collection.sdf>... --out <collection.kdx>\n"
    "                           [--as-written | --normalize | --parent] [--skip-bad]\n"
    "       korvane-dupes index --add <more.sdf>... --out <collection.kdx>\n"
    "       korvane-dupes index --merge <part.kdx>... --out <collection.kdx>\n"
    "  Reads a collection once and stores, per record, its SD file, byte offset,\n"
    "  title, record key (a hash of its fragment counts) and fragment counts at\n"
    "  the matching level, in an SQLite file (tables meta, fragments, sources,\n"
    "  records; readable with sqlite3), for find --against and clean --against.\n"
    "  Records are numbered collection:1, collection:2, ... over the files in the\n"
    "  order given, then the files added. The index records the program and\n"
    "  RDKit versions, the level, and each SD file's size, modification time and\n"
    "  a hash of its ends: a check against an index of another version or level,\n"
    "  or whose SD files changed since, is refused.\n"
    "  --out       the index (written under a temporary name, then renamed)\n"
    "  --add       add the SD files' records to the existing index --out, at its\n"
    "              level, without reading its records again\n"
    "  --merge     one index of the given indexes' records, in the order given, as\n"
    "              if their files had been indexed in that order (the parts must\n"
    "              be of this version and level, their files unchanged)\n"
    "  --as-written, --normalize (the default), --parent  the matching level, as\n"
    "              find's (a check must ask for the same one)\n"
    "  --skip-bad  a record that cannot be read is named on stderr, kept with\n"
    "              its number and no counts, and takes part in no pair\n"
    "  --quiet     no summary on stderr\n"
    "  --smiles-column, --title-column <name>  a table's columns (see\n"
    "              korvane-dupes --help); a check that reads the table's rows\n"
    "              again (--relation, report) needs the same ones\n";

// Indexes made apart (one per file, on several machines) joined into one.
int Merge(const std::vector<std::string>& parts, const std::string& out,
          const AnalysisOptions& analysis, bool quiet,
          std::chrono::steady_clock::time_point started, CommandFiles& files,
          CliProgress& progress) {
  std::vector<std::string> paths;
  for (const std::string& given : parts) {
    if (given == "-")
      throw CliUsageError("--merge reads index files, not standard input");
    paths.push_back(files.Input(given, "part.kdx"));
  }
  // The output is registered only after all inputs, the same order Index keeps.
  files.Output(out);
  // Stays empty until the first part is open, because the level may have to come from that part.
  // Index rejects an empty argument list before calling, so it is filled by the time it is
  // written.
  std::optional<CollectionRows> merged;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Reading takes the first 90 percent, split evenly by part whatever its size: with three parts
    // the ranges are 0-30, 30-60 and 60-90. Writing gets the rest.
    progress.SetPhase("merging", static_cast<int>(90 * i / paths.size()),
                      static_cast<int>(90 * (i + 1) / paths.size()));
    const CollectionIndex part(paths[i]);
    // The first part is held to the level flag if one was given, otherwise to its own level; each
    // later part is held to the level the merge has by then.
    const MatchingLevel level = merged ? merged->level : analysis.levelGiven.value_or(part.Level());
    part.CheckFits(IndexProgram(), level);
    part.CheckSources();
    const CollectionRows rows = part.Load(progress);
    if (!merged)
      merged.emplace(level);
    // Compared before AddRows, since afterwards the part's sources would be found in merged and
    // match themselves. Paths are compared as stored, and the error names the part as the user
    // typed it.
    for (const CollectionRows::Source& s : rows.sources) {
      for (const CollectionRows::Source& earlier : merged->sources) {
        if (s.path == earlier.path)
          throw EInputError(parts[i], 0, s.path + " is in an earlier index of the merge already");
      }
    }
    // Parts are appended in argument order, which is what gives the merged records their
    // collection numbers.
    merged->AddRows(rows);
  }
  progress.SetPhase("writing", 90, 100);
  progress.SetStatus("Writing the collection index ...");
  files.CheckInputs();
  CollectionIndex::Write(out, *merged, IndexProgram(), progress);
  progress.Clear();
  if (!quiet) {
    std::fprintf(stderr, "%s\n",
                 files
                     .Shown(out + ": " + std::to_string(merged->Count()) + " records from " +
                            std::to_string(merged->sources.size()) + " files in " +
                            std::to_string(parts.size()) + " indexes merged (" +
                            std::string(MatchingLevelName(merged->level)) +
                            (merged->level == MatchingLevel::AsWritten ? "" : " level") + ", " +
                            ElapsedText(started) + ")")
                     .c_str());
  }
  return 0;
}

// Parses the options, then either passes control to Merge or reads SD files into rows and writes
// them as a new index or as an addition. Returns 0 on success; failures leave as exceptions, so it
// has to run inside RunReportingErrors.
int Index(const std::vector<std::string>& args, CommandFiles& files) {
  const auto started = std::chrono::steady_clock::now();
  // A working copy, because the Take calls below change it. They must all come before CliArgs,
  // which is told only about --out and treats what is left as file names.
  std::vector<std::string> rest = args;
  files.TakeTableOptions(rest);
  AnalysisOptions analysis;
  analysis.TakeFlags(rest);
  const bool add = TakeFlag(rest, "--add");
  const bool merge = TakeFlag(rest, "--merge");
  if (add && merge)
    throw CliUsageError("give one of --add and --merge, not both");
  const bool quiet = TakeFlag(rest, "--quiet");
  const CliArgs a(rest, {"--out"});
  if (a.Positional().empty())
    throw CliUsageError("expected one or more SD files");
  const std::optional<std::string> out = a.Value("--out");
  if (!out || out->empty())
    throw CliUsageError("--out <collection.kdx> is needed");
  if (*out == "-")
    throw CliUsageError("--out takes a file: an index is a database, not a stream");

  CliProgress progress("index");
  // The callback holds a reference to files, which belongs to the caller and so outlives this
  // local progress object.
  progress.SetInputCheck([&files] { files.CheckInputs(); });
  ShownMessageSink messages(files, progress);
  // Leaves before the loop below, because here the positional arguments are index files and not SD
  // files.
  if (merge)
    return Merge(a.Positional(), *out, analysis, quiet, started, files, progress);

  std::vector<std::string> paths;
  for (const std::string& given : a.Positional()) {
    // The index names its sources and their byte offsets: a stream would
    // leave nothing to read them from.
    if (given == "-")
      throw CliUsageError("index reads SD files, not standard input");
    // The error_code overloads do not throw. A path that does not exist passes this test and is
    // left to files.Input, while a directory or named pipe is refused here.
    std::error_code ec;
    if (std::filesystem::exists(given, ec) && !std::filesystem::is_regular_file(given, ec))
      throw EInputError(given, 0,
                        "not a regular file: an index must be able to read its sources again");
    paths.push_back(files.Input(given, "collection.sdf"));
  }
  files.Output(*out);
  std::optional<CollectionIndex> existing;
  // This level counts only for a new index; with --add the whole object is replaced by the
  // existing index's header below.
  CollectionRows rows(analysis.Level());
  if (add) {
    if (!FileExists(*out))
      throw EInputError(*out, 0, "--add: there is no collection index here to add to");
    existing.emplace(*out);
    // Without a level flag the index is compared with its own level, so --add adopts it; a flag
    // that was given is checked against it.
    existing->CheckFits(IndexProgram(), analysis.levelGiven.value_or(existing->Level()));
    rows = existing->Header();
  }
  // With --add the header already brings the stored sources, so the new ones start at this
  // position. The summary subtracts it to count only the files added now.
  const std::size_t firstSource = rows.sources.size();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // Built from the name the user gave, not from paths[i], which can be a file of records made
    // from a table. Making it absolute lets the index be used from another directory: in /work,
    // data/../a.sdf becomes /work/a.sdf.
    const std::string source =
        std::filesystem::absolute(a.Positional()[i]).lexically_normal().string();
    for (const CollectionRows::Source& s : rows.sources) {
      if (s.path == source)
        throw EInputError(source, 0, "this SD file is in the collection index already");
    }
    progress.SetPhase("fragments", static_cast<int>(90 * i / paths.size()),
                      static_cast<int>(90 * (i + 1) / paths.size()));
    // Marks where this file's records begin. If earlier files gave 100 records and this one gives
    // 40, ReportSkipped is passed 140 - 100 = 40.
    const std::size_t firstRecord = rows.records.size();
    auto skipped = rows.AddSdf(paths[i], source, analysis.skipBad, 0, progress, messages);
    progress.Clear();
    files.ExplainSkipped(paths[i], skipped);
    ReportSkipped(files, paths[i], skipped, rows.Count() - static_cast<std::int32_t>(firstRecord));
    // A SMILES file or table was read as records made from its rows: the
    // index keeps where each row starts in the user's file.
    if (const TableRows* table = files.Rows(paths[i])) {
      // Rows count from 1 within their own file: with firstRecord 100, record 100 is row 1. A
      // record beyond the table's row count keeps the offset it has.
      for (std::size_t r = firstRecord; r < rows.records.size(); ++r) {
        const auto n = static_cast<std::int32_t>(r - firstRecord + 1);
        if (n <= table->Count())
          rows.records[r].offset = table->Offset(n);
      }
    }
  }
  progress.SetPhase("writing", 90, 100);
  progress.SetStatus("Writing the collection index ...");
  files.CheckInputs();
  // Has to be read before the reset below destroys the object.
  const std::int32_t before = existing ? existing->RecordCount() : 0;
  // Ends this object's hold on the index before Append works on the same file.
  existing.reset();
  if (add)
    CollectionIndex::Append(*out, rows, progress);
  else
    CollectionIndex::Write(*out, rows, IndexProgram(), progress);
  progress.Clear();
  if (!quiet) {
    std::int64_t skipped = 0;
    // Under --add this covers the new records only, as does rows.Count(): 50 records added to 1000
    // are reported as 50, with 1050 in all.
    for (const CollectionRows::Record& r : rows.records)
      skipped += r.skipped ? 1 : 0;
    const std::size_t sourceCount = rows.sources.size() - firstSource;
    std::string summary =
        *out + ": " + std::to_string(rows.Count()) + " records from " +
        std::to_string(sourceCount) + (sourceCount == 1 ? " file" : " files") +
        (add ? " added (" + std::to_string(before + rows.Count()) + " records in all)"
             : " indexed");
    if (skipped > 0)
      summary += ", " + std::to_string(skipped) + " skipped as unreadable";
    summary += " (" + std::string(MatchingLevelName(rows.level)) +
               (rows.level == MatchingLevel::AsWritten ? "" : " level") + ", " +
               ElapsedText(started) + ")";
    std::fprintf(stderr, "%s\n", files.Shown(summary).c_str());
  }
  return 0;
}

}  // namespace

int RunIndex(const std::vector<std::string>& args) {
  return RunReportingErrors("index", kIndexUsage, [&](CommandFiles& files) {
    // Help is looked for before Index parses anything, so it works without --out or an input. The
    // search stops at "--", after which --help is an ordinary argument.
    for (const std::string& arg : args) {
      if (arg == "--")
        break;
      if (arg == "--help" || arg == "-h") {
        std::fputs(kIndexUsage, stdout);
        return 0;
      }
    }
    return Index(args, files);
  });
}

}  // namespace korvane::cli
