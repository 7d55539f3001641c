/*
 * Checks how SdfRecordReader splits an SD file into records, both over byte ranges and over a
 * whole file. The range tests compare offsets and titles from joined ranges with those of one full
 * reading. The whole-file tests run short texts through both modes and compare number, first line,
 * MOL block and damage of each record, then cover seeking, the choice of kept lines and the data
 * items. One SdfRecord is filled again by each call of Next, so the helpers copy what they need
 * before they read on.
 */
#include "sdf/SdfRecordReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/EInputError.h"

namespace korvane {
namespace {

const std::string kData = KORVANE_TEST_DATA;

// Each record's byte offset and title, for the records starting in [begin, end).
std::vector<std::pair<std::uint64_t, std::string>> Records(const std::string& path,
                                                           std::uint64_t begin, std::uint64_t end) {
  // This constructor is given no mode, yet a damaged record throws, as
  // DamagedRecordsAreRefusedWithTheirOffset expects. An end past the file's size is allowed.
  SdfRecordReader reader(path, begin, end);
  SdfRecord record;
  std::vector<std::pair<std::uint64_t, std::string>> found;
  while (reader.Next(record))
    found.emplace_back(record.Offset, std::string(record.Title()));
  return found;
}

class ScratchFile : public ::testing::Test {
 protected:
  // Returns the path of a file in the shared temporary folder, with the process id in its name to
  // keep parallel test processes apart. The same name used twice replaces the file, which the
  // table test does for each of its cases.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("korvane-records-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
    return path.string();
  }
  void TearDown() override {
    // A path written more than once is listed more than once; remove just returns false for a file
    // that is already gone.
    for (const auto& p : written_)
      std::filesystem::remove(p);
  }
  std::vector<std::filesystem::path> written_;
};

// Builds a whole record with one line end throughout. Its last bytes are "$$$$" and eol, so a test
// can cut off 5 bytes (LF) or 6 (CR LF) to put another closing line in place.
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
  const std::vector<std::string> files{
      Write("lf.sdf", Molecule("a", "\n") + Molecule("$$$", "\n") + Molecule("c", "\n")),
      Write("crlf.sdf", Molecule("a", "\r\n") + Molecule("$$$$$", "\r\n") + Molecule("", "\r\n")),
      Write("tail.sdf", Molecule("a", "\n") + Molecule("b", "\n") + "\n  \n"),
      Write("open-end.sdf",
            Molecule("a", "\n") + Molecule("b", "\n").substr(0, Molecule("b", "\n").size() - 1)),
      // "$$$$" lines with trailing blanks, longer than the look back.
      Write("blanks.sdf", Molecule("a", "\n") +
                              [] {
                                // The 6 bytes cut off are "$$$$\r\n"; the new closing line has
                                // blanks and a tab before its line end. Record c gets one of 45
                                // bytes: 4 dollars, 40 blanks and the line break. A range that
                                // starts among those blanks must still find that record d begins
                                // after them.
                                std::string m = Molecule("b", "\r\n");
                                return m.substr(0, m.size() - 6) + "$$$$ \t       \r\n";
                              }() +
                              Molecule("c", "\n").substr(0, Molecule("c", "\n").size() - 5) +
                              "$$$$" + std::string(40, ' ') + "\n" + Molecule("d", "\n")),
      kData + "/three_records_crlf.sdf",
      kData + "/frag_duplicates.sdf",
  };
  for (const std::string& path : files) {
    // The full reading is the reference for every cut. At least two records are needed for a cut
    // to have one on either side.
    const auto whole = Records(path, 0, UINT64_MAX);
    ASSERT_GE(whole.size(), 2u) << path;
    const auto size = std::filesystem::file_size(path);
    // Every byte position is tried, also 0, where the first range is empty, and size + 1, where
    // the second starts past the end.
    for (std::uint64_t cut = 0; cut <= size + 1; ++cut) {
      auto both = Records(path, 0, cut);
      const auto after = Records(path, cut, UINT64_MAX);
      for (const auto& r : both)
        EXPECT_LT(r.first, cut) << path << " cut at " << cut;
      for (const auto& r : after)
        EXPECT_GE(r.first, cut) << path << " cut at " << cut;
      // The first range's records come first, so the comparison checks the order as well as the
      // content.
      both.insert(both.end(), after.begin(), after.end());
      EXPECT_EQ(both, whole) << path << " cut at " << cut;
    }
  }
}

