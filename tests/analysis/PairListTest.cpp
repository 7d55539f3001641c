/*
 * Checks the text lists of duplicate pairs and deleted compounds, down to the line ends. PairLine
 * makes the lines that the writers put into files and that CleanPairLines reads back, so the
 * spacing it produces is a format shared by both sides. A duplicates list may name a pair in both
 * directions, and cleaning keeps the direction met first. The tests that write files work in a
 * folder of their own, while the others compare strings in memory.
 */
#include "analysis/PairList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/EInputError.h"
#include "analysis/DeletedList.h"

namespace korvane {
namespace {

// Read in binary so that \r\n is compared as stored. A file that cannot be opened gives an empty
// string, which then fails the comparison.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PairListFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time out of each
    // other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane-pairlist-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST(PairLine, HasTwoBlanksBeforeEachFieldAfterTheFirst) {
  EXPECT_EQ(PairLine(3, "60.05", 8, "60.05"), "CPD=3  PROP=60.05  CPD=8  PROP=60.05");
  EXPECT_EQ(PairLine(12, "", 4, ""), "CPD=12  PROP=  CPD=4  PROP=");
}

TEST_F(PairListFiles, DuplicatesListHeaderWithAndWithoutDescriptorFile) {
  const std::vector<std::string> lines{PairLine(3, "", 8, ""), PairLine(8, "", 3, "")};
  WriteDuplicatesList(Path("Dupplicates_List.txt"), "/data/desc.txt", lines);
  EXPECT_EQ(ReadBytes(Path("Dupplicates_List.txt")),
            "LIST OF DUPPLICATES FOUND IN /data/desc.txt :\r\n"
            "CPD=3  PROP=  CPD=8  PROP=\r\n"
            "CPD=8  PROP=  CPD=3  PROP=\r\n");
  // Writing to the same path again replaces the list. With no descriptor file the heading keeps
  // the blanks on both sides of the empty name, hence two before the colon.
  WriteDuplicatesList(Path("Dupplicates_List.txt"), "", {});
  EXPECT_EQ(ReadBytes(Path("Dupplicates_List.txt")), "LIST OF DUPPLICATES FOUND IN  :\r\n");
}

TEST(CleanPairLines, KeepsTheFirstSideOfEachPairInOrder) {
  const std::vector<std::string> lines{PairLine(1, "2", 4, "2"), PairLine(1, "2", 17, "3"),
                                       PairLine(3, "", 8, ""),   PairLine(4, "2", 1, "2"),
                                       PairLine(8, "", 3, ""),   PairLine(17, "3", 1, "2"),
                                       PairLine(17, "3", 4, "2")};
  // A line goes when its reverse came earlier: 4-1 after 1-4, 8-3 after 3-8, 17-1 after 1-17. The
  // last line, 17-4, stays although its larger number is first, because no 4-17 stands before it.
  EXPECT_EQ(CleanPairLines(lines),
            (std::vector<std::string>{lines[0], lines[1], lines[2], lines[6]}));
  EXPECT_TRUE(CleanPairLines({}).empty());
}

TEST(CleanPairLines, ReadsNumbersFromItemsSplitAtRunsOfBlanks) {
  // Property texts that are empty leave "PROP=" as an item of its own, so
  // the second compound is still item 3.
  const std::vector<std::string> lines{"CPD=5   PROP=   CPD=6 PROP=",
                                       "  CPD=6 PROP= CPD=5  PROP=x"};
  // The second line is 6-5, the reverse of 5-6, and is dropped although its property text differs:
  // the compound numbers decide.
  EXPECT_EQ(CleanPairLines(lines), std::vector<std::string>{lines[0]});
}

TEST(CleanPairLines, PropertyTextsWithBlanksDoNotHideTheSecondCompound) {
  // The last two lines carry "CPD=" inside a property text. Taking the first one after compound 12
  // would read 4 instead of 13, and the reversed line would no longer match its partner.
  const std::vector<std::string> lines{
      PairLine(3, "acetic acid", 8, "acetic acid"), PairLine(3, "a b c", 9, ""),
      PairLine(8, "acetic acid", 3, "acetic acid"), PairLine(9, "", 3, "a b c"),
      PairLine(12, "x CPD=4", 13, "CPD=5 y"),       PairLine(13, "CPD=5 y", 12, "x CPD=4")};
  EXPECT_EQ(CleanPairLines(lines), (std::vector<std::string>{lines[0], lines[1], lines[4]}));
}

TEST(CleanPairLines, ALineWithoutTwoCompoundsIsAnError) {
  for (const std::string bad : {"CPD=3  PROP=", "", "CPD=  PROP=  CPD=4  PROP="}) {
    EXPECT_ANY_THROW(CleanPairLines({PairLine(1, "", 2, ""), bad})) << bad;
  }
  try {
    CleanPairLines({PairLine(1, "", 2, ""), "CPD=3"});
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Line(), 2);
  }
}

TEST_F(PairListFiles, CleanedListHasNoHeader) {
  WriteCleanedList(Path("Cleaned_List.txt"), {PairLine(3, "", 8, "")});
  EXPECT_EQ(ReadBytes(Path("Cleaned_List.txt")), "CPD=3  PROP=  CPD=8  PROP=\r\n");
}

TEST(DeletedList, ListsTheDeletedCompoundsUnderItsHeading) {
  // Flags are indexed by compound number and element 0 is unused, so 6 compounds need 7 flags.
  std::vector<bool> present(7, true);
  present[2] = present[5] = false;
  EXPECT_EQ(DeletedListLines(present, 6),
            (std::vector<std::string>{"List of deleted compounds:", "Compound 2", "Compound 5"}));
  EXPECT_EQ(DeletedListLines(std::vector<bool>(7, true), 6),
            std::vector<std::string>{"List of deleted compounds:"});
  // Flags shorter than the count: the compounds beyond count as present.
  EXPECT_EQ(DeletedListLines(present, 40).size(), 3u);
}

}  // namespace
}  // namespace korvane
