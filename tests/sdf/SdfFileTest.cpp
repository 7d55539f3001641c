#include <gtest/gtest.h>

#include "support/TempFolderTest.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/EInputError.h"
#include "sdf/SdfFile.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const char* name) {
  return std::string(KORVANE_TEST_DATA) + "/" + name;
}

class SdfFileTemp : public TempFolderTest {
 protected:
  std::string Write(const char* name, const std::string& text) {
    std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
};

// A minimal record: title, two blank header lines, counts, one atom, M  END.
std::string Record(const std::string& title, const std::string& dataItems = "") {
  return title +
         "\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "M  END\n" +
         dataItems + "$$$$\n";
}

class SdfFileFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(SdfFileFixtures, CountsRecordsAndReadsEachMolBlockOnly) {
  SdfFile sdf(Fixture(GetParam()));
  EXPECT_EQ(sdf.RecordCount(), 3);

  auto first = sdf.ReadMolBlock(1);
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first.front(), "Methane");
  EXPECT_EQ(first.back(), "M  END");

  // "M  END " with a trailing blank does not close the block.
  auto second = sdf.ReadMolBlock(2);
  ASSERT_EQ(second.size(), 11u);
  EXPECT_EQ(second.front(), "Ethanol");
  EXPECT_EQ(second[9], "M  END ");
  EXPECT_EQ(second.back(), "M  END");

  // Reading out of order goes through the index, not through the last read.
  auto third = sdf.ReadMolBlock(3);
  EXPECT_EQ(third.front(), "Water");
  EXPECT_EQ(sdf.ReadMolBlock(1), first);

  EXPECT_EQ(sdf.RecordFirstLine(1), 1);
  EXPECT_EQ(sdf.RecordFirstLine(2), 14);
  EXPECT_EQ(sdf.RecordFirstLine(3), 29);

  auto record = sdf.ReadRecord(2);
  EXPECT_EQ(record.front(), "Ethanol");
  EXPECT_EQ(record.back(), "$$$$");
  EXPECT_EQ(record.size(), 15u);
}

TEST_P(SdfFileFixtures, PropertyValuesFollowTheReadingRules) {
  SdfFile sdf(Fixture(GetParam()));
  // Header goes on after ">": still found; "16,04" reads with a decimal comma.
  EXPECT_DOUBLE_EQ(sdf.ReadProperty(1, "MW").Number(), 16.04);
  EXPECT_EQ(sdf.ReadProperty(1, "MW").Text(), "16.04");
  EXPECT_TRUE(sdf.ReadProperty(2, "MW").IsMissing());
  EXPECT_EQ(sdf.ReadProperty(3, "LOGP").Text(), "3");

  // Compound 2 has no ID: missing, not compound 3's "C3".
  EXPECT_TRUE(sdf.ReadProperty(2, "ID").IsMissing());
  EXPECT_EQ(sdf.ReadProperty(2, "ID").Text(), "199999999");
  // Words are shown as they are written.
  EXPECT_EQ(sdf.ReadProperty(3, "ID").Text(), "C3");
  EXPECT_FALSE(sdf.ReadProperty(3, "ID").IsNumber());
  EXPECT_EQ(sdf.ReadProperty(3, "MW").Text(), "n/a");

  // The name test is case-sensitive.
  EXPECT_TRUE(sdf.ReadProperty(1, "mw").IsMissing());
  EXPECT_FALSE(sdf.HasDataItem("mw"));
  EXPECT_TRUE(sdf.HasDataItem("LOGP"));
}

INSTANTIATE_TEST_SUITE_P(LfAndCrLf, SdfFileFixtures,
                         ::testing::Values("three_records.sdf", "three_records_crlf.sdf"));

TEST(SdfFileNames, FirstRecordOnlyInFileOrderWithRepeats) {
  EXPECT_EQ(Available_PROP(Fixture("three_records_crlf.sdf")),
            (std::vector<std::string>{"MW", "ID"}));
  EXPECT_TRUE(Available_PROP(Fixture("no_such_file.sdf")).empty());
}