TEST_F(SdfRanges, RangesOfAnyWidthTileTheFileRecordByRecord) {
  const std::string path = kData + "/three_records.sdf";
  const auto whole = Records(path, 0, UINT64_MAX);
  const auto size = std::filesystem::file_size(path);
  // Steps of 1 up to width 40, then of 37, keep the number of readings down while the narrow
  // ranges, shorter than many lines, are all tried.
  for (std::uint64_t width = 1; width <= size; width += width < 40 ? 1 : 37) {
    std::vector<std::pair<std::uint64_t, std::string>> tiled;
    // The ranges meet without gap or overlap, so a record longer than the width is still given
    // whole, by the one range that holds its first byte.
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
  // The first file has a "$$$$" line but no "M  END", the second has neither. The offset expected
  // for the first is good.size(), the start of the damaged record, since the good one before it
  // takes up bytes 0 to good.size() - 1.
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

// What a whole-file reading gives for one record.
struct Seen {
  // Numbers and lines count from 1. A problemLine of 0 goes with Damage::None; for a damaged
  // record it can differ from firstLine.
  std::int32_t number;
  std::int64_t firstLine;
  std::vector<std::string> mol;
  SdfRecord::Damage problem;
  std::int64_t problemLine;
  // The defaulted comparison covers all members, so a field added later is compared without a
  // change here.
  bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print the records in readable form. Each MOL line is set in brackets,
// so that empty lines and trailing blanks can be told apart.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  os << "#" << s.number << " line " << s.firstLine << " problem " << static_cast<int>(s.problem)
     << " at " << s.problemLine << " mol:";
  for (const std::string& l : s.mol)
    os << " [" << l << "]";
  return os;
}

// Reads the whole file in the given mode. In strict mode the exception leaves the function and the
// records gathered so far are lost, so a caller sees either all of them or the error.
std::vector<Seen> ReadAll(const std::string& path, SdfRecordReader::Mode mode) {
  SdfRecordReader reader(path, mode);
  SdfRecord record;
  std::vector<Seen> seen;
  while (reader.Next(record)) {
    // The MOL lines are copied into strings because the next turn fills the same record again.
    seen.push_back({record.Number, record.FirstLine, {record.Mol().begin(), record.Mol().end()},
                    record.Problem, record.ProblemLine});
  }
  return seen;
}

// A smallest MOL block, six lines with the end line last. Tests drop that last line with end() - 1
// to put another ending in its place, so it must stay last.
const std::vector<std::string> kMol{"a", "  test", "", "  1  0  0  0  0  0  0  0  0  0999 V2000",
                                    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
                                    "M  END"};

// Each line gets eol, the last one too, so a "$$$$" appended to the result starts on a line of its
// own.
std::string Join(const std::vector<std::string>& lines, const std::string& eol) {
  std::string text;
  for (const std::string& l : lines)
    text += l + eol;
  return text;
}

using SdfRecords = ScratchFile;

// Where each MOL block ends and which records are damaged, in both modes:
// strict throws at the first damaged record, skip hands it over and reads on.
TEST_F(SdfRecords, TheBlockEndsAtTheFirstEndLineAndDamagedRecordsAreMarked) {
  using D = SdfRecord::Damage;
  const std::string good = Join(kMol, "\n") + ">  <ID>\n1\n\n$$$$\n";  // lines 1-10
  // Three variants of the block's last line: a CmpNo header in its place, "M  END" with a trailing
  // blank, and no end line at all, which leaves five lines.
  std::vector<std::string> cmpNo(kMol.begin(), kMol.end() - 1);
  cmpNo.push_back(">  <CmpNo>");
  std::vector<std::string> trailing(kMol.begin(), kMol.end() - 1);
  trailing.push_back("M  END ");
  const std::vector<std::string> open(kMol.begin(), kMol.end() - 1);
  // The records expected from skip mode, and the message expected from strict mode, which starts
  // with the file's short name and line.
  struct Case {
    std::string name;
    std::string text;
    std::vector<Seen> skip;
    std::string strictError;  // "" when strict reads the same
  };
  const std::vector<Case> cases{
      {"two good records", good + good,
       {{1, 1, kMol, D::None, 0}, {2, 11, kMol, D::None, 0}}, ""},
      {"CR LF, no line break at the end", Join(kMol, "\r\n") + "$$$$",
       {{1, 1, kMol, D::None, 0}}, ""},
      {"ended by the CmpNo header", Join(cmpNo, "\n") + "7\n\nM  END\n$$$$\n" + good,
       {{1, 1, cmpNo, D::None, 0}, {2, 11, kMol, D::None, 0}}, ""},
      {"M  END with a trailing blank, then the real one",
       Join(trailing, "\n") + "M  END\n$$$$\n",
       {{1, 1, [&] { auto m = trailing; m.push_back("M  END"); return m; }(), D::None, 0}}, ""},
      {"no end of the block", Join(open, "\n") + ">  <ID>\n1\n$$$$\n" + good,
       {{1, 1, [&] { auto m = open; m.push_back(">  <ID>"); m.push_back("1"); return m; }(),
         D::NoMolBlockEnd, 1},
        {2, 9, kMol, D::None, 0}},
       "f.sdf:1: the record of compound 1 has no \"M  END\" line before its \"$$$$\" line"},
      {"an empty record", "$$$$\n" + good,
       {{1, 1, {}, D::NoMolBlockEnd, 1}, {2, 2, kMol, D::None, 0}},
       "f.sdf:1: the record of compound 1 has no \"M  END\" line before its \"$$$$\" line"},
      {"blank lines after the last record", good + "\n  \r\n\t\n", {{1, 1, kMol, D::None, 0}}, ""},
      {"text after the last record", good + "\n  \nx\nM  END\n",
       {{1, 1, kMol, D::None, 0}, {2, 11, {"", "  ", "x", "M  END"}, D::Unclosed, 13}},
       "f.sdf:13: the file ends inside a record: no \"$$$$\" line closes it"},
      {"an empty file", "", {}, ""},
      {"marker lines with trailing blanks", Join(trailing, "\n") + "$$$$ \t\n" + good,
       {{1, 1, trailing, D::None, 0}, {2, 8, kMol, D::None, 0}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("f.sdf", c.text);
    EXPECT_EQ(ReadAll(path, SdfRecordReader::Mode::Skip), c.skip);
    if (c.strictError.empty()) {
      // Where nothing is damaged, both modes must give the same records.
      EXPECT_EQ(ReadAll(path, SdfRecordReader::Mode::Strict), c.skip);
      continue;
    }
    try {
      ReadAll(path, SdfRecordReader::Mode::Strict);
      ADD_FAILURE() << "no error";
    } catch (const EInputError& e) {
      // The path ends in "f.sdf", five characters, and the expected message starts with them.
      // Cutting them off leaves the folder and the name's prefix with the process id, which are
      // known only at run time.
      EXPECT_EQ(e.Located(), path.substr(0, path.size() - 5) + c.strictError);
    }
  }
}

TEST_F(SdfRecords, OffsetsAndSeekingGiveTheSameRecords) {
  const std::string first = Join(kMol, "\r\n") + "$$$$\r\n";
  std::vector<std::string> second = kMol;
  second[0] = "b";
  const std::string path = Write("seek.sdf", first + Join(second, "\r\n") + "$$$$\r\n");
  SdfRecordReader reader(path);
  SdfRecord record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.Offset, 0u);
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.Offset, first.size());
  EXPECT_EQ(record.Title(), "b");
  // The reader has now met the end of the file, so the Seek below also checks that reading can
  // start again from there.
  EXPECT_FALSE(reader.Next(record));
  // The arguments are the byte to go to, the count of lines before it and the number of the record
  // that starts there. The reader takes the last two as given: 7 lines before give FirstLine 8,
  // and the record is number 2. An offset that is not the start of a record would not fit them.
  reader.Seek(first.size(), 7, 2);
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.Number, 2);
  EXPECT_EQ(record.FirstLine, 8);
  EXPECT_EQ(std::vector<std::string>(record.Mol().begin(), record.Mol().end()), second);
}

// The lines a record keeps: all of them, the MOL block only, or none (the
// record is still found and checked).
TEST_F(SdfRecords, KeptLinesFollowTheKeepSetting) {
  const std::string path = Write("keep.sdf", Join(kMol, "\n") + ">  <ID>\n1\n\n$$$$\n");
  using K = SdfRecordReader::Keep;
  // The record has ten lines in the file. Keep::Record gives nine, as the closing "$$$$" is not
  // kept; the MOL block alone is six.
  const std::vector<std::pair<K, std::size_t>> cases{{K::Record, 9}, {K::MolBlock, 6}, {K::None, 0}};
  for (const auto& [keep, lines] : cases) {
    SdfRecordReader reader(path);
    // Set before the first Next, so that it holds from the first record on.
    reader.SetKeep(keep);
    SdfRecord record;
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.Lines().size(), lines);
    // Mol never goes past the kept lines: 6 of 9, 6 of 6, and 0 when nothing is kept.
    EXPECT_EQ(record.Mol().size(), std::min<std::size_t>(lines, 6));
    // Position and line number do not depend on what is kept, so a reader that only looks for
    // records can still use them.
    EXPECT_EQ(record.Offset, 0u);
    EXPECT_EQ(record.FirstLine, 1);
    EXPECT_FALSE(reader.Next(record));
  }
}

