/*
 * Checks that an SD file read in byte ranges gives the same records as one read whole. A record
 * belongs to the range that holds its first byte, so ranges that meet without a gap must neither
 * lose a record nor give it twice. The tests collect offset and title pairs for the whole file and
 * for its ranges, join the latter in file order and compare the two lists. Damaged files must end
 * in an EInputError that names the file and tells where the trouble is.
 */
#include "sdf/SdfRangeReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/EInputError.h"

namespace korvane {
namespace {

const std::string kData = KORVANE_TEST_DATA;

// Each record's byte offset and title, for the records starting in [begin, end).
std::vector<std::pair<std::uint64_t, std::string>> Records(const std::string& path,
                                                           std::uint64_t begin, std::uint64_t end) {
  // An end beyond the file is allowed: UINT64_MAX stands for "to the end". Errors thrown by Next
  // pass through to the caller, which the test of damaged records relies on.
  SdfRangeReader reader(path, begin, end);
  SdfRangeReader::Record record;
  std::vector<std::pair<std::uint64_t, std::string>> found;
  while (reader.Next(record))
    found.emplace_back(record.Offset, record.Title());
  return found;
}

class ScratchFile : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time from writing over each other's
  // files. Each path is noted for TearDown before it is handed out.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("korvane-range-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
    return path.string();
  }
  // Runs after a failed assertion too, so scratch files do not pile up in the shared temporary
  // folder.
  void TearDown() override {
    for (const auto& p : written_)
      std::filesystem::remove(p);
  }
  std::vector<std::filesystem::path> written_;
};

// The title is also the value of the ID item, so an odd title such as "$$$" is tried both at the
// start of a record and just before its end.
std::string Molecule(const std::string& title, const std::string& eol) {
  return title + eol + "  test" + eol + eol + "  1  0  0  0  0  0  0  0  0  0999 V2000" + eol +
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0" + eol + "M  END" +
         eol + ">  <ID>" + eol + title + eol + eol + "$$$$" + eol;
}

using SdfRanges = ScratchFile;

// Whatever the cut, the two ranges on either side of it give every record
// of the whole file once: LF and CR LF files, blank lines after the last
// record, a last "$$$$" without a line break, titles that look like "$$$$"
// lines cut in half, and a fixture of real records.
TEST_F(SdfRanges, EveryCutGivesEachRecordToExactlyOneSide) {
  // With the title "$$$$$", a range that starts one byte into the line sees "$$$$" and a line end;
  // it must not take that for the end of a record. The substr in "open-end.sdf" drops only the
  // final line break.
  const std::vector<std::string> files{
      Write("lf.sdf", Molecule("a", "\n") + Molecule("$$$", "\n") + Molecule("c", "\n")),
      Write("crlf.sdf", Molecule("a", "\r\n") + Molecule("$$$$$", "\r\n") + Molecule("", "\r\n")),
      Write("tail.sdf", Molecule("a", "\n") + Molecule("b", "\n") + "\n  \n"),
      Write("open-end.sdf",
            Molecule("a", "\n") + Molecule("b", "\n").substr(0, Molecule("b", "\n").size() - 1)),
      kData + "/three_records_crlf.sdf",
      kData + "/frag_duplicates.sdf",
  };
  for (const std::string& path : files) {
    const auto whole = Records(path, 0, UINT64_MAX);
    // With fewer than two records no cut could leave a record on each side.
    ASSERT_GE(whole.size(), 2u) << path;
    const auto size = std::filesystem::file_size(path);
    // The outer cuts count as well: 0 makes the first range empty, and size and size + 1 leave
    // nothing for the second.
    for (std::uint64_t cut = 0; cut <= size + 1; ++cut) {
      auto both = Records(path, 0, cut);
      const auto after = Records(path, cut, UINT64_MAX);
      for (const auto& r : both)
        EXPECT_LT(r.first, cut) << path << " cut at " << cut;
      // A record that starts exactly at the cut goes to the second range, since a range includes
      // its begin but not its end.
      for (const auto& r : after)
        EXPECT_GE(r.first, cut) << path << " cut at " << cut;
      both.insert(both.end(), after.begin(), after.end());
      EXPECT_EQ(both, whole) << path << " cut at " << cut;
    }
  }
}

TEST_F(SdfRanges, RangesOfAnyWidthTileTheFileRecordByRecord) {
  const std::string path = kData + "/three_records.sdf";
  const auto whole = Records(path, 0, UINT64_MAX);
  const auto size = std::filesystem::file_size(path);
  // Widths grow by 1 up to 40, then by 37 (77, 114 and so on), which covers the narrow ranges
  // closely without trying every width.
  for (std::uint64_t width = 1; width <= size; width += width < 40 ? 1 : 37) {
    std::vector<std::pair<std::uint64_t, std::string>> tiled;
    // With width 1 a range holds a record only if the record starts at that very byte; all others
    // must come back empty. The last range may reach past the end of the file.
    for (std::uint64_t start = 0; start < size; start += width) {
      const auto part = Records(path, start, start + width);
      tiled.insert(tiled.end(), part.begin(), part.end());
    }
    EXPECT_EQ(tiled, whole) << "width " << width;
  }
}

TEST_F(SdfRanges, DamagedRecordsAreRefusedWithTheirOffset) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  const std::string good = Molecule("a", "\n");
  // Both files open with a good record, so the offset must point to the second one: it starts at
  // good.size(), and that is the byte named, not the place where "M  END" was missed.
  const std::vector<Case> cases{
      {"no-mend.sdf", good + "b\n\n\n  1  0\n$$$$\n", "at byte " + std::to_string(good.size())},
      {"unclosed.sdf", good + "b\n  x\n", "ends inside the record at byte"},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    try {
      Records(path, 0, UINT64_MAX);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EInputError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(e.File(), path);
    }
  }
}

}  // namespace
}  // namespace korvane