TEST_F(SdfFileTemp, NameListRules) {
  // One blank after ">" is a header like two; no closing ">" gives an empty
  // name; repeats stay; the second record's items are not offered.
  std::string p = Write("names.sdf", Record("a",
                                            ">  <MW> (from supplier)\n1\n\n"
                                            "> <ONE_BLANK>\n1\n\n"
                                            ">  <OPEN\n1\n\n"
                                            ">  <MW>\n2\n\n") +
                                         Record("b", ">  <LATER>\n1\n\n"));
  EXPECT_EQ(Available_PROP(p), (std::vector<std::string>{"MW", "ONE_BLANK", "", "MW"}));

  // Without any "$$$$" the whole file is the first record; its count is 0.
  std::string q = Write("open.sdf", "x\nM  END\n>  <A>\n1\n\n>  <B>\n2\n");
  EXPECT_EQ(Available_PROP(q), (std::vector<std::string>{"A", "B"}));
  SdfFile sdf(q);
  EXPECT_EQ(sdf.RecordCount(), 0);
}

// Every form of data header that writers use is offered and read, with LF
// and with CR LF line ends.
TEST_F(SdfFileTemp, EveryDataHeaderFormIsOfferedAndRead) {
  const char* forms[] = {
      ">  <MW>",          "> <MW>",          "><MW>",       "> 25 <MW>",
      ">  <MW>  (1)",     "> <MW> (MD-123)", "> DT12 <MW>", "> DT12 <MW> (MD-123) 25",
      ">  25  <MW>  (1)", "> (MD-123) <MW>", ">\t<MW>",     ">  <MW> (g/mol)",
  };
  for (const char* ending : {"\n", "\r\n"}) {
    for (const char* form : forms) {
      SCOPED_TRACE(std::string("header '") + form + "'" + (ending[0] == '\r' ? " CR LF" : ""));
      std::string text = Record("a", std::string(form) + "\n75.07\n\n") +
                         Record("b", std::string(form) + "\n60,05\n\n");
      std::string crlf;
      for (char c : text) {
        if (c == '\n')
          crlf += ending;
        else
          crlf += c;
      }
      std::string p = Write("form.sdf", crlf);
      EXPECT_EQ(Available_PROP(p), std::vector<std::string>{"MW"});
      SdfFile sdf(p);
      EXPECT_EQ(sdf.ReadProperty(1, "MW").Text(), "75.07");
      EXPECT_EQ(sdf.ReadProperty(2, "MW").Text(), "60.05");
      EXPECT_TRUE(sdf.HasDataItem("MW"));
    }
  }
}