TEST_F(SdfRecords, DataItemsHaveTheirNamesAndValueLines) {
  // Here the header line has two parts to play: it ends the MOL block and also opens the first
  // data item.
  std::vector<std::string> cmpNo(kMol.begin(), kMol.end() - 1);
  cmpNo.push_back(">  <CmpNo>");
  // "> <5 uM>" directly follows a header, so it is the value of RANGE. The line after it is a
  // header again and opens EMPTY although no blank line lies between. A blank line after EMPTY and
  // the "$$$$" after LAST leave these two without values, but they are still listed.
  const std::string path =
      Write("items.sdf", Join(cmpNo, "\n") +
                             "17\n\n"
                             "> 25 <NOTE> (MD-1)\nfirst\nsecond\n\n"
                             ">  <RANGE>\n> <5 uM>\n"
                             ">  <EMPTY>\n\n"
                             "> <LAST>\n$$$$\n" +
                             Join(kMol, "\n") + "$$$$\n");
  SdfRecordReader reader(path);
  SdfRecord record;
  ASSERT_TRUE(reader.Next(record));
  // Names and values are copied into strings, so the comparison does not depend on the record,
  // which is read again below.
  std::vector<std::pair<std::string, std::vector<std::string>>> items;
  for (const SdfRecord::DataItem& item : record.DataItems())
    items.emplace_back(item.Name, std::vector<std::string>(item.Values.begin(), item.Values.end()));
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
      {"CmpNo", {"17"}},
      {"NOTE", {"first", "second"}},
      {"RANGE", {"> <5 uM>"}},
      {"EMPTY", {}},
      {"LAST", {}},
  };
  EXPECT_EQ(items, expected);
  ASSERT_TRUE(reader.Next(record));
  // The second record has no items, and those of the first must not linger in the reused record.
  EXPECT_TRUE(record.DataItems().empty());
}

