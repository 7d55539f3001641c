// Which kind of file a compound file is taken for: its content first, its
// name where the content does not settle it.

#include <gtest/gtest.h>

#include <string>

#include "sdf/InputFormat.h"

namespace korvane {
namespace {

// One row of the table: the first bytes of a file, the name it goes by, and the expected result.
// The delimiter is compared for tables only; the other rows carry ',' just to fill the field.
struct KindCase {
  const char* name;
  const char* head;
  InputFormat::Kind kind;
  char delimiter;
};

TEST(InputFormatTest, TellsTheKindFromContentAndName) {
  using K = InputFormat::Kind;
  // Content overrules the name in two rows: a MOL block named .smi is an SD file, and a tab header
  // named .csv is split at tabs. The name decides for "a.sdf", whose single line "CCO" would also
  // pass as SMILES. With the name "-", text that is neither SMILES nor a table header, and an
  // empty head too, give Sdf.
  const KindCase cases[] = {
      {"a.smi", "CCO ethanol\nc1ccccc1 benzene\n", K::Smiles, ','},
      {"a.smiles.gz", "CCO ethanol\n", K::Smiles, ','},
      {"-", "# comment\nCCO ethanol\nC[C@H](N)C(=O)O ala\n", K::Smiles, ','},
      {"a.txt", "[13CH3]O\tmethanol\n", K::Smiles, ','},
      {"a.csv", "id,smiles,MW\n1,CCO,46\n", K::Table, ','},
      {"a.CSV", "\xEF\xBB\xBFid,SMILES\r\n1,CCO\r\n", K::Table, ','},
      {"a.tsv", "id\tcanonical_smiles\n1\tCCO\n", K::Table, '\t'},
      {"a.csv", "id\tsmiles\n1\tCCO\n", K::Table, '\t'},  // a tab file named .csv
      {"-", "Name\tSMILES\nx\tCCO\n", K::Table, '\t'},
      {"a.smi", "ethanol\n  RDKit\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n", K::Sdf, ','},
      {"a.sdf", "CCO\n", K::Sdf, ','},
      {"-", "ethanol\nmore text that is no SMILES\n", K::Sdf, ','},
      {"-", "$$$$\n", K::Sdf, ','},
      {"-", "", K::Sdf, ','},
  };
  for (const KindCase& c : cases) {
    const InputFormat f = InputFormat::FromHead(c.head, c.name);
    EXPECT_EQ(f.kind, c.kind) << c.name << ": " << c.head;
    if (c.kind == K::Table) {
      EXPECT_EQ(f.delimiter, c.delimiter) << c.name << ": " << c.head;
    }
  }
}

TEST(InputFormatTest, SmilesGrammarRefusesWordsAndTakesAtomsBondsAndRings) {
  // "%10" is a ring number of two digits, and "C/C=C\\C" holds one backslash once compiled.
  for (const char* yes : {"C", "CCO", "c1ccccc1", "C[C@H](N)C(=O)O", "[Na+].[Cl-]", "ClCBr",
                          "C/C=C\\C", "C%10CC%10", "*C"})
    EXPECT_TRUE(InputFormat::LooksLikeSmiles(yes)) << yes;
  // Several of these start like SMILES: "C[" fails for its unclosed bracket, "Name" after its N,
  // and "12" has ring digits but no atom to carry them.
  for (const char* no : {"", "ethanol", "Name", "M  END", "12", "(", "C[", "Hello"})
    EXPECT_FALSE(InputFormat::LooksLikeSmiles(no)) << no;
}

TEST(InputFormatTest, SdNamesAndExtensions) {
  EXPECT_TRUE(InputFormat::NamesSdFile("out.sdf"));
  // The test ignores case, looks through ".gz" and is not misled by the dot in the folder's name.
  // A bare "sdf" below has no dot and so no extension.
  EXPECT_TRUE(InputFormat::NamesSdFile("dir.x/out.SDF.gz"));
  EXPECT_FALSE(InputFormat::NamesSdFile("out.csv"));
  EXPECT_FALSE(InputFormat::NamesSdFile("sdf"));
  InputFormat f;
  f.kind = InputFormat::Kind::Table;
  f.delimiter = '\t';
  // For a table the extension follows the delimiter: a tab gives ".tsv".
  EXPECT_EQ(f.Extension(), ".tsv");
}

}  // namespace
}  // namespace korvane
