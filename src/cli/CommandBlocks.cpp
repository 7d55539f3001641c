// The Dask driver's per-pair steps of a threshold run, on the rows `near
// --pair-blocks` writes (PairBlockRows): the leader clusters of all pairs
// (`leaders`, one task), then each block's pair lines, pair-table rows and
// group members (`pair-block`, one task per block).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "cli/LevelOption.h"
#include "cli/PairBlockRows.h"
#include "core/EInputError.h"
#include "core/SortedLineMerge.h"
#include "core/TextFileReader.h"
#include "core/TextFileWriter.h"

namespace korvane::cli {

namespace {

constexpr const char* kLeadersUsage =
    "usage: korvane-dupes leaders <pair folder> --labels <folder> --block-size <n>\n"
    "                             [--similarity]\n"
    "  The leader clusters of the pairs near --pair-blocks wrote into <pair\n"
    "  folder>, as find's groups show them: the compounds in order, each joining\n"
    "  the nearest compound already kept (the smaller number on a tie), kept\n"
    "  otherwise. Writes, for each block of n compounds, <folder>/labels-<block>.tsv\n"
    "  (compound, leader and measures to it, for each compound that joined a\n"
    "  cluster) and <folder>/labels-<block>-leaders.tsv (the same for each\n"
    "  leader that some compound joined); prints the number of compounds in a\n"
    "  pair.\n"
    "  --similarity  the pairs carry a similarity (a leader's own row then\n"
    "                shows distance 0 and similarity 1)\n";

constexpr const char* kPairBlockUsage =
    "usage: korvane-dupes pair-block <pair folder> --block <b> --block-size <n>\n"
    "                                --out <prefix> [--labels <folder>]\n"
    "                                [--members <folder>]\n"
    "  Block b of the rows near --pair-blocks wrote into <pair folder>: writes\n"
    "  find's pair lines to <prefix>.lines and its pair-table rows to\n"
    "  <prefix>.table, in compound order, the groups taken from the labels\n"
    "  leaders wrote; each clustered compound's group-table row goes to\n"
    "  <members>/<block of its group>/<b>.tsv.\n";

// The names in a folder, sorted; none when it is not there.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    if (errno == ENOENT)
      return names;
    throw EInputError(folder, 0, std::string("Cannot read the folder: ") + std::strerror(errno));
  }
  while (const dirent* entry = ::readdir(dir))
    names.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The whole files of one block's folder: a file is renamed into place when
// whole, so a temporary or a spilled run is never read.
std::vector<std::string> RowFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const std::string& name : NamesIn(folder)) {
    if (name.ends_with(".tsv"))
      files.push_back(folder + "/" + name);
  }
  return files;
}

// The blocks that some near task wrote to, in order.
std::vector<std::int64_t> Blocks(const std::string& pairFolder) {
  std::vector<std::int64_t> blocks;
  for (const std::string& name : NamesIn(pairFolder)) {
    std::int64_t b = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), b);
    if (error == std::errc() && end == name.data() + name.size())
      blocks.push_back(b);
  }
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

// The folder near --pair-blocks wrote into: a block without pairs has no
// folder in it, but the folder itself must be there, or the output would
// say "no pairs" of a run that lost them.
void RequireFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw EInputError(folder, 0, "No such folder: expected the pair folder of near --pair-blocks");
}

bool Digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A zero-padded number as find writes it.
std::string_view Unpadded(std::string_view padded) {
  const std::size_t first = padded.find_first_not_of('0');
  return first == std::string_view::npos ? padded.substr(padded.size() - 1) : padded.substr(first);
}

void WriteWhole(const std::string& path, const std::string& text) {
  TextFileWriter out(path);
  out.Write(text);
  out.Commit();
}

