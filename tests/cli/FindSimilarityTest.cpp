// find and report with --similarity: the pairs, the similarity column, the
// summary's measure, and the refusals of values outside (0, 1].

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

using FindSimilarity = ScratchFolder;

// Rows of the pair table without the header, as "cpd1 cpd2 similarity".
std::vector<std::string> PairsWithSimilarity(const std::string& table) {
  std::vector<std::string> rows;
  const std::vector<std::string> lines = Lines(table);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> fields = Fields(lines[k]);
    rows.push_back(fields[0] + " " + fields[1] + " " + fields[5]);
  }
  return rows;
}

TEST_F(FindSimilarity, SimilarityOneIsTheExactDuplicatesAndLowerWidens) {
  const std::string sdf = Fixture("parent_forms.sdf");
  const CliResult exact = Run({"find", sdf, "--table", "exact.tsv"});
  ASSERT_EQ(exact.status, 0) << exact.err;
  const CliResult one = Run({"find", sdf, "--similarity", "1", "--table", "one.tsv"});
  ASSERT_EQ(one.status, 0) << one.err;
  // The same pair lines, but for the two records without atoms (18, 19):
  // equal as empty count rows, yet similar to nothing.
  const std::string empties = "CPD=18  PROP=  CPD=19  PROP=\nCPD=19  PROP=  CPD=18  PROP=\n";
  ASSERT_GE(exact.out.size(), empties.size());
  EXPECT_EQ(exact.out.substr(exact.out.size() - empties.size()), empties);
  EXPECT_EQ(one.out, exact.out.substr(0, exact.out.size() - empties.size()));
  EXPECT_EQ(Lines(ReadBytes(Path("one.tsv"))).front(),
            "cpd1\tcpd2\ttitle1\ttitle2\tdistance\tsimilarity\tgroup");
  const std::vector<std::string> onePairs = PairsWithSimilarity(ReadBytes(Path("one.tsv")));
  ASSERT_FALSE(onePairs.empty());
  for (const std::string& row : onePairs)
    EXPECT_EQ(row.substr(row.rfind(' ') + 1), "1") << row;
  EXPECT_NE(one.err.find("(structure level, similarity >= 1, "), std::string::npos) << one.err;

  // The amine against its salts: 55 of 56 occurrences shared.
  const CliResult near = Run({"find", sdf, "--similarity", "0.98", "--table", "near.tsv"});
  ASSERT_EQ(near.status, 0) << near.err;
  const std::vector<std::string> nearPairs = PairsWithSimilarity(ReadBytes(Path("near.tsv")));
  EXPECT_NE(std::find(nearPairs.begin(), nearPairs.end(), "1 2 0.982142857142857"),
            nearPairs.end());
  EXPECT_GT(nearPairs.size(), onePairs.size());
  // One step above that similarity, the pair is gone.
  const CliResult above =
      Run({"find", sdf, "--similarity", "0.9821428571428572", "--table", "above.tsv"});
  ASSERT_EQ(above.status, 0) << above.err;
  const std::vector<std::string> abovePairs = PairsWithSimilarity(ReadBytes(Path("above.tsv")));
  EXPECT_EQ(std::find(abovePairs.begin(), abovePairs.end(), "1 2 0.982142857142857"),
            abovePairs.end());
}

TEST_F(FindSimilarity, RefusesValuesOutsideTheScaleAndTwoMeasures) {
  const std::string sdf = Fixture("parent_forms.sdf");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--similarity", "0"}, "--similarity: '0' is not a similarity above 0 and at most 1"},
      {{"--similarity", "1.5"}, "--similarity: '1.5' is not a similarity above 0 and at most 1"},
      {{"--similarity", "nan"}, "--similarity"},
      {{"--similarity", "high"}, "--similarity"},
      {{"--similarity", "0.8", "--threshold", "2"},
       "give one of --threshold and --similarity, not both"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"find", sdf, "--table", "t.tsv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("t.tsv"))) << c.message;
  }
}

// clean --keep-first --similarity removes what find --similarity says it
// would: the group table's kept = 0 rows, each removed compound at least s
// similar to the kept compound that stands for it.
TEST_F(FindSimilarity, CleanRemovesWhatFindSaysWithTheSameSimilarity) {
  const std::string sdf = Fixture("parent_forms.sdf");
  const CliResult find = Run({"find", sdf, "--similarity", "0.98", "--groups", "g.tsv"});
  ASSERT_EQ(find.status, 0) << find.err;
  EXPECT_NE(find.err.find("6 compounds that clean --keep-first --by-descriptors --similarity "
                          "0.98 would remove"),
            std::string::npos)
      << find.err;
  std::vector<std::string> removed;
  const std::vector<std::string> rows = Lines(ReadBytes(Path("g.tsv")));
  ASSERT_EQ(rows.front(), "group\tcpd\ttitle\tkept\tdistance\tsimilarity");
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const std::vector<std::string> f = Fields(rows[k]);
    ASSERT_EQ(f.size(), 6u) << rows[k];
    EXPECT_GE(std::stod(f[5]), 0.98) << rows[k];
    if (f[3] == "0")
      removed.push_back("Compound " + f[1]);
  }
  const CliResult clean = Run(
      {"clean", sdf, "--keep-first", "--by-descriptors", "--similarity", "0.98", "--out", "c.sdf"});
  ASSERT_EQ(clean.status, 0) << clean.err;
  std::vector<std::string> deleted = Lines(clean.out);
  ASSERT_FALSE(deleted.empty());
  deleted.erase(deleted.begin());  // "List of deleted compounds:"
  EXPECT_EQ(deleted, removed);
  EXPECT_EQ(removed.size(), 6u);
  // The page says the same in similarities: the amine's salts at 0.98.
  const CliResult page = Run({"report", sdf, "--similarity", "0.98", "--out", "p.html"});
  ASSERT_EQ(page.status, 0) << page.err;
  const std::string html = ReadBytes(Path("p.html"));
  EXPECT_NE(html.find("similarity &gt;= 0.98"), std::string::npos);
  EXPECT_NE(html.find("smallest similarity 0.98"), std::string::npos);
  EXPECT_NE(html.find("similarity 0.98, distance 1.00 to 1"), std::string::npos);
  EXPECT_EQ(html.find("largest distance"), std::string::npos);
  const CliResult alone = Run({"clean", sdf, "--similarity", "0.98", "--delete", "x"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("--threshold and --similarity go with --keep-first"), std::string::npos);
}

}  // namespace
}  // namespace korvane::clitest