// Data items come after the MOL block: a title or comment line that looks
// like a header is none, also when the block ends with a line "M  END" and
// trailing blanks.
TEST_F(SdfRecords, DataItemsComeAfterTheMolBlockOnly) {
  // The title and the third line look like headers, and "99" stands where a value of MW would be.
  // If the search began at the top of the record, it would find MW twice, with 99 first.
  std::vector<std::string> block = kMol;
  block[0] = "> <MW>";
  block[1] = "99";
  block[2] = ">  <ID> comment";
  std::vector<std::string> blankEnd = block;
  // No exact "M  END" follows in this record, so the line with two trailing blanks closes the
  // block.
  blankEnd.back() = "M  END  ";
  const std::string path = Write("titles.sdf", Join(block, "\n") + ">  <MW>\n46.07\n\n$$$$\n" +
                                                   Join(blankEnd, "\n") + "> <ID>\n7\n$$$$\n");
  SdfRecordReader reader(path);
  SdfRecord record;
  ASSERT_TRUE(reader.Next(record));
  // One item, not three: the value 46.07 checked below shows that it is the one after the block,
  // not the title.
  ASSERT_EQ(record.DataItems().size(), 1u);
  EXPECT_EQ(record.DataItems()[0].Name, "MW");
  EXPECT_EQ(std::vector<std::string>(record.DataItems()[0].Values.begin(),
                                     record.DataItems()[0].Values.end()),
            std::vector<std::string>{"46.07"});
  ASSERT_TRUE(reader.Next(record));
  // The block keeps its end line as written, blanks included, and stops there, so the ID header
  // after it counts as a data item.
  EXPECT_EQ(std::vector<std::string>(record.Mol().begin(), record.Mol().end()), blankEnd);
  ASSERT_EQ(record.DataItems().size(), 1u);
  EXPECT_EQ(record.DataItems()[0].Name, "ID");
}

}  // namespace
}  // namespace korvane