int Leaders(const std::string& pairFolder, const std::string& labelFolder, std::int64_t blockSize,
            bool similarity) {
  // A compound that joined a cluster; every other compound met is kept.
  std::vector<bool> joined;
  std::vector<bool> leads;
  struct Join {
    std::int64_t n;
    std::int64_t leader;
    std::string measures;
  };
  std::int64_t met = 0;
  const auto mark = [](std::vector<bool>& bits, std::int64_t n) {
    if (static_cast<std::size_t>(n) >= bits.size())
      bits.resize(static_cast<std::size_t>(n) + 1 + bits.size() / 2, false);
    bits[static_cast<std::size_t>(n)] = true;
  };
  const auto has = [](const std::vector<bool>& bits, std::int64_t n) {
    return static_cast<std::size_t>(n) < bits.size() && bits[static_cast<std::size_t>(n)];
  };
  for (const std::int64_t block : Blocks(pairFolder)) {
    const std::vector<std::string> files = RowFiles(pairFolder + "/" + PairBlockRows::Nine(block));
    SortedLineMerge merge(files, PairBlockRows::kKeyLength);
    // Every pair comes both ways round, so each compound met is a k here,
    // with its pairs in order of m; the earlier compounds have their
    // cluster already.
    std::optional<Join> best;
    double bestApart = 0.0;
    // The rows of the compounds that joined are final as they come: only
    // bits are held from block to block.
    std::string joins;
    const auto close = [&] {
      if (best) {
        mark(joined, best->n);
        mark(leads, best->leader);
        joins.append(std::to_string(best->n)).append(1, '\t');
        joins.append(std::to_string(best->leader)).append(1, '\t');
        joins.append(best->measures).append(1, '\n');
      }
      best.reset();
    };
    std::string_view line;
    std::string currentText;
    while (merge.Next(line)) {
      // Half the rows pair k with a later compound: they are passed over
      // unread, the numbers compared as the padded text they are.
      const std::string_view kText = line.substr(0, 10);
      std::optional<PairBlockRows::Row> row;
      if (kText != currentText || line.size() <= PairBlockRows::kKeyLength) {
        // A compound's first row is read whole: it refuses what is no row.
        row = PairBlockRows::Parse(line, merge.Path(), merge.LineNumber());
        close();
        currentText.assign(kText);
        ++met;
      }
      if (line.substr(11, 10) >= kText)
        continue;
      if (!row)
        row = PairBlockRows::Parse(line, merge.Path(), merge.LineNumber());
      if (has(joined, row->m))
        continue;
      if (!best || row->apart < bestApart || (row->apart == bestApart && row->m < best->leader)) {
        best = Join{row->k, row->m, std::string(row->measures)};
        bestApart = row->apart;
      }
    }
    close();
    if (!joins.empty())
      WriteWhole(labelFolder + "/labels-" + PairBlockRows::Nine(block) + ".tsv", joins);
  }
  // The leaders that some compound joined, known only now.
  const std::string own = similarity ? "0\t1" : "0";
  std::map<std::int64_t, std::string> byBlock;
  for (std::size_t n = 1; n < leads.size(); ++n) {
    if (leads[n])
      byBlock[(static_cast<std::int64_t>(n) - 1) / blockSize] +=
          std::to_string(n) + '\t' + std::to_string(n) + '\t' + own + '\n';
  }
  for (const auto& [block, rows] : byBlock)
    WriteWhole(labelFolder + "/labels-" + PairBlockRows::Nine(block) + "-leaders.tsv", rows);
  std::printf("%lld\n", static_cast<long long>(met));
  return 0;
}

struct Label {
  std::int64_t leader = 0;
  std::string measures;
};

// Every clustered compound's leader, as leaders wrote them.
std::unordered_map<std::int64_t, Label> ReadLabels(const std::string& folder) {
  std::unordered_map<std::int64_t, Label> labels;
  std::string line;
  for (const std::string& name : NamesIn(folder)) {
    if (!name.starts_with("labels-") || !name.ends_with(".tsv"))
      continue;
    TextFileReader rows(folder + "/" + name);
    while (rows.ReadLine(line)) {
      const std::size_t a = line.find('\t');
      const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
      std::int64_t n = 0;
      Label label;
      if (b == std::string::npos ||
          std::from_chars(line.data(), line.data() + a, n).ptr != line.data() + a ||
          std::from_chars(line.data() + a + 1, line.data() + b, label.leader).ptr !=
              line.data() + b)
        throw EInputError(rows.Path(), rows.LineNumber(),
                          "Not a label row: expected compound, leader and measures");
      label.measures = line.substr(b + 1);
      labels.emplace(n, std::move(label));
    }
  }
  return labels;
}

