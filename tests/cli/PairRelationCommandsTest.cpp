/*
 * Checks what find and clean make of the relation between two paired records: same, stereoisomers,
 * isotopologues, other or unknown. Most tests run on relation_pairs.sdf, whose expected pairs are
 * spelled out in the first one; the counts, table rows and deleted compounds in the later ones
 * follow from that list. One test goes past fixed texts and computes each relation again from the
 * two records alone, through RdkitStructureKeys and RelationOf.
 */
#include <algorithm>

#include "support/CliHarness.h"
#include "analysis/PairRelations.h"
#include "analysis/PairRelation.h"
#include "rdkit/RdkitStructureKeys.h"
#include "support/FixtureMolBlocks.h"

namespace korvane::clitest {
namespace {

// relation_pairs.sdf: tests/data/make/relation_pairs.py says what each
// record is. Its 2D records pair up by fragment counts as below; the 3D ones
// (explicit hydrogens) and the labelled chloroform pair with nothing here.
using PairRelationCommands = ScratchFolder;

// Each pair is one line: the two numbers, the relation and, where a stereocentre or bond is left
// open, a detail naming the record. A group of four such as 1 to 4 gives six lines.
TEST_F(PairRelationCommands, FindRelationPrintsEachPairOnceWithWhatItIs) {
  const CliResult r = Run({"find", Fixture("relation_pairs.sdf"), "--relation", "--as-written"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                              "1\t2\tstereoisomers",
                              "1\t3\tstereoisomers\tstereo undefined in 3",
                              "1\t4\tsame",
                              "2\t3\tstereoisomers\tstereo undefined in 3",
                              "2\t4\tstereoisomers",
                              "3\t4\tstereoisomers\tstereo undefined in 3",
                              "5\t6\tstereoisomers",
                              "5\t7\tstereoisomers\tstereo undefined in 7",
                              "6\t7\tstereoisomers\tstereo undefined in 7",
                              "8\t9\tstereoisomers",
                              "8\t10\tsame",
                              "9\t10\tstereoisomers",
                              "11\t12\tisotopologues",
                              "13\t14\tother",
                              "15\t16\tunknown",
                          }));
  // Each record RDKit refuses is named with its line and the reason.
  EXPECT_NE(r.err.find("relation_pairs.sdf, compound 15 (line 356): RDKit cannot read the "
                       "structure (Explicit valence"),
            std::string::npos)
      << r.err;
  // A refused record still takes part in its pair: 15 and 16 appear above as "unknown" and the run
  // ends with status 0.
  EXPECT_NE(r.err.find("compound 16 (line 376)"), std::string::npos) << r.err;
}

// The summary counts are those of the list above: 1 to 4 give six pairs, 5 to 7 and 8 to 10 three
// each, and the last three groups one each, 15 in 6 groups. Only 4 and 10 are "same" as an earlier
// record, hence the 2 that clean would remove.
TEST_F(PairRelationCommands, FindKeepsItsPairLinesAndCountsRelationsInTheSummary) {
  const std::string sdf = Fixture("relation_pairs.sdf");
  const CliResult r = Run({"find", sdf, "--relation", "--as-written"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 15u);  // each pair once, with its relation
  EXPECT_NE(r.err.find("relation_pairs.sdf: 20 records read, 15 pairs in 6 groups (2 same, 10 "
                       "stereoisomers, 1 isotopologues, 1 other, 1 unknown); 2 compounds that "
                       "clean --keep-first would remove ("),
            std::string::npos)
      << r.err;
  // Without --relation (or with --no-relation) no RDKit pass: the pair lines
  // as the window logs them.
  const CliResult plain = Run({"find", sdf, "--as-written"});
  const std::vector<std::string> lines = Lines(plain.out);
  // Without relations a pair takes two lines, one for each order of its compounds, so 15 pairs
  // make 30.
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], "CPD=1  PROP=  CPD=2  PROP=");
  // The output must match byte for byte, so leaving the option out and --no-relation mean the
  // same.
  EXPECT_EQ(Run({"find", sdf, "--no-relation", "--as-written"}).out, plain.out);
  EXPECT_EQ(plain.err.find("RDKit"), std::string::npos) << plain.err;
  // Without relations the count goes by descriptors, where each group keeps one compound: 16
  // paired records less 6 groups leave 10.
  EXPECT_NE(plain.err.find("15 pairs in 6 groups; 10 compounds that clean --keep-first "
                           "--by-descriptors would remove ("),
            std::string::npos)
      << plain.err;
}