// Lines that only look like data headers are none.
TEST_F(SdfFileTemp, LinesThatAreNoDataHeaders) {
  struct Case {
    const char* why;
    std::string record;
  };
  const Case cases[] = {
      {"blank before \">\"", Record("a", " > <MW>\n75.07\n\n")},
      {"no name in angle brackets", Record("a", "> 25 (MD-123)\n75.07\n\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string p = Write("none.sdf", c.record);
    EXPECT_TRUE(Available_PROP(p).empty());
    SdfFile sdf(p);
    EXPECT_TRUE(sdf.ReadProperty(1, "MW").IsMissing());
    EXPECT_FALSE(sdf.HasDataItem("MW"));
  }
  // The line after a header is its value, even when it looks like a header.
  std::string p = Write("value.sdf", Record("a", ">  <RANGE>\n> <5 uM>\n\n"));
  EXPECT_EQ(Available_PROP(p), std::vector<std::string>{"RANGE"});
  SdfFile sdf(p);
  EXPECT_EQ(sdf.ReadProperty(1, "RANGE").Text(), "> <5 uM>");
  EXPECT_FALSE(sdf.HasDataItem("5 uM"));
}

// A value comes from the compound's own record or not at all.
TEST_F(SdfFileTemp, ARecordWithoutTheItemReadsMissingNotTheNextRecordsValue) {
  std::string p =
      Write("missing.sdf", Record("one", "> <ID>\nZ1234-5678\n\n") +
                               Record("two", "> <MW>\n75.07\n\n") + Record("three") +
                               Record("four", "> <MW>\n") + "late\nM  END\n> <LATE>\n1\n");
  SdfFile sdf(p);
  ASSERT_EQ(sdf.RecordCount(), 4);
  EXPECT_TRUE(sdf.ReadProperty(1, "MW").IsMissing());
  EXPECT_EQ(sdf.ReadProperty(1, "MW").Text(), "199999999");
  EXPECT_EQ(sdf.ReadProperty(2, "MW").Text(), "75.07");
  EXPECT_TRUE(sdf.ReadProperty(2, "ID").IsMissing());
  // The last record without the item: missing, not an error.
  EXPECT_TRUE(sdf.ReadProperty(3, "MW").IsMissing());
  // A header that the record's end follows has no value.
  EXPECT_TRUE(sdf.ReadProperty(4, "MW").IsMissing());
  EXPECT_TRUE(sdf.HasDataItem("MW"));
  EXPECT_TRUE(sdf.HasDataItem("ID"));
  // Text after the last "$$$$" line is in no record.
  EXPECT_FALSE(sdf.HasDataItem("LATE"));
  EXPECT_FALSE(sdf.HasDataItem("NOPE"));

  // What the file holds is asked again once it has changed.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Write("missing.sdf", Record("one", "> <NOPE>\n1\n\n"));
  EXPECT_TRUE(sdf.HasDataItem("NOPE"));
}

// Numbers keep their reading ("," as ".", general format); any other value is
// shown as its text, trimmed.
TEST_F(SdfFileTemp, ValueLineTable) {
  struct Case {
    const char* valueLine;
    const char* shown;
    bool number;
  };
  const Case cases[] = {
      {"12,5", "12.5", true},
      {" 3.0 ", "3", true},
      {"\t-2.5E1\t", "-25", true},
      {"1E20", "1E20", true},
      {"-", "199999999", true},
      {"", "199999999", true},
      {" ", "199999999", true},
      {"  ", "199999999", true},
      {"\t", "199999999", true},
      {"n/a", "n/a", false},
      {"1,234.5", "1,234.5", false},
      {"--", "--", false},
      {" - ", "-", false},
      {"CHEMBL25", "CHEMBL25", false},
      {"  Z1234-5678 ", "Z1234-5678", false},
      {"acetic acid", "acetic acid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value line '") + c.valueLine + "'");
    std::string p = Write("v.sdf", Record("x", std::string(">  <P>\n") + c.valueLine + "\n\n"));
    SdfFile sdf(p);
    const PropertyValue value = sdf.ReadProperty(1, "P");
    EXPECT_EQ(value.Text(), c.shown);
    EXPECT_EQ(value.IsNumber(), c.number);
  }
  EXPECT_DOUBLE_EQ(PropertyValue::FromValueLine("12,5").Number(), 12.5);
}

// Titles read alone, in any order, agree with the blocks read whole, also
// where a read lands a little ahead of the last one, or behind it, in a
// file of long records and CR LF line ends.
TEST_F(SdfFileTemp, TitlesReadAloneAgreeWithTheBlocksInAnyOrder) {
  std::string text;
  const std::string items(3000, 'x');
  for (int n = 1; n <= 60; ++n)
    text += Record("compound " + std::to_string(n) + "\r", ">  <LONG>\n" + items + "\n\n");
  SdfFile sdf(Write("titles.sdf", text));
  const int order[] = {1, 2, 3, 5, 4, 60, 59, 30, 31, 33, 1, 45, 2, 60};
  for (const int n : order) {
    SCOPED_TRACE(n);
    EXPECT_EQ(sdf.ReadTitle(n), "compound " + std::to_string(n));
    EXPECT_EQ(sdf.ReadMolBlock(n).front(), "compound " + std::to_string(n));
    EXPECT_EQ(sdf.ReadTitle(n), "compound " + std::to_string(n));
  }
  EXPECT_THROW(sdf.ReadTitle(61), EInputError);
  EXPECT_THROW(sdf.ReadTitle(0), EInputError);
}

TEST_F(SdfFileTemp, ReadsPastTheEndNameFileCompoundAndLine) {
  std::string p =
      Write("short.sdf", Record("one", ">  <P>\n1\n\n") + Record("two") + "trailing\nM  END\n");
  SdfFile sdf(p);
  ASSERT_EQ(sdf.RecordCount(), 2);

  auto expectError = [&](auto&& read, const std::string& needle, long long line) {
    try {
      read();
      ADD_FAILURE() << "no error";
    } catch (const EInputError& e) {
      EXPECT_EQ(e.File(), p);
      EXPECT_EQ(e.Line(), line);
      EXPECT_NE(std::string(e.what()).find(needle), std::string::npos) << e.what();
    }
  };
  // 10 + 7 + 2 lines: the error points at the end of the file.
  expectError([&] { sdf.ReadMolBlock(3); }, "compound 3", 19);
  expectError([&] { sdf.ReadMolBlock(0); }, "compound 0", 19);
  expectError([&] { sdf.ReadRecord(3); }, "compound 3", 19);
  expectError([&] { sdf.ReadProperty(3, "P"); }, "compound 3", 19);
  expectError([&] { sdf.RecordFirstLine(-1); }, "compound -1", 19);
  // Compound 2 has no such item: missing, whatever follows.
  EXPECT_TRUE(sdf.ReadProperty(2, "P").IsMissing());
  EXPECT_EQ(sdf.ReadProperty(1, "P").Text(), "1");
}

TEST_F(SdfFileTemp, BrokenRecordsAreErrorsNotOtherCompoundsLines) {
  // Record 1 lacks "M  END": its block must not run into record 2.
  std::string p = Write("broken.sdf", "one\n\n\n  0  0\n$$$$\n" + Record("two") + ">  <P>\n");
  SdfFile sdf(p);
  try {
    sdf.ReadMolBlock(1);
    FAIL();
  } catch (const EInputError& e) {
    // As the fragment run refuses it: at the record's first line.
    EXPECT_EQ(e.Line(), 1);
    EXPECT_STREQ(e.what(),
                 "the record of compound 1 has no \"M  END\" line before its \"$$$$\" line");
  }
  EXPECT_EQ(sdf.ReadMolBlock(2).front(), "two");
  // A header after the last "$$$$" line belongs to no record.
  EXPECT_TRUE(sdf.ReadProperty(2, "P").IsMissing());
  EXPECT_FALSE(sdf.HasDataItem("P"));

  // A file that ends inside the wanted MOL block.
  std::string q = Write("cut.sdf", Record("a") + "b\n\n\n  1  0\n");
  SdfFile cut(q);
  EXPECT_EQ(cut.RecordCount(), 1);
  EXPECT_THROW(cut.ReadMolBlock(2), EInputError);
}

TEST_F(SdfFileTemp, ChangedFileIsIndexedAgain) {
  std::string p = Write("live.sdf", Record("a") + Record("b"));
  SdfFile sdf(p);
  ASSERT_EQ(sdf.RecordCount(), 2);
  EXPECT_EQ(sdf.ReadMolBlock(2).front(), "b");

  // Same record count, other offsets: a stale index would read garbage.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Write("live.sdf", Record("a-longer-title") + Record("bee") + Record("c"));
  EXPECT_EQ(sdf.RecordCount(), 3);
  EXPECT_EQ(sdf.ReadMolBlock(2).front(), "bee");
  EXPECT_EQ(sdf.ReadMolBlock(3).front(), "c");

  // Replaced by rename (another inode), same size.
  std::string tmp = Write("live.tmp", Record("A-LONGER-TITLE") + Record("BEE") + Record("C"));
  fs::rename(tmp, p);
  EXPECT_EQ(sdf.ReadMolBlock(2).front(), "BEE");

  fs::remove(p);
  try {
    sdf.ReadMolBlock(1);
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(e.File(), p);
    EXPECT_STREQ(e.what(), "File not found");
  }
}

TEST_F(SdfFileTemp, MissingFileIsAnInputError) {
  EXPECT_THROW(SdfFile((dir_ / "none.sdf").string()), EInputError);
}

}  // namespace
}  // namespace korvane
