// What a text input may hold: other kinds of files are named, NUL bytes and
// overlong lines are refused where they are met, and a file held open for a
// run notices a change under it.

#include <gtest/gtest.h>

#include "support/TempFolderTest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/EInputError.h"
#include "core/PinnedFile.h"
#include "core/TextContent.h"
#include "core/TextFileReader.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class TextContent : public TempFolderTest {
 protected:
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(TextContent, ForeignFilesAreNamedByTheirFirstBytes) {
  std::string tar(600, '\0');
  tar.replace(0, 6, "a.sdf");
  tar.replace(257, 6, "ustar\0"s);
  const struct {
    std::string head;
    std::string named;  // the start of the name; "" for text
  } cases[] = {
      {"\xFF\xFE" "C\0C\0"s, "UTF-16 text"},
      {"C\0C\0O\0\n\0C\0C\0"s, "UTF-16 text"},
      {"\xFD" "7zXZ\0\0"s, "xz-compressed: only gzip is read"},
      {"BZh91AY&SY", "bzip2-compressed: only gzip is read"},
      {"\x28\xB5\x2F\xFD\x04", "zstd-compressed"},
      {"PK\x03\x04\x14\0"s, "a zip archive"},
      {tar, "a tar archive"},
      {"%PDF-1.7\n", "a PDF document"},
      {"\x89PNG\r\n\x1a\n", "a PNG picture"},
      {"benzene\n  KORVANE\n\n  6  6  0  0  0  0  0  0  0  0999 V2000\n", ""},
      {"BZh is a title\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const std::optional<std::string> kind = ForeignContent(c.head);
    if (c.named.empty()) {
      EXPECT_FALSE(kind) << *kind;
    } else {
      ASSERT_TRUE(kind);
      EXPECT_EQ(kind->rfind(c.named, 0), 0u) << *kind;
    }
  }
}

TEST_F(TextContent, TheReaderStopsAtANulByteAndAtAnOverlongLine) {
  const std::string nul = Write("nul.txt", "a\nb\n" + std::string(100000, 'x') + "\0y\n"s);
  TextFileReader withNul(nul);
  std::string line;
  try {
    while (withNul.ReadLine(line)) {
    }
    ADD_FAILURE() << "no error";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Located(), nul + ": binary data (a NUL byte at byte 100004), not a text file");
  }

  const std::string longLine =
      Write("long.txt", "first\r\n" + std::string(kMaxLineBytes, 'x') + "\r\n" +
                            std::string(kMaxLineBytes + 1, 'y') + "\n");
  TextFileReader reader(longLine);
  ASSERT_TRUE(reader.ReadLine(line));
  ASSERT_TRUE(reader.ReadLine(line));  // as long as a line may be, with its CR LF
  EXPECT_EQ(line.size(), kMaxLineBytes);
  try {
    reader.ReadLine(line);
    ADD_FAILURE() << "no error";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.File(), longLine);
    EXPECT_EQ(e.Line(), 3);
    EXPECT_NE(std::string(e.what()).find("longer than 32 MiB"), std::string::npos);
  }
}

TEST_F(TextContent, APinnedFileReadsTheFileItOpenedAndSeesChanges) {
  const std::string path = Write("in.sdf", "first\n");
  PinnedFile pin(path);
  EXPECT_NE(pin.ReadPath(), path);  // through the descriptor
  EXPECT_TRUE(pin.Unchanged());
  pin.CheckUnchanged();

  // Another file renamed over the name: the pin still reads the first one,
  // and says the name has moved on.
  const std::string other = Write("other.sdf", "second\n");
  fs::rename(other, path);
  TextFileReader reader(pin.ReadPath());
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "first");
  EXPECT_FALSE(pin.Unchanged());
  try {
    pin.CheckUnchanged();
    ADD_FAILURE() << "no error";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.File(), path);
    EXPECT_NE(std::string(e.what()).find("changed while it was being read"), std::string::npos);
  }

  // Rewritten in place to another size.
  PinnedFile again(path);
  EXPECT_TRUE(again.Unchanged());
  Write("in.sdf", "second, longer\n");
  EXPECT_FALSE(again.Unchanged());

  EXPECT_THROW(PinnedFile((dir_ / "missing.sdf").string()), EInputError);
  EXPECT_THROW(PinnedFile(dir_.string()), EInputError);
}

}  // namespace
}  // namespace korvane