TEST_F(PairRelationCommands, TableHasARelationColumnWithRelation) {
  const CliResult r =
      Run({"find", Fixture("relation_pairs.sdf"), "--relation", "--table", "-", "--quiet",
                          "--as-written"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = Lines(r.out);
  // One heading and 15 pairs.
  ASSERT_EQ(rows.size(), 16u) << r.out;
  EXPECT_EQ(rows[0], "cpd1\tcpd2\ttitle1\ttitle2\tdistance\tgroup\trelation\tdetail");
  // With the heading at index 0 this is the thirteenth pair. The group column holds 11, the first
  // compound of the group, and the closing tab belongs to an empty detail.
  EXPECT_EQ(rows[13], "11\t12\tphenol\tphenol-1-13C\t0\t11\tisotopologues\t");
  // The detail --relation prints is a column of its own.
  const CliResult lines = Run({"find", Fixture("relation_pairs.sdf"), "--relation", "--quiet",
                               "--as-written"});
  for (const std::string& line : Lines(lines.out)) {
    const std::vector<std::string> fields = Fields(line);
    ASSERT_GE(fields.size(), 3u) << line;
    // The printed line leaves an empty detail out together with its tab, while the table always
    // has the column. Both are brought to the same form before the comparison.
    const std::string detail = fields.size() > 3 ? fields[3] : "";
    bool found = false;
    for (const std::string& row : rows) {
      const std::vector<std::string> cells = Fields(row);
      // The heading can never match here, as its first cell is "cpd1" and not a number.
      if (cells.size() == 8 && cells[0] == fields[0] && cells[1] == fields[1]) {
        EXPECT_EQ(cells[6], fields[2]) << line;
        EXPECT_EQ(cells[7], detail) << line;
        found = true;
      }
    }
    // A line without a row would otherwise pass, since the checks above run only on a match.
    EXPECT_TRUE(found) << line;
  }
}

TEST_F(PairRelationCommands, CleanKeepFirstDeletesOnlyWhatTheChoiceMerges) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> deleted;
  };
  // By default just the "same" copies go. Each merge option adds its own relation: stereo brings
  // 2, 3, 6, 7 and 9, isotopes 12. By descriptors every later member of a group goes, also 14 and
  // 16, whose relations are "other" and "unknown".
  const std::vector<Case> cases = {
      {{}, {"4", "10"}},
      {{"--merge-stereo"}, {"2", "3", "4", "6", "7", "9", "10"}},
      {{"--merge-isotopes"}, {"4", "10", "12"}},
      {{"--merge-stereo", "--merge-isotopes"}, {"2", "3", "4", "6", "7", "9", "10", "12"}},
      {{"--by-descriptors"}, {"2", "3", "4", "6", "7", "9", "10", "12", "14", "16"}},
  };
  const std::string sdf = Fixture("relation_pairs.sdf");
  for (const Case& c : cases) {
    std::vector<std::string> args = {"clean",   sdf,       "--keep-first", "--out",
                                     "out.SDF", "--quiet", "--as-written"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = Run(args);
    SCOPED_TRACE(c.options.empty() ? "default" : c.options.front());
    EXPECT_EQ(r.status, 0) << r.err;
    // The list has its heading and then the numbers in file order, so a missing, extra or
    // misplaced deletion fails.
    std::vector<std::string> expected = {"List of deleted compounds:"};
    for (const std::string& n : c.deleted)
      expected.push_back("Compound " + n);
    EXPECT_EQ(Lines(r.out), expected);
    const std::string cleaned = ReadBytes(Path("out.SDF"));
    // Each record ends in "$$$$", four signs. Of 20 records the default case deletes 2 and must
    // leave 4 * 18 = 72; a '$' anywhere else in a record of the fixture would upset this count.
    EXPECT_EQ(std::count(cleaned.begin(), cleaned.end(), '$'),
              static_cast<long>(4 * (20 - c.deleted.size())));
  }
}

// relation_classes.sdf (tests/data/make/relation_classes.py): copies with one
// connection table whose coordinates alone make them the same structure or
// stereoisomers. Copies that share one RDKit reading must still get what
// each record read by itself gives.
TEST_F(PairRelationCommands, CopiesThatDifferOnlyByCoordinatesGetWhatTheirOwnReadingsSay) {
  const CliResult r = Run({"find", Fixture("relation_classes.sdf"), "--relation", "--as-written"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  for (const char* expected : {
           "1\t2\tsame",                                  // 3D, jittered
           "1\t3\tstereoisomers",                         // 3D diastereomer, same table
           "1\t4\tsame",                                  // nearly flat centre
           "1\t5\tstereoisomers\tstereo undefined in 5",  // flat centre
           "6\t7\tstereoisomers",                         // E/Z by 2D coordinates
           "6\t8\tsame",                                  // 2D, jittered
           "6\t9\tstereoisomers\tstereo undefined in 9",  // substituent in line
           "6\t10\tsame",                                 // just out of line
           "11\t12\tsame",                                // wedges, jittered
           "11\t13\tstereoisomers",                       // the wedge turned
       }) {
    // These lines are looked up one by one, so their place in the output does not matter. The loop
    // below covers the remaining pairs as well.
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  }
  // Every pair, against the two records read one by one.
  const std::vector<std::vector<std::string>> blocks =
      testing::FixtureMolBlocks(Path("relation_classes.sdf"));
  // A reader apart from the command, given one record at a time, so nothing can be shared between
  // copies here.
  const RdkitStructureKeys rdkit;
  // Five, five and three copies give 10 + 10 + 3 pairs. Without this count, pairs left out by find
  // would go unnoticed by the loop.
  ASSERT_EQ(lines.size(), 23u) << r.out;
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab + 1);
    const int a = std::stoi(line.substr(0, tab));
    const int b = std::stoi(line.substr(tab + 1, tab2 - tab - 1));
    // The blocks are indexed by the compound number itself, without subtracting 1. The second
    // number is the larger, so checking it covers both.
    ASSERT_LT(static_cast<std::size_t>(b), blocks.size());
    const PairRelation alone = RelationOf(rdkit.Compute(blocks[static_cast<std::size_t>(a)]),
                                          rdkit.Compute(blocks[static_cast<std::size_t>(b)]));
    std::string expected =
        std::to_string(a) + '\t' + std::to_string(b) + '\t' + RelationWord(alone.kind);
    // The detail names a record by its number in the file, which the relation itself does not
    // know; a and b supply it.
    const std::string detail = RelationDetail(alone, a, b);
    if (!detail.empty())
      expected += '\t' + detail;
    EXPECT_EQ(line, expected);
  }
}

// Options that cannot hold together are refused with status 2. The message must open with the
// command it concerns and close by pointing to that command's help; args[0] is the command in each
// case.
TEST_F(PairRelationCommands, ChoicesThatContradictAreUsageErrors) {
  const std::string sdf = Fixture("relation_pairs.sdf");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"clean", sdf, "--delete", "2", "--merge-stereo"},
        {"clean", sdf, "--keep-first", "--by-descriptors", "--merge-isotopes"},
        {"find", sdf, "--relation", "--no-relation"}}) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 2) << args.back() << r.err;
    EXPECT_EQ(r.err.rfind("korvane-dupes " + args[0] + ": ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("; see korvane-dupes " + args[0] + " --help\n")) << r.err;
  }
}

}  // namespace
}  // namespace korvane::clitest