int PairBlock(const std::string& pairFolder, std::int64_t block, std::int64_t blockSize,
              const std::string& prefix, const std::optional<std::string>& labelFolder,
              const std::optional<std::string>& memberFolder) {
  const std::unordered_map<std::int64_t, Label> labels =
      labelFolder ? ReadLabels(*labelFolder) : std::unordered_map<std::int64_t, Label>();
  const auto labelOf = [&](std::int64_t n) -> const Label* {
    const auto found = labels.find(n);
    return found == labels.end() ? nullptr : &found->second;
  };
  SortedLineMerge merge(RowFiles(pairFolder + "/" + PairBlockRows::Nine(block)),
                        PairBlockRows::kKeyLength);
  TextFileWriter lines(prefix + ".lines");
  TextFileWriter table(prefix + ".table");
  std::string lineText, tableText;
  std::map<std::int64_t, std::string> members;
  std::string_view text;
  std::string previousK;
  while (merge.Next(text)) {
    // Most rows only make a pair line: their numbers are taken as the
    // padded text they are, without reading the row further.
    if (text.size() <= PairBlockRows::kKeyLength)
      PairBlockRows::Parse(text, merge.Path(), merge.LineNumber());  // says what is wrong
    const std::string_view kPadded = text.substr(0, 10);
    const std::string_view mPadded = text.substr(11, 10);
    if (!Digits(kPadded) || !Digits(mPadded) || text[10] != '\t')
      PairBlockRows::Parse(text, merge.Path(), merge.LineNumber());
    const std::string_view k = Unpadded(kPadded), m = Unpadded(mPadded);
    lineText.append("CPD=").append(k).append("  PROP=  CPD=").append(m).append("  PROP=\n");
    if (lineText.size() >= (std::size_t{1} << 20)) {
      lines.Write(lineText);
      lineText.clear();
    }
    // A pair's table row comes from its row with the smaller compound
    // first; a compound's member row from its first row.
    const bool firstOfK = kPadded != previousK;
    if (mPadded < kPadded && !firstOfK)
      continue;
    previousK.assign(kPadded);
    const PairBlockRows::Row row = PairBlockRows::Parse(text, merge.Path(), merge.LineNumber());
    const Label* own = labelOf(row.k);
    if (row.m > row.k) {
      // The pair's group is that of its first compound, else that of its
      // second, else none: two compounds may be near while each leads or
      // joins another cluster.
      const Label* other = own ? nullptr : labelOf(row.m);
      tableText.append(k).append(1, '\t').append(m).append(1, '\t');
      tableText.append(row.titleK).append(1, '\t').append(row.titleM).append(1, '\t');
      tableText.append(row.measures).append(1, '\t');
      if (own || other)
        tableText.append(std::to_string(own ? own->leader : other->leader));
      tableText.append(1, '\n');
      if (tableText.size() >= (std::size_t{1} << 20)) {
        table.Write(tableText);
        tableText.clear();
      }
    }
    // A compound's row of the group table, from its first row.
    if (firstOfK && own && memberFolder) {
      members[(own->leader - 1) / blockSize]
          .append(std::to_string(own->leader))
          .append(1, '\t')
          .append(k)
          .append(1, '\t')
          .append(row.titleK)
          .append(1, '\t')
          .append(own->measures)
          .append(1, '\n');
    }
  }
  lines.Write(lineText);
  table.Write(tableText);
  lines.Commit();
  table.Commit();
  for (const auto& [groupBlock, rows] : members) {
    const std::string folder = *memberFolder + "/" + PairBlockRows::Nine(groupBlock);
    PairBlockRows::MakeFolder(folder);
    WriteWhole(folder + "/" + PairBlockRows::Nine(block) + ".tsv", rows);
  }
  return 0;
}

std::int64_t BlockSize(const CliArgs& a) {
  const std::optional<int> size = a.IntValue("--block-size", 1, 2'000'000'000);
  if (!size)
    throw CliUsageError("--block-size <n> is needed");
  return *size;
}

}  // namespace

int RunLeaders(const std::vector<std::string>& args) {
  return RunReportingErrors("leaders", kLeadersUsage, [&](CommandFiles&) {
    std::vector<std::string> rest = args;
    const bool similarity = TakeFlag(rest, "--similarity");
    const CliArgs a(rest, {"--labels", "--block-size"});
    if (a.Help()) {
      std::fputs(kLeadersUsage, stdout);
      return 0;
    }
    a.ExpectPositional(1, "<pair folder>");
    if (!a.Value("--labels"))
      throw CliUsageError("--labels <folder> is needed");
    RequireFolder(a.Positional()[0]);
    return Leaders(a.Positional()[0], *a.Value("--labels"), BlockSize(a), similarity);
  });
}

int RunPairBlock(const std::vector<std::string>& args) {
  return RunReportingErrors("pair-block", kPairBlockUsage, [&](CommandFiles&) {
    const CliArgs a(args, {"--block", "--block-size", "--out", "--labels", "--members"});
    if (a.Help()) {
      std::fputs(kPairBlockUsage, stdout);
      return 0;
    }
    a.ExpectPositional(1, "<pair folder>");
    const std::optional<int> block = a.IntValue("--block", 0, 2'000'000'000);
    if (!block || !a.Value("--out"))
      throw CliUsageError("--block <b> and --out <prefix> are needed");
    RequireFolder(a.Positional()[0]);
    return PairBlock(a.Positional()[0], *block, BlockSize(a), *a.Value("--out"),
                     a.Value("--labels"), a.Value("--members"));
  });
}

}  // namespace korvane::cli
