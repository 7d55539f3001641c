// SMILES files and tables wherever the command line reads an SD file: the
// same compounds give the same answers in every format, table quirks are
// read, bad rows are named by their line, and cleaning keeps the format.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

class SmilesInputTest : public ScratchFolder {
 protected:
  std::string WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return name;
  }
};

TEST_F(SmilesInputTest, SdSmilesAndCsvGiveTheSamePairsRelationsAndGroups) {
  const std::vector<std::string> files = {Fixture("smiles_set.sdf"), Fixture("smiles_set.smi"),
                                          Fixture("smiles_set.csv")};
  for (const char* level : {"--normalize", "--parent"}) {
    std::vector<std::string> answers;
    for (const std::string& file : files) {
      const CliResult r = Run({"find", file, level, "--relation", "--quiet", "--groups", "g.tsv"});
      ASSERT_EQ(r.status, 0) << file << " " << level << ": " << r.err;
      answers.push_back(r.out + "--- groups\n" + ReadBytes(Path("g.tsv")));
    }
    // Stereoisomers, isotopologues and (at the parent level) salt forms are
    // all there, so the relations were read from the SMILES' stereo and
    // isotopes.
    EXPECT_NE(answers[0].find("stereoisomers"), std::string::npos) << answers[0];
    EXPECT_NE(answers[0].find("same"), std::string::npos) << answers[0];
    EXPECT_EQ(answers[1], answers[0]) << level;
    EXPECT_EQ(answers[2], answers[0]) << level;
  }
}

TEST_F(SmilesInputTest, AnUnreadableRowIsRefusedAtItsLineOrSkipped) {
  const std::string csv = Fixture("smiles_quirks.csv");
  const CliResult refused = Run({"find", csv});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("smiles_quirks.csv:4: compound 3 (Q3): RDKit cannot parse the "
                             "SMILES \"C1CC\"; use --skip-bad to go on past it"),
            std::string::npos)
      << refused.err;

  const CliResult skipped = Run({"find", csv, "--skip-bad", "--property", "note"});
  ASSERT_EQ(skipped.status, 0) << skipped.err;
  EXPECT_NE(skipped.err.find("smiles_quirks.csv:4: skipped compound 3 (Q3): RDKit cannot parse"),
            std::string::npos)
      << skipped.err;
  // Q1 and Q5 are one compound; the data item comes from the note column.
  EXPECT_NE(skipped.out.find("PROP=plain \"L\" form"), std::string::npos) << skipped.out;
  EXPECT_EQ(skipped.out.find("CPD=3 "), std::string::npos) << skipped.out;
}

