// Cutting SMILES files and tables into rows: cells, lines and the bytes each
// row covers.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/EInputError.h"
#include "sdf/ColumnNames.h"
#include "sdf/DelimitedRows.h"
#include "support/TempFolderTest.h"

namespace korvane {
namespace {

// Turns a byte string into parsed rows: Write stores it as a file in the test's folder, and All
// reads that file to its end. Table and Smiles set the format by hand, so these tests do not
// depend on how a format is detected.
class DelimitedRowsTest : public TempFolderTest {
 protected:
  // The name is fixed, so a second call in one test replaces the first file. Binary mode keeps
  // "\r\n" as two bytes on every platform, which the offset checks rely on. The unnamed stream
  // closes at the end of its statement, so the bytes are on disk before a reader opens the path.
  std::string Write(const std::string& bytes) {
    const std::string path = (dir_ / "rows").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::vector<DelimitedRows::Row> All(const std::string& bytes, InputFormat format) {
    DelimitedRows rows(Write(bytes), format);
    std::vector<DelimitedRows::Row> all;
    DelimitedRows::Row row;
    // The same row is filled on each turn; push_back copies it, so the rows gathered earlier keep
    // their cells.
    while (rows.Next(row))
      all.push_back(row);
    return all;
  }
  static InputFormat Table(char delimiter) {
    InputFormat f;
    f.kind = InputFormat::Kind::Table;
    f.delimiter = delimiter;
    return f;
  }
  static InputFormat Smiles() {
    InputFormat f;
    f.kind = InputFormat::Kind::Smiles;
    return f;
  }
};

TEST_F(DelimitedRowsTest, SmilesLinesGiveSmilesAndTitleAndSkipComments) {
  const std::string text = "# header comment\nCCO  ethanol  \n\n\tc1ccccc1\tbenzene ring\nC\n";
  const auto rows = All(text, Smiles());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Cells, (std::vector<std::string>{"CCO", "ethanol"}));
  EXPECT_EQ(rows[1].Cells, (std::vector<std::string>{"c1ccccc1", "benzene ring"}));
  // A line without a title still has two cells, so cell 1 can be read for every row here.
  EXPECT_EQ(rows[2].Cells, (std::vector<std::string>{"C", ""}));
  EXPECT_EQ(rows[0].Line, 2);
  EXPECT_EQ(rows[1].Line, 4);
  // Each row's bytes are its line with its line end.
  EXPECT_EQ(text.substr(rows[1].Offset, rows[1].End - rows[1].Offset),
            "\tc1ccccc1\tbenzene ring\n");
}

TEST_F(DelimitedRowsTest, QuotedCellsHoldDelimitersQuotesAndLineBreaks) {
  const std::string text =
      "\xEF\xBB\xBFid,smiles,note\r\n"
      "1,CCO,\"a, b\"\r\n"
      "2,\"C\"\"x\",\"two\r\nlines\"\r\n"
      "3,,\r\n"
      "4\r\n";
  const auto rows = All(text, Table(','));
  ASSERT_EQ(rows.size(), 5u);
  // The byte order mark is no part of the first cell, nor of the row.
  EXPECT_EQ(rows[0].Cells, (std::vector<std::string>{"id", "smiles", "note"}));
  EXPECT_EQ(rows[0].Offset, 3u);
  EXPECT_EQ(rows[1].Cells, (std::vector<std::string>{"1", "CCO", "a, b"}));
  // A doubled quote reads as one, and the CR LF inside the quotes becomes a single "\n" in the
  // cell, while the row's byte range below still covers the CR LF as written.
  EXPECT_EQ(rows[2].Cells, (std::vector<std::string>{"2", "C\"x", "two\nlines"}));
  // Two delimiters make three cells, the last two empty; the next row has no delimiter and is not
  // padded to the header's width.
  EXPECT_EQ(rows[3].Cells, (std::vector<std::string>{"3", "", ""}));
  EXPECT_EQ(rows[4].Cells, (std::vector<std::string>{"4"}));
  EXPECT_EQ(rows[2].Line, 3);
  EXPECT_EQ(rows[3].Line, 5);
  EXPECT_EQ(text.substr(rows[2].Offset, rows[2].End - rows[2].Offset),
            "2,\"C\"\"x\",\"two\r\nlines\"\r\n");
  // The rows and what lies between them tile the file.
  EXPECT_EQ(rows.back().End, text.size());
}

TEST_F(DelimitedRowsTest, TabsSeparateTsvCellsAndCommasStayInThem) {
  const auto rows = All("a\tb\n1,2\t3\n", Table('\t'));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].Cells, (std::vector<std::string>{"1,2", "3"}));
}

TEST_F(DelimitedRowsTest, AQuotedCellThatNeverClosesNamesItsLine) {
  DelimitedRows rows(Write("id,smiles\n1,\"CCO\n2,C\n"), Table(','));
  DelimitedRows::Row row;
  ASSERT_TRUE(rows.Next(row));
  try {
    rows.Next(row);
    FAIL() << "no error";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Line(), 2);
    EXPECT_NE(std::string(e.what()).find("double quote"), std::string::npos);
  }
}

TEST(ColumnNamesTest, FindsTheSmilesAndTitleColumns) {
  const std::vector<std::string> header = {"\xEF\xBB\xBFMolecule ChEMBL ID", "Name",
                                           "smiles_source", "Canonical_SMILES", "MW"};
  // Without a wanted name, "Canonical_SMILES" in column 3 wins over the earlier "smiles_source" in
  // column 2, which is found only when asked for by name.
  EXPECT_EQ(ColumnNames::FindSmiles(header, ""), 3);
  // Column 0 matches in spite of the byte order mark in front of its name, and comes before "Name"
  // in column 1.
  EXPECT_EQ(ColumnNames::FindTitle(header, "", 3), 0);
  EXPECT_EQ(ColumnNames::FindSmiles(header, "smiles_source"), 2);
  // A wanted name is compared without regard to case: "name" finds "Name".
  EXPECT_EQ(ColumnNames::FindTitle(header, "name", 3), 1);
  // A wanted name that is absent gives -1 and does not fall back to column 3.
  EXPECT_EQ(ColumnNames::FindSmiles(header, "absent"), -1);
  EXPECT_EQ(ColumnNames::FindSmiles({"id", "MW"}, ""), -1);
  EXPECT_EQ(ColumnNames::FindTitle({"smiles", "MW"}, "", 0), -1);
}

}  // namespace
}  // namespace korvane
