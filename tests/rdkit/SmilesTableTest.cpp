// SMILES files and tables read as SD records: the structures RDKit reads
// back from the blocks are the ones the SMILES wrote, titles and data items
// come from the row, and rows RDKit cannot read are named by their line.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/EInputError.h"
#include "rdkit/RdkitStructureKeys.h"
#include "rdkit/SmilesTable.h"
#include "sdf/SdfRecordReader.h"
#include "support/TempFolderTest.h"

namespace korvane {
namespace {

// The test data folder, set by the build as a macro.
const std::string kData = KORVANE_TEST_DATA;

// One SD record reduced to what the tests compare. For a damaged record full stays empty and atoms
// stays 0, so damaged has to be checked before either is relied on.
struct Read {
  std::string title;
  std::string full;  // canonical SMILES with stereo and isotopes ("" unreadable)
  int atoms = 0;
  std::vector<std::pair<std::string, std::string>> items;  // name, first value
  bool damaged = false;
};

// Reads in Skip mode, so a damaged record is returned with its Problem set and the loop goes on to
// the records behind it. Positions in the result therefore match the compound numbers less one.
std::vector<Read> ReadBack(const std::string& sdPath) {
  RdkitStructureKeys keys;
  SdfRecordReader reader(sdPath, SdfRecordReader::Mode::Skip);
  SdfRecord record;
  std::vector<Read> all;
  while (reader.Next(record)) {
    Read r;
    r.title = std::string(record.Title());
    r.damaged = record.Problem != SdfRecord::Damage::None;
    if (!r.damaged) {
      const StructureKeys k = keys.Compute(record.Mol());
      r.full = k.readable ? k.Full() : "";
      // The atom count is the first three characters of the counts line, the fourth line of the
      // block: " 13 12" gives 13. A block too short to have that line gives -1, which keeps it
      // apart from a real count of 0.
      r.atoms = record.Mol().size() > 3 ? std::stoi(record.Mol()[3].substr(0, 3)) : -1;
    }
    // Read for damaged records too, as their title and data are still of use. A data item without
    // values is kept with an empty string.
    for (const SdfRecord::DataItem& item : record.DataItems())
      r.items.emplace_back(item.Name, item.Values.empty() ? "" : item.Values.front());
    all.push_back(r);
  }
  return all;
}

// Conversions within a test share the one output path, so ReadBack(Sd()) shows the latest one.
class SmilesTableTest : public TempFolderTest {
 protected:
  std::string Sd() const { return (dir_ / "rows.sdf").string(); }
  TableRows Convert(const std::string& path, SmilesTable::Options options = {}) {
    return SmilesTable::WriteSdf(path, path, InputFormat::Of(path, path), options, Sd());
  }
};

TEST_F(SmilesTableTest, SmilesFileAndTableGiveTheStructuresOfTheSdFile) {
  const std::vector<Read> sd = ReadBack(kData + "/smiles_set.sdf");
  ASSERT_EQ(sd.size(), 13u);
  for (const char* name : {"smiles_set.smi", "smiles_set.csv"}) {
    const TableRows rows = Convert(kData + "/" + name);
    EXPECT_EQ(rows.Count(), 13) << name;
    EXPECT_TRUE(rows.Bad.empty()) << name;
    const std::vector<Read> read = ReadBack(Sd());
    ASSERT_EQ(read.size(), sd.size()) << name;
    for (std::size_t i = 0; i < sd.size(); ++i) {
      EXPECT_EQ(read[i].title, sd[i].title) << name << " record " << i + 1;
      // Stereo (centres, double bonds) and isotopes as the SMILES wrote them.
      EXPECT_EQ(read[i].full, sd[i].full) << name << " record " << i + 1;
      // An unreadable structure gives "" on both sides and would pass the comparison above, so an
      // empty result is ruled out separately.
      EXPECT_FALSE(read[i].full.empty()) << name << " record " << i + 1;
    }
  }
  // The table's other columns are data items.
  const std::vector<Read> csv = ReadBack(Sd());
  // The file read here is the CSV conversion, the last one in the loop.
  EXPECT_EQ(csv[0].items, (std::vector<std::pair<std::string, std::string>>{
                              {"Name", "L-alanine"}, {"MW", "89.09"}}));
}

TEST_F(SmilesTableTest, TableQuirksBomQuotesMissingCellAndBadRowSkipped) {
  SmilesTable::Options options;
  options.SkipBad = true;
  const TableRows rows = Convert(kData + "/smiles_quirks.csv", options);
  // The bad row is counted and keeps its place: five rows, one of them in Bad, and five records in
  // the SD file. Skipping it must not shift the numbers of the compounds behind it.
  ASSERT_EQ(rows.Count(), 5);
  ASSERT_EQ(rows.Bad.size(), 1u);
  EXPECT_EQ(rows.Bad[0].Compound, 3);
  EXPECT_EQ(rows.Bad[0].Line, 4);
  EXPECT_EQ(rows.Bad[0].Title, "Q3");
  EXPECT_NE(rows.Bad[0].Reason.find("C1CC"), std::string::npos) << rows.Bad[0].Reason;
  EXPECT_EQ(rows.Line(2), 3);
  // Offsets count bytes from the start of the file, including the three of the byte order mark: 3
  // + 45 = 48. The literal is split after \xBF because the "c" that follows is a hex digit and
  // would be taken into the escape.
  EXPECT_EQ(rows.Offset(1), std::string("\xEF\xBB\xBF" "compound_id,\"Vendor, catalogue\",smiles,note\r\n").size());

  const std::vector<Read> read = ReadBack(Sd());
  ASSERT_EQ(read.size(), 5u);
  EXPECT_EQ(read[0].title, "Q1");
  // The cell used as title is also kept as a data item, while the SMILES cell is not. Quotes
  // around a header name are removed and the comma inside them does not split it.
  EXPECT_EQ(read[0].items, (std::vector<std::pair<std::string, std::string>>{
                               {"compound_id", "Q1"},
                               {"Vendor, catalogue", "Acme, Inc."},
                               {"note", "plain \"L\" form"}}));
  // A row without its SMILES cell is a record without atoms, its other
  // cells kept.
  EXPECT_FALSE(read[1].damaged);
  // Zero is also the default of Read, so it means a counted 0 only together with the check above
  // that the record is not damaged.
  EXPECT_EQ(read[1].atoms, 0);
  EXPECT_EQ(read[1].items[1].second, "Acme, Inc.");
  // The unreadable row is the readers' bad record.
  EXPECT_TRUE(read[2].damaged);
  EXPECT_EQ(read[2].title, "Q3");
  EXPECT_EQ(read[3].full, "[2H]C([2H])([2H])[C@@H](N)C(=O)O");
  EXPECT_EQ(read[4].full, read[0].full);
}

TEST_F(SmilesTableTest, AnUnreadableRowStopsTheReadingAtItsLine) {
  try {
    Convert(kData + "/smiles_quirks.csv");
    // FAIL records the failure and returns from the test; it throws nothing that the handler below
    // would have to let through.
    FAIL() << "no error";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.File(), kData + "/smiles_quirks.csv");
    EXPECT_EQ(e.Line(), 4);
    EXPECT_EQ(e.Compound(), 3);
    EXPECT_EQ(e.Title(), "Q3");
  }
}

TEST_F(SmilesTableTest, ColumnsByNameAndTheirRefusals) {
  const std::string path = (dir_ / "t.tsv").string();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // Convert opens it. The smiles column holds a different structure, C, so reading it in place of
  // the named column would show.
  std::ofstream(path, std::ios::binary) << "structure\tlabel\tsmiles\nCCO\tethanol\tC\n";
  SmilesTable::Options options;
  options.SmilesColumn = "structure";
  options.TitleColumn = "label";
  Convert(path, options);
  const std::vector<Read> read = ReadBack(Sd());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].title, "ethanol");
  EXPECT_EQ(read[0].full, "CCO");

  options.SmilesColumn = "absent";
  try {
    Convert(path, options);
    FAIL() << "no error";
  } catch (const EInputError& e) {
    // A missing column is reported at the header line, and the message lists the names that are
    // there to choose from.
    EXPECT_EQ(e.Line(), 1);
    EXPECT_NE(std::string(e.what()).find("\"absent\""), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("structure, label, smiles"), std::string::npos);
  }
  const std::string bare = (dir_ / "bare.csv").string();
  std::ofstream(bare, std::ios::binary) << "id,formula\n1,C2H6O\n";
  try {
    // Neither id nor formula is taken for a SMILES column and the options name none, so the error
    // has to point to the option that does.
    SmilesTable::WriteSdf(bare, bare, InputFormat::FromHead("id,formula\n", "bare.csv"), {},
                          Sd());
    FAIL() << "no error";
  } catch (const EInputError& e) {
    EXPECT_NE(std::string(e.what()).find("--smiles-column"), std::string::npos);
  }
}

TEST_F(SmilesTableTest, ASmilesFileMayStartWithAHeaderLine) {
  const std::string path = (dir_ / "h.smi").string();
  std::ofstream(path, std::ios::binary) << "SMILES Name\r\nCCO ethanol\r\n\r\nCCO again\r\n";
  const TableRows rows = Convert(path);
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows.Line(1), 2);
  EXPECT_EQ(rows.Line(2), 4);
  const std::vector<Read> read = ReadBack(Sd());
  EXPECT_EQ(read[1].title, "again");
  EXPECT_EQ(read[1].full, "CCO");
  EXPECT_TRUE(read[1].items.empty());
}

}  // namespace
}  // namespace korvane
