#include <gtest/gtest.h>

#include "support/TempFolderTest.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VocabularyByTheRules.h"
#include "core/EInputError.h"
#include "fragments/FragmentDescriptorRun.h"
#include "fragments/IoSMFReader.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class SmfWriterTest : public TempFolderTest {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // A fragment-list file from blocks of lines, CR LF endings.
  std::string WriteList(const std::vector<std::vector<std::string>>& blocks,
                        bool closeLast = true) {
    std::string path = Path("Mols_Frags.tmp");
    std::ofstream out(path, std::ios::binary);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      for (const std::string& line : blocks[b])
        out << line << "\r\n";
      if (closeLast || b + 1 < blocks.size())
        out << "$$$$\r\n";
    }
    return path;
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static std::vector<std::string> Lines(const std::string& path) {
    std::string text = Slurp(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
      lines.push_back(text.substr(start, at - start));
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
  }

  std::string Build(const std::vector<std::string>& names, std::int32_t compounds,
                    const std::string& list) {
    std::string smf = Path("out.SMF");
    IoSMFReader writer;
    writer.BuildSmfFile(list, smf, names, compounds, true, nullptr, "All fragments");
    EXPECT_TRUE(writer.IsOpen());
    return smf;
  }
};

TEST_F(SmfWriterTest, EthanolAndMethaneGiveTheFourteenLineFile) {
  std::string list = WriteList({{"C-C", "C-O", "C-C-O", "C(C')", "C(C'O')", "O(C')"}, {"C()"}});
  std::vector<std::string> names = {"C-C", "C-O", "C-C-O", "C(C')", "C(C'O')", "O(C')", "C()"};
  std::string smf = Build(names, 2, list);
  const std::string expected =
      "All fragments\r\n"
      "2 7\r\n"
      "Set of Fragments.\r\n"
      "     1.                           C-C\r\n"
      "     2.                           C-O\r\n"
      "     3.                         C-C-O\r\n"
      "     4.                         C(C')\r\n"
      "     5.                       C(C'O')\r\n"
      "     6.                         O(C')\r\n"
      "     7.                           C()\r\n"
      "\r\n"
      "MATRIX: Compound(Line) x Number_of_Fragment(Column).\r\n"
      "1 1 2 1 3 1 4 1 5 1 6 1 \r\n"
      "7 1 \r\n";
  EXPECT_EQ(Slurp(smf), expected);
  EXPECT_EQ(Lines(smf).size(), 14u);
  EXPECT_EQ(Lines(smf)[3].size(), 37u);
}

TEST_F(SmfWriterTest, RowsCountEachColumnOnceInColumnOrder) {
  // Names in column order; the block lists them out of order and repeated,
  // with a line that is no column at all.
  std::vector<std::string> names = {"A", "B", "C", "D"};
  std::string list = WriteList({
      {"D", "B", "D", "x", "D"},  // D three times
      {},                         // only "$$$$": an empty line
      {"x", "y"},                 // nothing among the names: an empty line too
      {"C", "A"},
  });
  auto lines = Lines(Build(names, 4, list));
  ASSERT_EQ(lines.size(), 5u + names.size() + 4u);
  EXPECT_EQ(lines[9], "2 1 4 3 ");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], "");
  EXPECT_EQ(lines[12], "1 1 3 1 ");
}

TEST_F(SmfWriterTest, NamesAreFoundAsTheStringHashFindsThem) {
  // Keys ignore case but hash on the exact letters: "aB" (3073) meets "Ab"
  // (2113) in bucket 3 of ten and counts for it; "a" (bucket 7) does not
  // meet "A" (bucket 5).
  std::string list = WriteList({{"aB", "Ab", "a"}});
  EXPECT_EQ(Lines(Build({"Ab", "A"}, 1, list))[7], "1 2 ");
}

TEST_F(SmfWriterTest, LongNamesAndBigNumbersWidenTheirLines) {
  std::string name31(31, 'N');
  std::string list = WriteList({{name31}});
  auto lines = Lines(Build({name31}, 1, list));
  EXPECT_EQ(lines[3], "     1." + name31);
  EXPECT_EQ(lines[3].size(), 38u);
}

TEST_F(SmfWriterTest, CountsBlocksWhenNotTold) {
  std::string list = WriteList({{"A"}, {}, {"A", "A"}});
  auto lines = Lines(Build({"A"}, 0, list));
  EXPECT_EQ(lines[1], "3 1");
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[6], "1 1 ");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "1 2 ");
}

TEST_F(SmfWriterTest, NoNamesGiveEmptyLineThenMatrix) {
  auto lines = Lines(Build({}, 2, WriteList({{}, {}})));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "2 0");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "MATRIX: Compound(Line) x Number_of_Fragment(Column).");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");
}

TEST_F(SmfWriterTest, ListEndingInsideABlockEndsTheBlock) {
  auto lines = Lines(Build({"A", "B"}, 2, WriteList({{"A"}, {"B", "B"}}, false)));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[7], "1 1 ");
  EXPECT_EQ(lines[8], "2 2 ");
}

