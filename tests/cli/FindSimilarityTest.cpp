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
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(lines[k]);
    while (std::getline(in, field, '\t'))
      fields.push_back(field);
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
  const CliResult above = Run({"find", sdf, "--similarity", "0.9821428571428572", "--table",
                               "above.tsv"});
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

}  // namespace
}  // namespace korvane::clitest
