#include <gtest/gtest.h>

#include "support/TempFolderTest.h"

#include <fstream>
#include <string>
#include <vector>

#include "core/EInputError.h"
#include "core/SortedLineMerge.h"

namespace korvane {
namespace {

class SortedLineMergeTest : public TempFolderTest {
 protected:
  std::string File(const char* name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::vector<std::string> All(SortedLineMerge& merge) {
    std::vector<std::string> lines;
    std::string_view line;
    while (merge.Next(line))
      lines.emplace_back(line);
    return lines;
  }
};

// Lines compare by their key only: on equal keys the earlier file's line
// comes first, whatever follows the key, so the stream does not depend on
// what else the lines hold. CR LF endings and an empty file are taken.
TEST_F(SortedLineMergeTest, GivesEveryLineInKeyOrderTiesToTheEarlierFile) {
  const std::vector<std::string> paths{File("a", "02 z\r\n05 a\r\n09 x\r\n"), File("empty", ""),
                                       File("b", "01 q\n02 a\n05 b\n10 c"), File("c", "03 c\n")};
  SortedLineMerge merge(paths, 2);
  EXPECT_EQ(All(merge), (std::vector<std::string>{"01 q", "02 z", "02 a", "03 c", "05 a", "05 b",
                                                  "09 x", "10 c"}));
  std::string_view line;
  EXPECT_FALSE(merge.Next(line));
}

TEST_F(SortedLineMergeTest, RefusesAFileOutOfOrderNamingItsLine) {
  const std::string bad = File("bad", "01\n04\n03\n");
  SortedLineMerge merge({File("good", "02\n"), bad}, 2);
  try {
    All(merge);
    FAIL() << "an unsorted file was merged";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.File(), bad);
    EXPECT_EQ(e.Line(), 3);
  }
}

TEST_F(SortedLineMergeTest, AMissingFileIsAnInputError) {
  EXPECT_THROW(SortedLineMerge({(dir_ / "none").string()}, 2), EInputError);
}

}  // namespace
}  // namespace korvane
