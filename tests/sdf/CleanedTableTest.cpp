// The cleaned copy of a table: the removed rows go, every other byte stays.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/EInputError.h"
#include "sdf/CleanedTable.h"
#include "sdf/DelimitedRows.h"
#include "support/TempFolderTest.h"

namespace korvane {
namespace {

class CleanedTableTest : public TempFolderTest {
 protected:
  // The rows of `bytes` (the header row is no record) as a reader of the
  // table would note them.
  TableRows RowsOf(const std::string& bytes, InputFormat format) {
    // The rows hold positions in this file and not its text, so it has to stay in place until the
    // cleaned copy is written. A second call in the same test would overwrite it.
    const std::string path = (dir_ / "in").string();
    std::ofstream(path, std::ios::binary) << bytes;
    TableRows rows;
    rows.SourcePath = path;
    rows.Format = format;
    DelimitedRows in(path, format);
    DelimitedRows::Row row;
    // A table's first row is its header and gets no compound number; in a SMILES file the first
    // row already counts.
    bool header = format.kind == InputFormat::Kind::Table;
    while (in.Next(row)) {
      if (header) {
        header = false;
        continue;
      }
      rows.Add(row.Offset, row.End, row.Line, 0);
    }
    return rows;
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(CleanedTableTest, LeavesOutRemovedRowsAndKeepsEveryOtherByte) {
  InputFormat csv;
  csv.kind = InputFormat::Kind::Table;
  // Covers the ways a row can end: CR LF, a quoted line break inside row 2, a bare LF after row 3
  // and no line end after row 4. The count of 4 below shows that the quoted break does not split
  // its row.
  const std::string in =
      "\xEF\xBB\xBFid,smiles,note\r\n"
      "1,CCO,\"a, b\"\r\n"
      "2,\"CC\",\"two\r\nlines\"\r\n"
      "3,CCN,x\n"
      "4,CCC,last without line end";
  const TableRows rows = RowsOf(in, csv);
  ASSERT_EQ(rows.Count(), 4);
  struct Case {
    std::vector<bool> present;
    std::string out;
  };
  // Entry 0 of the flags belongs to no row. In the third case rows 1 and 4 go, so the copy ends
  // with the bare LF of row 3. In the last case the byte order mark and header remain.
  const Case cases[] = {
      {{true, true, true, true, true}, in},
      {{true, true, false, true, true},
       "\xEF\xBB\xBFid,smiles,note\r\n1,CCO,\"a, b\"\r\n3,CCN,x\n4,CCC,last without line end"},
      {{true, false, true, true, false},
       "\xEF\xBB\xBFid,smiles,note\r\n2,\"CC\",\"two\r\nlines\"\r\n3,CCN,x\n"},
      {{true, false, false, false, false}, "\xEF\xBB\xBFid,smiles,note\r\n"},
  };
  const std::string out = (dir_ / "out.csv").string();
  for (const Case& c : cases) {
    ProgressSink progress;
    WriteCleanedTable(rows, out, c.present, progress);
    EXPECT_EQ(Read(out), c.out);
  }
}

TEST_F(CleanedTableTest, KeepsCommentsOfASmilesFile) {
  InputFormat smi;
  smi.kind = InputFormat::Kind::Smiles;
  const TableRows rows = RowsOf("# set\nCCO a\n# between\nCCN b\n", smi);
  ProgressSink progress;
  const std::string out = (dir_ / "out.smi").string();
  // Row 1 is removed, but the comment line directly below it has to stay.
  WriteCleanedTable(rows, out, {true, false, true}, progress);
  EXPECT_EQ(Read(out), "# set\n# between\nCCN b\n");
}

TEST_F(CleanedTableTest, NamesTheCopyAfterTheInputAndRefusesToOverwriteIt) {
  InputFormat csv;
  csv.kind = InputFormat::Kind::Table;
  // The extension comes from the file name, and a .gz behind it is dropped. The format supplies it
  // just when the name has none; the dot in the folder d.x does not count as one.
  EXPECT_EQ(CleanedTablePath("d/list.csv", csv), "d/list_cleaned.csv");
  EXPECT_EQ(CleanedTablePath("d/list.smi.gz", csv), "d/list_cleaned.smi");
  EXPECT_EQ(CleanedTablePath("d.x/list", csv), "d.x/list_cleaned.csv");
  const TableRows rows = RowsOf("id,smiles\n1,C\n", csv);
  ProgressSink progress;
  // The copy is made from the source file, so writing onto it would destroy the input. The flags
  // would remove its one row, so the unchanged text shows that nothing was written.
  EXPECT_THROW(WriteCleanedTable(rows, rows.SourcePath, {true, false}, progress), EInputError);
  EXPECT_EQ(Read(rows.SourcePath), "id,smiles\n1,C\n");
}

}  // namespace
}  // namespace korvane
