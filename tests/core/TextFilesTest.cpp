/*
 * Writes and reads real files in a temporary folder to check line endings, line counting,
 * replacement on commit and the recognition of one file under several names. The bytes on disk are
 * compared directly, since the reader strips the line endings that the writer adds.
 */
#include <gtest/gtest.h>

#include "support/TempFolderTest.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/EInputError.h"
#include "core/SameFile.h"
#include "core/TextFileReader.h"
#include "core/TextFileWriter.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class TextFiles : public TempFolderTest {
 protected:
  std::string Path(const char* name) { return (dir_ / name).string(); }
  // Binary mode keeps CR LF as it stands on disk.
  static std::string Slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// A last line without a line end still counts, giving four. Rewind restarts both the count and the
// offset, so after "a\r\n" the offset is 3: it counts the line end that the returned text lacks.
TEST_F(TextFiles, ReaderAcceptsCrLfAndLfAndCountsLines) {
  std::ofstream(Path("in.txt"), std::ios::binary) << "a\r\nb\n\r\nlast";
  TextFileReader r(Path("in.txt"));
  std::string line;
  std::vector<std::string> lines;
  while (r.ReadLine(line))
    lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "last"}));
  EXPECT_EQ(r.LineNumber(), 4);
  r.Rewind();
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "a");
  EXPECT_EQ(r.LineNumber(), 1);
  EXPECT_EQ(r.Offset(), 3u);
}

TEST_F(TextFiles, ReaderNamesTheFileItCannotOpen) {
  try {
    TextFileReader r(Path("missing.sdf"));
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(e.File(), Path("missing.sdf"));
    EXPECT_STREQ(e.what(), "File not found");
  }
  // A folder exists but cannot be read as text, so it is refused too.
  EXPECT_THROW(TextFileReader r(dir_.string()), EInputError);
}

TEST_F(TextFiles, WriterEndsLinesWithCrLfAndOnlyReplacesOnCommit) {
  std::ofstream(Path("out.txt"), std::ios::binary) << "old";
  {
    TextFileWriter w(Path("out.txt"));
    w.WriteLine("one");
    w.WriteLine("");
    // Lines written so far must not touch the target, so its old content stays readable until
    // Commit.
    EXPECT_EQ(Slurp(Path("out.txt")), "old");
    w.Commit();
  }
  EXPECT_EQ(Slurp(Path("out.txt")), "one\r\n\r\n");
  {
    TextFileWriter w(Path("out.txt"));
    w.WriteLine("half");
  }  // dropped without Commit
  EXPECT_EQ(Slurp(Path("out.txt")), "one\r\n\r\n");
  // One entry means that neither the committed nor the dropped writer left a working file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(TextFiles, WriterFailsClearlyInAMissingFolder) {
  EXPECT_THROW(TextFileWriter w(Path("no/such/dir/out.txt")), EInputError);
}

// "a" points to "b" and "b" back to "a", so following the links would never reach a file.
TEST_F(TextFiles, WriterRefusesALoopOfLinksInsteadOfFollowingItForever) {
  fs::create_symlink("b", dir_ / "a");
  fs::create_symlink("a", dir_ / "b");
  try {
    TextFileWriter w(Path("a"));
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_STREQ(e.what(), "Cannot create file: too many levels of symbolic links");
  }
}

TEST_F(TextFiles, SameFileSeesThroughLinksAndSpellings) {
  std::ofstream(Path("in.sdf")) << "x";
  fs::create_directories(dir_ / "sub");
  fs::create_symlink("in.sdf", dir_ / "link.sdf");
  // Link targets are relative to the link's own folder, and "new.sdf" is deliberately not created.
  fs::create_symlink("new.sdf", dir_ / "dangling.sdf");
  const std::string in = Path("in.sdf");
  struct Case {
    std::string output;
    bool same;
  };
  // The spelling through "none" must match although that folder does not exist, so ".." has to be
  // resolved without it. "in.SDF" differs only in case and is another file.
  for (const Case& c : {
           Case{in, true},
           Case{Path("link.sdf"), true},
           Case{(dir_ / "sub" / ".." / "in.sdf").string(), true},
           Case{(dir_ / "none" / ".." / "in.sdf").string(), true},  // no such folder
           Case{Path("in.SDF"), false},
           Case{Path("dangling.sdf"), false},
           Case{"-", false},
       }) {
    EXPECT_EQ(IsSameFile(c.output, in), c.same) << c.output;
  }
  // A link to a file not there yet is the file it will create.
  EXPECT_TRUE(IsSameFile(Path("dangling.sdf"), Path("new.sdf")));
  // The input is second in the list and the output is a link to it, so the whole list has to be
  // compared, by file and not by name.
  EXPECT_THROW(RefuseOverwritingInput(Path("link.sdf"), {Path("other"), in}), EInputError);
  EXPECT_NO_THROW(RefuseOverwritingInput(Path("out.sdf"), {in, ""}));
}

}  // namespace
}  // namespace korvane