TEST_F(SmfWriterTest, WithoutRebuildAnExistingFileIsOpenedUnchanged) {
  std::string smf = Path("out.SMF");
  { std::ofstream(smf, std::ios::binary) << "old\r\n"; }
  IoSMFReader writer;
  std::vector<std::string> names = {"A"};
  writer.BuildSmfFile(WriteList({{"A"}}), smf, names, 1, false, nullptr, "All fragments");
  EXPECT_EQ(Slurp(smf), "old\r\n");
  ASSERT_TRUE(writer.IsOpen());
  std::string line;
  ASSERT_TRUE(writer.SmfText()->ReadLine(line));
  EXPECT_EQ(line, "old");
  writer.CloseSmf();
  EXPECT_FALSE(writer.IsOpen());
}

TEST_F(SmfWriterTest, FailedBuildLeavesTheOldFileAndNoTemporary) {
  std::string smf = Path("out.SMF");
  { std::ofstream(smf, std::ios::binary) << "old\r\n"; }
  IoSMFReader writer;
  std::vector<std::string> names = {"A"};
  EXPECT_THROW(writer.BuildSmfFile(Path("missing.tmp"), smf, names, 1, true, nullptr, "t"),
               EInputError);
  EXPECT_EQ(Slurp(smf), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST(SortPairs, OrdersPairsByColumn) {
  EXPECT_EQ(IoSMFReader::SortPairs(" 7 1 3 2 5 1"), "3 2 5 1 7 1 ");
  EXPECT_EQ(IoSMFReader::SortPairs("10 4 9 1"), "9 1 10 4 ");  // by value, not text
  EXPECT_EQ(IoSMFReader::SortPairs(""), "");
  // An unpaired last token stays last instead of reading past the line.
  EXPECT_EQ(IoSMFReader::SortPairs("5 1 2 1 1"), "2 1 5 1 1 ");
  EXPECT_EQ(IoSMFReader::SplitBlanks("  1\t2  3 "), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(SmfWriterTest, CollectedNamesFollowTheHashOrder) {
  // Hash codes 65, 66, 75, 85 fall into buckets 5, 6, 5, 5 of ten: the later
  // names of a bucket come first.
  std::string list = WriteList({{"A", "B"}, {"K", "A", "U"}, {}});
  EXPECT_EQ(CollectFragmentNames(list, nullptr), (std::vector<std::string>{"U", "K", "A", "B"}));
  // Names that differ in case are one name when their buckets meet.
  EXPECT_EQ(CollectFragmentNames(WriteList({{"Ab", "aB", "A", "a"}}), nullptr),
            (std::vector<std::string>{"Ab", "A", "a"}));
  EXPECT_TRUE(CollectFragmentNames(WriteList({}), nullptr).empty());
  EXPECT_TRUE(CollectFragmentNames(WriteList({{}, {}}), nullptr).empty());
}

// A line that the hash took for a case variant is asked again at each later
// line of the same text: once the table has grown the two may lie in
// different buckets, and then the text becomes a name of its own.
TEST_F(SmfWriterTest, CollectedNamesAskAgainForCaseVariantsOnceTheTableHasGrown) {
  // Names without letters have no case variants; nine of them after one
  // name grow the table from 10 to 21 buckets, eight more to 43.
  std::vector<std::string> grow1, grow2;
  for (int k = 10; k < 19; ++k)
    grow1.push_back(std::to_string(k));
  for (int k = 19; k < 27; ++k)
    grow2.push_back(std::to_string(k));
  std::vector<std::string> amid = {"aB"};
  amid.insert(amid.end(), grow1.begin(), grow1.end());
  amid.push_back("aB");
  // "Ab" and "aB" meet in a bucket of 10 only; "cNnaN" and "CnnAn" of 10 and
  // of 21, not of 43.
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> blocks;
    const char* variant;
    bool ownName;
  } cases[] = {
      {"asked again after growth", {{"Ab", "aB"}, grow1, {"aB"}}, "aB", true},
      {"grown amid a block", {{"Ab"}, amid}, "aB", true},
      {"asked again before growth only", {{"Ab", "aB"}, {"aB"}, grow1}, "aB", false},
      {"still in one bucket after growth", {{"cNnaN", "CnnAn"}, grow1, {"CnnAn"}}, "CnnAn", false},
      {"parted by the second growth",
       {{"cNnaN", "CnnAn"}, grow1, {"CnnAn"}, grow2, {"CnnAn"}},
       "CnnAn",
       true},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> names = CollectFragmentNames(WriteList(c.blocks), nullptr);
    // Also the order: the names come as the hash iterates them.
    EXPECT_EQ(names, testing::VocabularyByTheRules(c.blocks)) << c.what;
    EXPECT_EQ(std::count(names.begin(), names.end(), c.variant), c.ownName ? 1 : 0) << c.what;
  }
}

}  // namespace
}  // namespace korvane
