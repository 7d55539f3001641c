#include <gtest/gtest.h>

#include "support/TempFolderTest.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/EInputError.h"
#include "descriptors/SdfFile.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

struct RecordedMessage {
  MessageSink::Kind kind;
  std::string text;
};

class RecordingSink : public MessageSink {
 public:
  void Show(Kind kind, const std::string&, const std::string& text) override {
    messages.push_back({kind, text});
  }
  std::vector<RecordedMessage> messages;
};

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
  RecordingSink sink;
  // Header goes on after ">": still found; "16,04" reads with a decimal comma.
  EXPECT_DOUBLE_EQ(sdf.ReadProperty(1, "MW", 0.0, sink), 16.04);
  EXPECT_EQ(sdf.ReadProperty(2, "MW", 0.0, sink), 199999999.0);
  EXPECT_EQ(sdf.ReadProperty(3, "LOGP", 0.0, sink), 3.0);
  EXPECT_TRUE(sink.messages.empty());

  // Compound 2 has no ID: the search runs on into compound 3 ("C3" is no number).
  EXPECT_EQ(sdf.ReadProperty(2, "ID", 7.5, sink), 7.5);
  ASSERT_EQ(sink.messages.size(), 1u);

  // "n/a": the message once, the previous value kept.
  EXPECT_EQ(sdf.ReadProperty(3, "MW", 42.0, sink), 42.0);
  ASSERT_EQ(sink.messages.size(), 2u);
  EXPECT_EQ(sink.messages[1].kind, MessageSink::Kind::Information);
  EXPECT_EQ(sink.messages[1].text, "ERROR : wrong property value in the SDF file.");

  // The name test is case-sensitive.
  EXPECT_THROW(sdf.ReadProperty(1, "mw", 0.0, sink), EInputError);
}

INSTANTIATE_TEST_SUITE_P(LfAndCrLf, SdfFileFixtures,
                         ::testing::Values("three_records.sdf", "three_records_crlf.sdf"));

TEST(SdfFileNames, FirstRecordOnlyInFileOrderWithRepeats) {
  EXPECT_EQ(Available_PROP(Fixture("three_records_crlf.sdf")),
            (std::vector<std::string>{"MW", "ID"}));
  EXPECT_TRUE(Available_PROP(Fixture("no_such_file.sdf")).empty());
}

TEST_F(SdfFileTemp, NameListRules) {
  // A blank after ">" is no header; no closing ">" gives an empty name;
  // repeats stay; the second record's items are not offered.
  std::string p = Write("names.sdf", Record("a",
                                            ">  <MW> (from supplier)\n1\n\n"
                                            "> <SKIPPED>\n1\n\n"
                                            ">  <OPEN\n1\n\n"
                                            ">  <MW>\n2\n\n") +
                                         Record("b", ">  <LATER>\n1\n\n"));
  EXPECT_EQ(Available_PROP(p), (std::vector<std::string>{"MW", "", "MW"}));

  // Without any "$$$$" the whole file is the first record; its count is 0.
  std::string q = Write("open.sdf", "x\nM  END\n>  <A>\n1\n\n>  <B>\n2\n");
  EXPECT_EQ(Available_PROP(q), (std::vector<std::string>{"A", "B"}));
  SdfFile sdf(q);
  EXPECT_EQ(sdf.RecordCount(), 0);
}

TEST_F(SdfFileTemp, ValueLineTable) {
  struct Case {
    const char* valueLine;
    double expected;
    bool message;
  };
  const Case cases[] = {
      {"12,5", 12.5, false},    {" 3.0 ", 3.0, false},     {"-", 199999999.0, false},
      {"", 199999999.0, false}, {" ", 199999999.0, false}, {"\t-2.5E1\t", -25.0, false},
      {"n/a", -1.0, true},      {"  ", -1.0, true},        {"1,234.5", -1.0, true},
      {"--", -1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value line '") + c.valueLine + "'");
    std::string p = Write("v.sdf", Record("x", std::string(">  <P>\n") + c.valueLine + "\n\n"));
    SdfFile sdf(p);
    RecordingSink sink;
    EXPECT_EQ(sdf.ReadProperty(1, "P", -1.0, sink), c.expected);
    EXPECT_EQ(sink.messages.size(), c.message ? 1u : 0u);
  }
}

TEST_F(SdfFileTemp, ReadsPastTheEndNameFileCompoundAndLine) {
  std::string p =
      Write("short.sdf", Record("one", ">  <P>\n1\n\n") + Record("two") + "trailing\nM  END\n");
  SdfFile sdf(p);
  ASSERT_EQ(sdf.RecordCount(), 2);
  RecordingSink sink;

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
  expectError([&] { sdf.ReadProperty(3, "P", 0, sink); }, "compound 3", 19);
  expectError([&] { sdf.RecordFirstLine(-1); }, "compound -1", 19);
  // The item is nowhere from compound 2 on.
  expectError([&] { sdf.ReadProperty(2, "P", 0, sink); }, "No data item <P> in compound 2", 19);
}

TEST_F(SdfFileTemp, BrokenRecordsAreErrorsNotOtherCompoundsLines) {
  // Record 1 lacks "M  END": its block must not run into record 2.
  std::string p = Write("broken.sdf", "one\n\n\n  0  0\n$$$$\n" + Record("two") + ">  <P>\n");
  SdfFile sdf(p);
  try {
    sdf.ReadMolBlock(1);
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Line(), 5);
    EXPECT_NE(std::string(e.what()).find("Compound 1"), std::string::npos);
  }
  EXPECT_EQ(sdf.ReadMolBlock(2).front(), "two");
  // A header on the last line has no value line.
  RecordingSink sink;
  try {
    sdf.ReadProperty(2, "P", 0, sink);
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Line(), 13);
    EXPECT_NE(std::string(e.what()).find("value line"), std::string::npos);
  }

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