TEST_F(SmilesInputTest, WarningsAboutRecordsNameTheRowsLines) {
  // Two rows without a SMILES: records without atoms, which RDKit has no
  // structure for.
  WriteBytes("empty.csv", "id,smiles\nA,\nB,CCO\nC,\n");
  const CliResult r = Run({"find", "empty.csv", "--relation", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\t3\tunknown\n");
  EXPECT_NE(r.err.find("empty.csv, compound 1 (line 2)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("empty.csv, compound 3 (line 4)"), std::string::npos) << r.err;
}

TEST_F(SmilesInputTest, CleanWritesTheTableBackWithoutTheRemovedRows) {
  const std::string csv = Fixture("smiles_quirks.csv");
  const std::string before = ReadBytes(Path(csv));
  const CliResult r = Run({"clean", csv, "--keep-first", "--skip-bad", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected = before;
  const std::string q5 = "Q5,\"Acme, Inc.\",C[C@H](N)C(=O)O,copy of Q1\r\n";
  ASSERT_NE(expected.find(q5), std::string::npos);
  expected.erase(expected.find(q5), q5.size());
  EXPECT_EQ(ReadBytes(Path("smiles_quirks_cleaned.csv")), expected);

  // A SMILES file keeps its comment; --out x.sdf asks for SD.
  const std::string smi = Fixture("smiles_set.smi");
  ASSERT_EQ(Run({"clean", smi, "--delete", "2,13", "--quiet"}).status, 0);
  const std::vector<std::string> kept = Lines(ReadBytes(Path("smiles_set_cleaned.smi")));
  ASSERT_EQ(kept.size(), 12u);
  EXPECT_EQ(kept[0], "# The compounds of smiles_set.sdf");
  EXPECT_EQ(kept[1], "C[C@H](N)C(=O)O L-alanine");
  EXPECT_EQ(kept[2], "OC(=O)[C@@H](N)C L-alanine again");
  ASSERT_EQ(Run({"clean", smi, "--delete", "2", "--out", "x.sdf", "--quiet"}).status, 0);
  const std::string sd = ReadBytes(Path("x.sdf"));
  std::size_t records = 0;
  for (std::size_t at = sd.find("$$$$"); at != std::string::npos; at = sd.find("$$$$", at + 1))
    ++records;
  EXPECT_EQ(records, 12u);
}

TEST_F(SmilesInputTest, GzippedSmilesFromAStreamAndChosenColumns) {
  const std::string smi = Fixture("smiles_set.smi");
  const CliResult plain = Run({"find", smi, "--quiet"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const CliResult piped = RunShell("gzip -c smiles_set.smi | ", {"find", "-", "--quiet"}, "");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, plain.out);
  EXPECT_FALSE(plain.out.empty());

  WriteBytes("cols.tsv", "structure\tlabel\nCCO\tone\nOCC\ttwo\nCCC\tthree\n");
  const CliResult chosen = Run({"find", "cols.tsv", "--smiles-column", "structure",
                                "--title-column=label", "--relation", "--quiet"});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.out, "1\t2\tsame\n") << chosen.out;
  const CliResult missing = Run({"find", "cols.tsv", "--quiet"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cols.tsv:1: the header row names no SMILES column"),
            std::string::npos)
      << missing.err;
}

TEST_F(SmilesInputTest, EveryCommandThatReadsRecordsTakesTheTablesColumns) {
  // The same two compounds as a SMILES file and as a table whose columns
  // only the options name.
  WriteBytes("two.smi", "CCO ethanol\nc1ccccc1O phenol\n");
  WriteBytes("two.csv", "label,structure\nethanol,CCO\nphenol,c1ccccc1O\n");
  const std::vector<std::string> columns = {"--smiles-column", "structure", "--title-column",
                                            "label"};
  const struct {
    std::vector<std::string> args;
    std::string out;  // the file compared, "" for standard output
  } cases[] = {
      {{"fragments", "%", "--out", "-"}, ""},
      {{"smf", "%", "--out", "%.SMF"}, "%.SMF"},
      {{"depict", "%", "2", "--out", "%.png"}, "%.png"},
  };
  for (const auto& c : cases) {
    std::string seen[2];
    for (int t = 0; t < 2; ++t) {
      const std::string file = t == 0 ? "two.smi" : "two.csv";
      std::vector<std::string> args;
      for (const std::string& a : c.args)
        args.push_back(a == "%" ? file : a.rfind('%', 0) == 0 ? file + a.substr(1) : a);
      if (t == 1)
        args.insert(args.end(), columns.begin(), columns.end());
      const CliResult r = Run(args);
      ASSERT_EQ(r.status, 0) << args[0] << " " << file << "\n" << r.err;
      seen[t] = c.out.empty() ? r.out : ReadBytes(Path(file + c.out.substr(1)));
      EXPECT_FALSE(seen[t].empty()) << args[0] << " " << file;
    }
    EXPECT_EQ(seen[0], seen[1]) << c.args[0];
  }
  const CliResult unnamed = Run({"smf", "two.csv", "--out", "x.SMF"});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_NE(unnamed.err.find("two.csv:1: the header row names no SMILES column"),
            std::string::npos)
      << unnamed.err;
}

TEST_F(SmilesInputTest, KeysNameRowsByTheirByteOffsets) {
  WriteBytes("k.smi", "# c\nCCO a\nOCC b\n");
  const CliResult r = Run({"keys", "k.smi"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = Lines(r.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 4), "4\ta\t");
  EXPECT_EQ(rows[1].substr(0, 5), "10\tb\t");
  // The same key for the same compound; a range takes the rows starting in it.
  EXPECT_EQ(rows[0].substr(4), rows[1].substr(5));
  EXPECT_EQ(Lines(Run({"keys", "k.smi", "--range", "5:100"}).out).size(), 1u);

  // A range reads its own rows only: a row RDKit cannot read stops the
  // range it is in, and no other.
  WriteBytes("bad.smi", "CCO a\nC1CC b\nOCC c\n");
  const CliResult before = Run({"keys", "bad.smi", "--range", "0:6"});
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(Lines(before.out).size(), 1u);
  const CliResult after = Run({"keys", "bad.smi", "--range", "13:"});
  ASSERT_EQ(after.status, 0) << after.err;
  ASSERT_EQ(Lines(after.out).size(), 1u);
  EXPECT_EQ(Lines(after.out)[0].substr(0, 5), "13\tc\t");
  const CliResult middle = Run({"keys", "bad.smi", "--range", "6:13"});
  EXPECT_EQ(middle.status, 1);
  EXPECT_NE(middle.err.find("bad.smi:2"), std::string::npos) << middle.err;
}

}  // namespace
}  // namespace korvane::clitest
