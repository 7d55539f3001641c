/*
 * Runs the keys command on fixture files and holds its tab-separated rows against what find and
 * near say of the same records. Each test works in a scratch folder: Fixture puts a file there,
 * Run starts the command there, so a relative name such as table.tsv and Path("table.tsv") are one
 * file. PairsOfEqualKeys turns the rows of keys into numbered pairs and TablePairs does the same
 * for find's table, which makes the two comparable. With --vectors a row has five fields, and the
 * norm and the vector in the last two are fed to near.
 */
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/NumberText.h"
#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

using KeysCommand = ScratchFolder;
using Pairs = std::set<std::pair<int, int>>;

// Each pair of records (smaller number first) with equal keys.
Pairs PairsOfEqualKeys(const std::string& rows) {
  // The row number stands for the record number, so n must rise on every line, also on one without
  // a key. Keys A, -, A give the pair (1, 3), not (1, 2).
  std::map<std::string, std::vector<int>> byKey;
  int n = 0;
  for (const std::string& line : Lines(rows)) {
    const std::vector<std::string> f = Fields(line);
    ++n;
    // A skipped record has "-" where its key would be. Grouped like the others, two skipped
    // records would count as equal.
    if (f.size() >= 3 && f[2] != "-")
      byKey[f[2]].push_back(n);
  }
  // A key shared by k records yields k(k-1)/2 pairs: records 1, 4 and 10 give (1, 4), (1, 10) and
  // (4, 10). The test a < b drops a record paired with itself and the mirrored pairs.
  Pairs pairs;
  for (const auto& [key, members] : byKey) {
    for (int a : members)
      for (int b : members)
        if (a < b)
          pairs.emplace(a, b);
  }
  return pairs;
}

// The pairs of find's table (cpd1 < cpd2), with their distance text.
// (cpd1, cpd2) -> distance, or "distance similarity" from a table with a
// similarity column.
std::map<std::pair<int, int>, std::string> TablePairs(const std::string& table) {
  std::map<std::pair<int, int>, std::string> pairs;
  const std::vector<std::string> lines = Lines(table);
  // Without a similarity column the sixth heading is "group", so index 5 exists in either layout.
  // An empty table has no heading to look at.
  const bool similarity = !lines.empty() && Fields(lines[0])[5] == "similarity";
  // Starts at 1 to leave out the heading, whose first cell std::stoi would throw on.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    // The numbers stay as text, so a comparison with near's output also catches a difference in
    // how a distance is written.
    pairs[{std::stoi(f[0]), std::stoi(f[1])}] = similarity ? f[4] + ' ' + f[5] : f[4];
  }
  return pairs;
}

// Keys are made without the vocabulary that find builds over the whole
// file; on every fixture set they must still pair exactly the records exact
// find pairs, with --normalize and --skip-bad too.
TEST_F(KeysCommand, EqualKeysAreExactlyThePairsOfFind) {
  struct Case {
    std::string fixture;
    std::vector<std::string> options;
  };
  // The options of a case go to both commands, so that find and keys read the records in the same
  // way.
  const std::vector<Case> cases{
      {"frag_duplicates.sdf", {}},
      {"find_pair_3_8.sdf", {}},
      {"relation_pairs.sdf", {}},
      {"relation_pairs.sdf", {"--normalize"}},
      {"norm_rings.sdf", {}},
      {"norm_rings.sdf", {"--normalize"}},
      {"ten_structures_v2000.sdf", {}},
      {"ten_structures_v3000.sdf", {}},
      {"clean_six.sdf", {}},
      {"skip_bad_47.sdf", {"--skip-bad"}},
      {"layout_3d.sdf", {}},
      {"depict_examples.sdf", {}},
  };
  for (const Case& c : cases) {
    const std::string sdf = Fixture(c.fixture);
    std::vector<std::string> find{"find", sdf, "--quiet", "--table", "table.tsv"};
    find.insert(find.end(), c.options.begin(), c.options.end());
    const CliResult found = Run(find);
    // Must stop the test: the next step reads table.tsv, and after a failed find that could still
    // be the table of the case before.
    ASSERT_EQ(found.status, 0) << c.fixture << ": " << found.err;
    Pairs expected;
    // Only the pair counts here, as keys prints no distance.
    for (const auto& [pair, distance] : TablePairs(ReadBytes(Path("table.tsv"))))
      expected.insert(pair);

    std::vector<std::string> keys{"keys", sdf};
    keys.insert(keys.end(), c.options.begin(), c.options.end());
    const CliResult rows = Run(keys);
    ASSERT_EQ(rows.status, 0) << c.fixture << ": " << rows.err;
    // Comparing whole sets fails both on a pair that keys misses and on one that it makes up.
    EXPECT_EQ(PairsOfEqualKeys(rows.out), expected)
        << c.fixture << " " << ::testing::PrintToString(c.options);
  }
}

