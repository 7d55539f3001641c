#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "cli/PairBlockRows.h"
#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

using PairBlocks = ScratchFolder;

struct Pair {
  int a;
  int b;
  double distance;
};

// The files under a folder, relative names with their bytes, sorted.
std::vector<std::pair<std::string, std::string>> Tree(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.is_regular_file())
      files.emplace_back(std::filesystem::relative(e.path(), folder).string(), ReadBytes(e.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

void WritePairs(const std::string& folder, int blockSize, const std::vector<Pair>& pairs,
                std::size_t spillBytes) {
  // Ids "<n> t<n>", held until the rows are written, as near holds them.
  std::vector<std::string> texts;
  for (int n = 0; n <= 100; ++n)
    texts.push_back(std::to_string(n) + " t" + std::to_string(n));
  std::vector<cli::PairBlockRows::Id> ids;
  for (int n = 0; n <= 100; ++n)
    ids.push_back(n == 0 ? cli::PairBlockRows::Id{} : cli::PairBlockRows::SplitId(texts[n]));
  cli::PairBlockRows rows(folder, blockSize, "000000000", spillBytes);
  for (const Pair& p : pairs) {
    char measure[32];
    std::snprintf(measure, sizeof measure, "%g", p.distance);
    rows.Add(ids[p.a], ids[p.b], p.distance, measure);
  }
  EXPECT_EQ(rows.Finish(), static_cast<std::int64_t>(pairs.size()));
}

// A near task's pairs come in whatever order its threads find them, and a
// task may run twice: the block files must be the same bytes whatever the
// order and however often the rows spill to runs on the way.
TEST_F(PairBlocks, BlockFilesAreTheSameWhateverTheOrderAndTheSpills) {
  std::vector<Pair> pairs;
  for (int a = 1; a <= 40; ++a)
    for (int b = a + 1; b <= 40; b += 3)
      pairs.push_back({a, b, (a * b) % 7 * 0.5});
  std::filesystem::create_directories(dir_ / "one");
  WritePairs(Path("one"), 12, pairs, std::size_t{64} << 20);
  const auto expected = Tree(dir_ / "one");
  // Blocks of 12 compounds: 40 compounds give four, each sorted by (k, m).
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(expected[0].first, "000000000/000000000.tsv");
  const std::vector<std::string> first = Lines(expected[0].second);
  EXPECT_EQ(first.front().substr(0, 22), "0000000001\t0000000002\t");
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
  std::mt19937 shuffle(7);
  for (std::size_t spill : {std::size_t{1}, std::size_t{300}, std::size_t{64} << 20}) {
    std::shuffle(pairs.begin(), pairs.end(), shuffle);
    for (Pair& p : pairs)
      std::swap(p.a, p.b);
    const std::string folder = "spill-" + std::to_string(spill);
    std::filesystem::create_directories(dir_ / folder);
    WritePairs(Path(folder), 12, pairs, spill);
    EXPECT_EQ(Tree(dir_ / folder), expected) << "spilling at " << spill << " bytes";
  }
}

// Each compound in order joins the nearest compound kept before it (the
// smaller on a tie), or is kept; a compound that joined draws nobody.
TEST_F(PairBlocks, LeadersJoinTheNearestKeptCompound) {
  const std::vector<Pair> pairs{
      {1, 2, 1.0},               // 2 joins 1
      {2, 3, 1.0},               // 3 is near 2 only, which joined 1: 3 is kept
      {1, 4, 2.0}, {3, 4, 2.0},  // 4 is as near to 1 as to 3: it joins 1
      {1, 5, 1.0}, {3, 5, 0.5},  // 5 joins 3, the nearer
      {2, 6, 1.0},               // 6 is near 2 only: kept, and nobody joins it
  };
  std::filesystem::create_directories(dir_ / "pairs");
  WritePairs(Path("pairs"), 3, pairs, std::size_t{64} << 20);
  const CliResult leaders = Run({"leaders", "pairs", "--labels", ".", "--block-size", "3"});
  ASSERT_EQ(leaders.status, 0) << leaders.err;
  EXPECT_EQ(leaders.out, "6\n");
  EXPECT_EQ(ReadBytes(dir_ / "labels-000000000.tsv"), "2\t1\t1\n");
  EXPECT_EQ(ReadBytes(dir_ / "labels-000000000-leaders.tsv"), "1\t1\t0\n3\t3\t0\n");
  EXPECT_EQ(ReadBytes(dir_ / "labels-000000001.tsv"), "4\t1\t2\n5\t3\t0.5\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "labels-000000001-leaders.tsv"));

  // A pair's group is its first compound's, else its second's; a member
  // row goes to the block of its group.
  std::filesystem::create_directories(dir_ / "members");
  for (const char* block : {"0", "1"}) {
    const CliResult written =
        Run({"pair-block", "pairs", "--block", block, "--block-size", "3", "--out",
             std::string("block-") + block, "--labels", ".", "--members", "members"});
    ASSERT_EQ(written.status, 0) << written.err;
  }
  EXPECT_EQ(ReadBytes(dir_ / "block-0.table"),
            "1\t2\tt1\tt2\t1\t1\n1\t4\tt1\tt4\t2\t1\n1\t5\tt1\tt5\t1\t1\n"
            "2\t3\tt2\tt3\t1\t1\n2\t6\tt2\tt6\t1\t1\n3\t4\tt3\tt4\t2\t3\n3\t5\tt3\tt5\t0.5\t3\n");
  EXPECT_EQ(ReadBytes(dir_ / "block-1.table"), "");
  EXPECT_EQ(Lines(ReadBytes(dir_ / "block-1.lines")).front(), "CPD=4  PROP=  CPD=1  PROP=");
  EXPECT_EQ(ReadBytes(dir_ / "members/000000000/000000000.tsv"),
            "1\t1\tt1\t0\n1\t2\tt2\t1\n3\t3\tt3\t0\n");
  EXPECT_EQ(ReadBytes(dir_ / "members/000000000/000000001.tsv"), "1\t4\tt4\t2\n3\t5\tt5\t0.5\n");
}

TEST_F(PairBlocks, BrokenRowsAndOptionsAreRefused) {
  std::filesystem::create_directories(dir_ / "pairs/000000000");
  std::ofstream(Path("pairs/000000000/x.tsv")) << "0000000001\t0000000002\tnot-hex\t1\ta\tb\n";
  const CliResult leaders = Run({"leaders", "pairs", "--labels", ".", "--block-size", "3"});
  EXPECT_EQ(leaders.status, 1);
  EXPECT_NE(leaders.err.find("pairs/000000000/x.tsv:1: Not a pair row"), std::string::npos)
      << leaders.err;
  const CliResult missing =
      Run({"pair-block", "nowhere", "--block", "0", "--block-size", "3", "--out", "b"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "b.lines"));
  const CliResult both = Run({"near", "v.tsv", "--threshold", "1", "--pair-blocks", "pairs",
                              "--block-size", "3", "--name", "a", "--out", "x"});
  EXPECT_EQ(both.status, 2);
  const CliResult path = Run({"near", "v.tsv", "--threshold", "1", "--pair-blocks", "pairs",
                              "--block-size", "3", "--name", "../a"});
  EXPECT_EQ(path.status, 2);
  EXPECT_NE(path.err.find("without '/'"), std::string::npos) << path.err;
}

}  // namespace
}  // namespace korvane::clitest
