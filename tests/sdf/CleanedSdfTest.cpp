/*
 * Checks the copy of an SD file that leaves out deleted compounds. WriteCleanedSdf takes the
 * source, the target, a flag for each compound and the number of compounds. The tests compare its
 * output byte by byte with a stored file or with another copy. Each test works in a folder of its
 * own, and Listing shows whether anything besides the expected files was left there, also after an
 * error.
 */
#include "sdf/CleanedSdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/EInputError.h"

namespace korvane {
namespace {

const std::string kData = KORVANE_TEST_DATA;

// Binary mode keeps CR LF as it is, which the comparisons depend on. A file that cannot be opened
// reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class CleanedSdf : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane-cleaned-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // Nothing but the files the test made itself.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    // A directory iterator gives the names in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path dir_;
};

TEST_F(CleanedSdf, PathReplacesTheExtension) {
  EXPECT_EQ(CleanedSdfPath("/x/data.sdf"), "/x/data_cleaned.SDF");
  EXPECT_EQ(CleanedSdfPath("/x.y/data"), "/x.y/data_cleaned.SDF");
}

TEST_F(CleanedSdf, LeavesOutDeletedCompoundsWritesCrLfAndDropsTrailingText) {
  // Flags are indexed by compound number from 1, so six compounds need seven entries and entry 0
  // stands for no compound.
  std::vector<bool> present(7, true);
  present[2] = present[5] = false;
  NullProgress progress;
  WriteCleanedSdf(kData + "/clean_six.sdf", Path("out.SDF"), present, 6, progress);
  EXPECT_EQ(ReadBytes(Path("out.SDF")), ReadBytes(kData + "/clean_six_without_2_5.SDF"));
  // Text behind the last record belongs to no record and is not copied.
  {
    // The enclosing braces close the stream, so the text is on disk before the copy reads it.
    std::ofstream copy(Path("tail.sdf"), std::ios::binary);
    copy << ReadBytes(kData + "/clean_six.sdf") << "text after the last record\n";
  }
  WriteCleanedSdf(Path("tail.sdf"), Path("out2.SDF"), present, 6, progress);
  EXPECT_EQ(ReadBytes(Path("out2.SDF")), ReadBytes(kData + "/clean_six_without_2_5.SDF"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"out.SDF", "out2.SDF", "tail.sdf"}));
}

TEST_F(CleanedSdf, WithNothingDeletedCopiesTheFirstCountRecords) {
  NullProgress progress;
  WriteCleanedSdf(kData + "/clean_six.sdf", Path("all.SDF"), std::vector<bool>(7, true), 6,
                  progress);
  const std::string all = ReadBytes(Path("all.SDF"));
  EXPECT_EQ(all.find("text after"), std::string::npos);
  std::size_t records = 0;
  // Counts the record ends including their CR LF, so a separator written with a bare LF would be
  // missed and the count would fall short of six.
  for (std::size_t p = all.find("$$$$\r\n"); p != std::string::npos;
       p = all.find("$$$$\r\n", p + 1))
    ++records;
  EXPECT_EQ(records, 6u);
  WriteCleanedSdf(kData + "/clean_six.sdf", Path("two.SDF"), std::vector<bool>(7, true), 2,
                  progress);
  // The inner find gives the first separator; searching from one character further finds the
  // second. Adding 6 takes in "$$$$" and its CR LF, so the expected text is exactly the first two
  // records.
  EXPECT_EQ(ReadBytes(Path("two.SDF")),
            all.substr(0, all.find("$$$$\r\n", all.find("$$$$") + 1) + 6));
}

TEST_F(CleanedSdf, FewerRecordsThanTheCountIsAnErrorAndWritesNothing) {
  {
    std::ofstream old(Path("out.SDF"), std::ios::binary);
    // An older output file must survive the failed run unchanged.
    old << "previous content\r\n";
  }
  NullProgress progress;
  try {
    // Seven compounds are asked of a file with six, and the error has to name the first one
    // missing.
    WriteCleanedSdf(kData + "/clean_six.sdf", Path("out.SDF"), std::vector<bool>(8, true), 7,
                    progress);
    FAIL() << "no error";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.File(), kData + "/clean_six.sdf");
    EXPECT_GT(e.Line(), 0);
    EXPECT_NE(std::string(e.what()).find("compound 7"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(Path("out.SDF")), "previous content\r\n");
  // No partly written file may be left beside the old one.
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.SDF"});
}

TEST_F(CleanedSdf, MissingSdFileIsAnError) {
  NullProgress progress;
  EXPECT_THROW(WriteCleanedSdf(Path("none.sdf"), Path("out.SDF"), {}, 1, progress), EInputError);
  // With no source to read, not even an empty output file may remain.
  EXPECT_TRUE(Listing().empty());
}

}  // namespace
}  // namespace korvane