// Two ranges that meet at a cut must give, one after the other, the bytes of the run over the
// whole file. A record that the cut falls into thus comes out once, whole, in one of the two.
TEST_F(KeysCommand, RangesOnTheCommandLineSplitTheRowsOfTheWholeFile) {
  const std::string sdf = Fixture("frag_duplicates.sdf");
  const CliResult whole = Run({"keys", sdf, "--vectors"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::vector<std::string> rows = Lines(whole.out);
  ASSERT_EQ(rows.size(), 8u);
  for (const std::string& row : rows)
    EXPECT_EQ(Fields(row).size(), 5u) << row;
  // Cuts at a record's first byte, one byte after it and inside a line.
  for (const char* cut : {"866", "867", "2000"}) {
    const CliResult before = Run({"keys", sdf, "--vectors", "--range", std::string("0:") + cut});
    // This half goes through --out, which also checks that the file gets the rows and standard
    // output nothing.
    const CliResult after =
        Run({"keys", sdf, "--vectors", "--range", std::string(cut) + ":", "--out", "after.tsv"});
    ASSERT_EQ(before.status, 0) << before.err;
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, "");
    // The first field of a row is its record's offset, so equal bytes also mean that a range
    // starting at 866 still counts offsets from the start of the file.
    EXPECT_EQ(before.out + ReadBytes(Path("after.tsv")), whole.out) << cut;
  }
  // The end 3 lies before the start 9: a usage error with status 2, where a damaged or refused
  // file gives 1.
  const CliResult bad = Run({"keys", sdf, "--range", "9:3"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("before the start"), std::string::npos) << bad.err;
  const CliResult help = Run({"keys", "--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 looks at the start of the text only, so this means "begins with".
  EXPECT_EQ(help.out.rfind("usage: korvane-dupes keys", 0), 0u) << help.out;
}

// One damaged record ends the run with status 1, or with --skip-bad is reported and passed over
// with status 0.
TEST_F(KeysCommand, DamagedRecordNamesTheFileAndItsOffset) {
  const std::string sdf = Fixture("find_bad_atom.sdf");
  const CliResult r = Run({"keys", sdf, "--as-written"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind(sdf + ": the record at byte ", 0), 0u) << r.err;
  const CliResult skipped = Run({"keys", sdf, "--skip-bad", "--as-written"});
  EXPECT_EQ(skipped.status, 0) << skipped.err;
  // The skipped record keeps a row with "-" in its last two fields. PairsOfEqualKeys relies on
  // that row to number the records after it.
  EXPECT_NE(skipped.out.find("\t-\t-\n"), std::string::npos) << skipped.out;
  EXPECT_NE(skipped.err.find("it is skipped"), std::string::npos) << skipped.err;
}

// Ranges are offsets into the SD text: a compressed file or a stream is
// refused by name instead of being read as one broken record.
TEST_F(KeysCommand, GzipFilesAndStreamsAreRefusedByName) {
  const std::string gz = Path("records.sdf.gz");
  // The length 4 is needed because the bytes end in a NUL, at which a plain C string would stop.
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // command runs.
  std::ofstream(gz, std::ios::binary) << std::string("\x1f\x8b\x08\x00", 4) << "rest";
  const CliResult packed = Run({"keys", gz});
  EXPECT_EQ(packed.status, 1);
  EXPECT_EQ(packed.err.rfind(gz + ": a gzip file", 0), 0u) << packed.err;

  const std::string fifo = Path("records.fifo");
  // Nobody writes to this FIFO, and an ordinary open for reading would wait for a writer. The
  // command has to refuse it by its type first, or the test hangs.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const CliResult stream = Run({"keys", fifo});
  EXPECT_EQ(stream.status, 1);
  EXPECT_EQ(stream.err.rfind(fifo + ": not a regular file", 0), 0u) << stream.err;
}

// An output named like the input would destroy the very file being read.
TEST_F(KeysCommand, OutputsOntoTheInputAreRefusedAndNearReadsStandardInput) {
  const std::string sdf = Fixture("find_four.sdf");
  // Opening a file for output empties it, so the refusal must come before that. The status alone
  // would not show it; the bytes are compared too.
  const std::string before = ReadBytes(sdf);
  for (const char* option : {"--out", "--texts"}) {
    const CliResult r = Run({"keys", sdf, option, sdf});
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_NE(r.err.find("Refused to write"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(sdf), before) << option;
  }
  // near's rows: the offset as id, the norm and the vector of keys' rows.
  const CliResult keys = Run({"keys", sdf, "--vectors"});
  ASSERT_EQ(keys.status, 0) << keys.err;
  std::string vectors;
  for (const std::string& line : Lines(keys.out)) {
    const std::vector<std::string> f = Fields(line);
    ASSERT_EQ(f.size(), 5u) << line;
    // Fields 0, 3 and 4 are the offset, the norm and the vector, the three columns near takes.
    vectors += f[0] + "\t" + f[3] + "\t" + f[4] + "\n";
  }
  std::ofstream(Path("v.tsv"), std::ios::binary) << vectors;
  const CliResult onto = Run({"near", Path("v.tsv"), "--threshold", "1", "--out", Path("v.tsv")});
  EXPECT_EQ(onto.status, 1);
  // The same rule for near: its input survives being named as its output.
  EXPECT_EQ(ReadBytes(Path("v.tsv")), vectors);

  const CliResult fromFile = Run({"near", Path("v.tsv"), "--threshold", "1"});
  // Here "-" stands for standard input, and the rows piped in must give the same bytes as the rows
  // read by name.
  const CliResult fromStdin =
      RunShell("cat " + Quote(Path("v.tsv")) + " | ", {"near", "-", "--threshold", "1"}, "");
  EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
  EXPECT_EQ(fromStdin.out, fromFile.out);
}

// near on the vectors of keys gives find's threshold and similarity pairs
// with the very texts of find's table, within one set and between two, and
// the similarity is the quotient of the two counts it gives.
TEST_F(KeysCommand, NearGivesThePairsOfFindWithTheirDistancesAndSimilarities) {
  for (const std::string fixture : {"frag_duplicates.sdf", "relation_pairs.sdf"}) {
    const std::string sdf = Fixture(fixture);
    const CliResult rows = Run({"keys", sdf, "--vectors"});
    ASSERT_EQ(rows.status, 0) << rows.err;
    std::string all, odd, even;
    int n = 0;
    for (const std::string& line : Lines(rows.out)) {
      const std::vector<std::string> f = Fields(line);
      // The record number replaces the offset as id, so that near's pairs carry the numbers find's
      // table uses.
      const std::string row = std::to_string(++n) + '\t' + f[3] + '\t' + f[4] + '\n';
      all += row;
      (n % 2 ? odd : even) += row;
    }
    // The rows are written once whole and once split by odd and even number, for near within one
    // set and near between two.
    std::ofstream(Path("all.tsv")) << all;
    std::ofstream(Path("odd.tsv")) << odd;
    std::ofstream(Path("even.tsv")) << even;
    const std::vector<std::pair<std::string, std::string>> measures{
        {"--threshold", "0"},    {"--threshold", "1"},    {"--threshold", "1.5"},
        {"--threshold", "2.5"},  {"--threshold", "4"},    {"--similarity", "1"},
        {"--similarity", "0.9"}, {"--similarity", "0.7"}, {"--similarity", "0.35"}};
    for (const auto& [option, t] : measures) {
      const bool similarity = option == "--similarity";
      const CliResult found = Run({"find", sdf, "--quiet", option, t, "--table", "t.tsv"});
      ASSERT_EQ(found.status, 0) << found.err;
      const auto expected = TablePairs(ReadBytes(Path("t.tsv")));
      // Both near runs fill one map. The second writes over the pairs of the first, so a text that
      // differs between one set and two shows up against find's table.
      std::map<std::pair<int, int>, std::string> got;
      for (const auto& args : std::vector<std::vector<std::string>>{
               {"near", "all.tsv"}, {"near", "odd.tsv", "even.tsv"}}) {
        std::vector<std::string> near = args;
        near.insert(near.end(), {option, t});
        const CliResult pairs = Run(near);
        ASSERT_EQ(pairs.status, 0) << pairs.err;
        for (const std::string& line : Lines(pairs.out)) {
          const std::vector<std::string> f = Fields(line);
          const int a = std::stoi(f[0]), b = std::stoi(f[1]);
          // Three arguments mean two files, one with odd and one with even numbers. A pair such as
          // 1 and 3 would come from a single file, which near between two sets must not print.
          if (args.size() == 3 && a % 2 == b % 2)
            ADD_FAILURE() << "a pair within one of two files: " << line;
          if (!similarity) {
            // The smaller number goes first, as in TablePairs, whichever way round near prints the
            // pair.
            got[{std::min(a, b), std::max(a, b)}] = f[2];
            continue;
          }
          ASSERT_EQ(f.size(), 6u) << line;
          // The casts keep this from being an integer division, which would make 7 / 10 zero. The
          // quotient is compared as text.
          EXPECT_EQ(f[3], FloatToStr(static_cast<double>(std::stoll(f[4])) /
                                     static_cast<double>(std::stoll(f[5]))))
              << line;
          // Same form as TablePairs makes from a table with a similarity column: distance, space,
          // similarity.
          got[{std::min(a, b), std::max(a, b)}] = f[2] + ' ' + f[3];
        }
      }
      EXPECT_EQ(got, expected) << fixture << ' ' << option << ' ' << t;
    }
  }
}

}  // namespace
}  // namespace korvane::clitest
