/*
 * Runs whole SD files through FragmentDescriptorRun and compares the fragment list and the SMF
 * matrix it leaves on disk. The helpers build records, split the two outputs into blocks and rows,
 * and note each message with the compound being handled. The tests write an input into a folder of
 * their own, place both outputs there, run, and read the files back. Expected results come from
 * literal text, from a second run with other settings, or from a slower route, such as reading one
 * record at a time or building the SMF from the list file. Failed and cancelled runs are checked
 * for leftovers too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/MolText.h"
#include "VocabularyByTheRules.h"
#include "core/EInputError.h"
#include "descriptors/TSMFv2_object.h"
#include "fragments/FragmentDescriptorRun.h"
#include "fragments/IoSMFReader.h"
#include "fragments/RunFragments.h"
#include "fragments/TFragment.h"
#include "sdf/MolBlockNormalizer.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::Atoms;
using testing::MolLines;
using testing::TestAtom;
using testing::TestBond;
using Strings = std::vector<std::string>;

// Binary mode keeps the "\r\n" line ends as written, which the byte comparisons rely on. A file
// that cannot be opened gives an empty string, so tests that must tell the two apart also ask
// whether the file exists.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A line counts only once its "\r\n" is found; text after the last one is dropped. A file that
// ends properly therefore gives no extra empty line, while empty lines in the middle are kept.
Strings Lines(const std::string& path) {
  std::string text = Slurp(path);
  Strings lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  return lines;
}

// The blocks of a fragment-list file, without their "$$$$" lines.
std::vector<Strings> Blocks(const std::string& path) {
  // One block is open from the start and each "$$$$" opens the next, so a complete file leaves an
  // empty block at the end. That one is checked and removed: two "$$$$" lines alone give two empty
  // blocks.
  std::vector<Strings> blocks(1);
  for (const std::string& line : Lines(path)) {
    if (line == "$$$$") {
      blocks.emplace_back();
    } else {
      blocks.back().push_back(line);
    }
  }
  EXPECT_TRUE(blocks.back().empty()) << "the file ends with a $$$$ line";
  blocks.pop_back();
  return blocks;
}

// The matrix lines of an SMF file.
Strings MatrixRows(const std::string& smf) {
  // Rows are taken by position after the MATRIX line. A compound without fragments has an empty
  // line there, which must stay so that row k still belongs to compound k + 1.
  Strings lines = Lines(smf);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("MATRIX:", 0) == 0)
      return Strings(lines.begin() + i + 1, lines.end());
  }
  ADD_FAILURE() << "no MATRIX line";
  return {};
}

// Data items go between the mol lines and the "$$$$" line, and `items` has to bring its own line
// ends.
std::string Record(const Strings& mol, const std::string& items = "") {
  std::string text;
  for (const std::string& line : mol)
    text += line + "\r\n";
  return text + items + "$$$$\r\n";
}

// Notes the compound the run reports at the moment of the message, so a message delivered late or
// out of order in a parallel run shows up as a wrong number. Without a run the number is 0. The
// run is only pointed to and must outlive the sink.
class RecordingSink : public MessageSink {
 public:
  explicit RecordingSink(const FragmentDescriptorRun* run = nullptr) : run_(run) {}
  void Show(Kind, const std::string&, const std::string& text) override {
    shown.push_back(text + " @" + std::to_string(run_ ? run_->CurrentCompound() : 0));
  }
  Strings shown;

 private:
  const FragmentDescriptorRun* run_;
};

class FragmentRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the test, which keeps tests of this fixture apart. It is cleared
    // before use as well as afterwards, because a run that was killed may have left files that
    // would spoil the checks for absence.
    dir_ = fs::temp_directory_path() /
           ("korvane-run-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The name is fixed, so a second call in one test replaces the first input. Runs on the earlier
  // text must be finished by then.
  std::string WriteSdf(const std::string& text) {
    std::string path = Path("input.sdf");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Keeps both outputs in the test's folder.
  void Place(FragmentDescriptorRun& run) {
    run.FragmentListPath = Path("Mols_Frags.tmp");
    run.SmfPath = Path("out.SMF");
  }

  fs::path dir_;
  NullProgress progress_;
  NullMessageSink quiet_;
};

TEST_F(FragmentRunTest, DuplicatesGetIdenticalRows) {
  const std::string sdf = std::string(KORVANE_TEST_DATA) + "/frag_duplicates.sdf";
  FragmentDescriptorRun run(sdf, 8);
  Place(run);
  std::int32_t columns = run.Run(progress_, quiet_);

  std::vector<Strings> blocks = Blocks(run.FragmentListPath);
  ASSERT_EQ(blocks.size(), 8u);
  // Type 3 first, then type 7.
  EXPECT_EQ(blocks[0], (Strings{"C-C", "C-O", "C-C-O", "C(C')", "C(C'O')", "O(C')"}));
  EXPECT_EQ(blocks[0], blocks[2]);
  EXPECT_TRUE(blocks[6].empty());  // the record without atoms

  Strings rows = MatrixRows(run.SmfPath);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], rows[2]);  // ethanol twice
  EXPECT_EQ(rows[1], rows[4]);  // acetic acid, atoms in another order
  // Rows are compared as text, so equality means the same columns with the same counts. The
  // unequal pairs below guard against a matrix whose rows are all alike.
  EXPECT_EQ(rows[3], rows[7]);  // benzene twice
  EXPECT_NE(rows[0], rows[1]);
  EXPECT_NE(rows[3], rows[5]);  // benzene is not toluene
  EXPECT_EQ(rows[6], "");

  Strings lines = Lines(run.SmfPath);
  EXPECT_EQ(lines[0], "All fragments");
  EXPECT_EQ(lines[1], "8 " + std::to_string(columns));
  // Five lines stand around the column names: the title, the sizes, the "Set of Fragments." line,
  // an empty line and the MATRIX line. Then come one line per column name and one per compound.
  EXPECT_EQ(lines.size(), 5u + static_cast<std::size_t>(columns) + 8u);
}

TEST_F(FragmentRunTest, NoStructuresIsAnError) {
  const std::string sdf = WriteSdf("");
  FragmentDescriptorRun run(sdf, 0);
  Place(run);
  try {
    run.Run(progress_, quiet_);
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Located(), sdf + ": no structures");
  }
  EXPECT_FALSE(fs::exists(run.FragmentListPath));
  EXPECT_FALSE(fs::exists(run.SmfPath));
}

TEST_F(FragmentRunTest, ReadingErrorPointsAtTheSdLineAndWritesNothing) {
  Strings bad = MolLines(Atoms({"C", "Q"}), {{1, 2, 1}});
  const std::string sdf = WriteSdf(Record(MolLines(Atoms({"C", "O"}), {{1, 2, 1}})) + Record(bad));
  FragmentDescriptorRun run(sdf, 2);
  Place(run);
  // An SMF file from an earlier run must survive the failure unchanged, so one is planted before
  // the run.
  std::ofstream(run.SmfPath, std::ios::binary) << "previous\r\n";
  try {
    run.Run(progress_, quiet_);
    FAIL();
  } catch (const EInputError& e) {
    // Record 1 has 8 lines and its "$$$$"; Q is line 6 of record 2.
    EXPECT_EQ(e.Line(), 9 + 6);
    EXPECT_EQ(std::string(e.what()), "Reading Error in SD File.\n\rLook *.SDF file: line 2: \n\r" +
                                         bad[5].substr(0, 32) + "...");
  }
  EXPECT_FALSE(fs::exists(run.FragmentListPath));
  EXPECT_EQ(Slurp(run.SmfPath), "previous\r\n");
  // Two entries are the input and the planted SMF file, so no temporary file under another name
  // stayed behind either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(FragmentRunTest, RecordsEndTheirMolLinesAtCmpNoAndRecordsWithoutAnEndAreRefused) {
  Strings ethanol = MolLines(Atoms({"C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}});
  // Without its "M  END" line the first record must end at the CmpNo item instead. The second has
  // the normal end, and equal blocks show that both were cut at the same place.
  Strings noEnd(ethanol.begin(), ethanol.end() - 1);  // without "M  END"
  const std::string sdf =
      WriteSdf(Record(noEnd, ">  <CmpNo>\r\n7\r\n\r\n") + Record(ethanol, ">  <MW>\r\n46\r\n\r\n"));
  FragmentDescriptorRun run(sdf, 2);
  Place(run);
  run.WriteFragmentList(progress_, quiet_);
  std::vector<Strings> blocks = Blocks(run.FragmentListPath);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], blocks[1]);

  // A block without either end is refused at its record's first line, not
  // cut at its "$$$$" line; nothing is written.
  const std::string open = WriteSdf(Record(ethanol) + Record(noEnd, ">  <MW>\r\n46\r\n\r\n") +
                                    Record(ethanol));
  FragmentDescriptorRun refused(open, 3);
  Place(refused);
  // The first run left its list at the usual path, so the refused run gets another name. Otherwise
  // the check for absence would find the first run's file.
  refused.FragmentListPath += ".second";
  try {
    refused.WriteFragmentList(progress_, quiet_);
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Located(), open + ":" + std::to_string(ethanol.size() + 2) +
                               ": the record of compound 2 has no \"M  END\" line before its "
                               "\"$$$$\" line");
  }
  EXPECT_FALSE(fs::exists(refused.FragmentListPath));
}

TEST_F(FragmentRunTest, SdFileEndingBeforeTheLastRecordIsAnError) {
  // The first record takes 6 mol lines and a "$$$$", 7 in all. The two loose lines are 8 and 9,
  // and the error names the last line there was to read.
  const std::string sdf = WriteSdf(Record(MolLines(Atoms({"C"}), {})) + "x\r\n  1  0\r\n");
  FragmentDescriptorRun run(sdf, 2);
  Place(run);
  try {
    run.WriteFragmentList(progress_, quiet_);
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(e.Located(), sdf + ":9: Unexpected end of file: compound 2 has no \"$$$$\" line");
  }
  EXPECT_FALSE(fs::exists(run.FragmentListPath));
}

TEST_F(FragmentRunTest, RecordsWithoutAtomsGiveAnSmfWithoutColumns) {
  const std::string sdf = WriteSdf(
      "none\r\n\r\n\r\n  0  0\r\nM  END\r\n$$$$\r\nname\r\n\r\n\r\n  0  0\r\nM  END\r\n$$$$\r\n");
  FragmentDescriptorRun run(sdf, 2);
  Place(run);
  // No columns is a valid result, not an error: the sizes line says "2 0" and each compound still
  // gets its empty row.
  EXPECT_EQ(run.Run(progress_, quiet_), 0);
  EXPECT_EQ(Slurp(run.FragmentListPath), "$$$$\r\n$$$$\r\n");
  EXPECT_EQ(Slurp(run.SmfPath),
            "All fragments\r\n2 0\r\nSet of Fragments.\r\n\r\n"
            "MATRIX: Compound(Line) x Number_of_Fragment(Column).\r\n\r\n\r\n");
}

// Asks to stop once the run has reported `after` percentages.
class StopAfter : public ProgressSink {
 public:
  // SetPercent counts down and CancelRequested only looks, so the stop depends on how much
  // progress was reported and not on time. An object that has run out stays that way; each run
  // needs a new one.
  explicit StopAfter(int after) : left_(after) {}
  void SetPercent(int) override { --left_; }
  bool CancelRequested() const override { return left_ <= 0; }

 private:
  int left_;
};

// Varied molecules: random trees with a few ring closures over common elements.
Strings RandomRecords(int records, std::uint32_t seed) {
  // The seed is fixed and the raw numbers are reduced with %, not by the library's distributions,
  // whose results may differ between implementations. The same seed therefore gives the same
  // records everywhere.
  std::mt19937 random(seed);
  const char* elements[] = {"C", "C", "C", "C", "N", "O", "S", "Cl", "F"};
  Strings out;
  for (int r = 1; r <= records; ++r) {
    int n = 1 + static_cast<int>(random() % 40);
    std::vector<TestAtom> atoms;
    std::vector<TestBond> bonds;
    for (int k = 1; k <= n; ++k) {
      atoms.push_back({elements[random() % 9], 0});
      // Atom k is bonded to one of the atoms 1 to k - 1, which keeps the molecule in one piece.
      // For k = 2 the remainder is 0 and the partner is atom 1. About one bond in five is double.
      if (k > 1) {
        bonds.push_back({1 + static_cast<int>(random() % static_cast<unsigned>(k - 1)), k,
                         random() % 5 == 0 ? 2 : 1});
      }
    }
    // Molecules of fewer than 6 atoms get no closure and those of 40 get up to 6. A pair that
    // names the same atom twice is skipped, since an atom cannot be bonded to itself.
    for (int c = 0; c < n / 6; ++c) {
      int a = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
      int b = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
      if (a != b)
        bonds.push_back({a, b, 4});
    }
    out.push_back(Record(MolLines(atoms, bonds), ">  <ID>\r\n" + std::to_string(r) + "\r\n\r\n"));
  }
  return out;
}

// A star of 109 leaves and a chain of four atoms: 5995 + 6 = 6001 pairs.
std::string TooManyPairs() {
  // Atoms 1 to 110 form the star, with 110 * 109 / 2 = 5995 pairs, and atoms 111 to 114 the chain,
  // with 4 * 3 / 2 = 6. No bond joins the two parts, so no pairs arise between them and the total
  // passes 6000 by just one.
  std::vector<TestAtom> atoms(114, TestAtom{"C", 0});
  std::vector<TestBond> bonds;
  for (int k = 2; k <= 110; ++k)
    bonds.push_back({1, k, 1});
  for (int k = 111; k < 114; ++k)
    bonds.push_back({k, k + 1, 1});
  return Record(MolLines(atoms, bonds));
}

std::string Join(const Strings& records) {
  std::string text;
  for (const std::string& r : records)
    text += r;
  return text;
}

TEST_F(FragmentRunTest, ParallelRunWritesTheSameFilesInRecordOrder) {
  const int records = 700;
  Strings all = RandomRecords(records, 42);
  // Index 332 is compound 333, the number the message must carry. Its place well inside the file
  // makes the parallel run report it from the middle of its work.
  all[332] = TooManyPairs();
  const std::string sdf = WriteSdf(Join(all));

  FragmentDescriptorRun single(sdf, records);
  Place(single);
  RecordingSink singleMessages(&single);
  single.Run(progress_, singleMessages);
  // Both runs write to the same paths, so the first results must be in memory before the second
  // run replaces them.
  const std::string list1 = Slurp(single.FragmentListPath);
  const std::string smf1 = Slurp(single.SmfPath);

  FragmentDescriptorRun parallel(sdf, records);
  Place(parallel);
  parallel.Threads = 3;
  RecordingSink parallelMessages(&parallel);
  parallel.Run(progress_, parallelMessages);

  EXPECT_EQ(Slurp(parallel.FragmentListPath), list1);
  EXPECT_EQ(Slurp(parallel.SmfPath), smf1);
  EXPECT_EQ(singleMessages.shown, Strings{"Too many molecular fragments: > 6000 @333"});
  EXPECT_EQ(parallelMessages.shown, singleMessages.shown);
  EXPECT_EQ(MatrixRows(single.SmfPath).size(), static_cast<std::size_t>(records));
}

// Everything LoadFromFile sets, as one comparable text.
std::string Loaded(const TSMFv2_object& m) {
  // Separators stand between the parts so that different values cannot join into the same text.
  // Rows are numbered from 1, and each cell is written as column, "x", count.
  std::string text = m.Title + "|" + m.SdfFileName + "|" + std::to_string(m.CompoundCount()) + " " +
                     std::to_string(m.DescriptorCount()) + "|";
  for (const std::string& name : m.DescriptorNames)
    text += name + ";";
  for (std::int32_t r = 1; r <= m.CompoundCount(); ++r) {
    text += "\n" + std::to_string(m.RowSquareSum(r)) + ":";
    for (const SparseCell& c : m.RowCells(r))
      text += " " + std::to_string(c.Column) + "x" + std::to_string(c.Count);
  }
  return text;
}

TEST_F(FragmentRunTest, MatrixBuiltInMemoryIsTheLoadedFileAndWritesTheSameBytes) {
  // One record covers the smallest matrix, and 700 give the two threads enough to share.
  for (int records : {1, 700}) {
    const std::string sdf = WriteSdf(Join(RandomRecords(records, 7)));
    FragmentDescriptorRun written(sdf, records);
    Place(written);
    written.Threads = 2;
    written.Run(progress_, quiet_);
    const std::string bytes = Slurp(written.SmfPath);
    TSMFv2_object loaded;
    loaded.LoadFromFile(written.SmfPath);
    // Removed because the second run uses the same path: the check further down that BuildMatrix
    // writes no file would otherwise see this one.
    fs::remove(written.SmfPath);

    FragmentDescriptorRun inMemory(sdf, records);
    Place(inMemory);
    inMemory.Threads = 2;
    inMemory.WriteFragmentList(progress_, quiet_);
    // BuildMatrix works from the counts kept while the fragment list was written, so
    // WriteFragmentList has to come first.
    std::shared_ptr<TSMFv2_object> matrix = inMemory.BuildMatrix(progress_);
    ASSERT_TRUE(matrix);
    EXPECT_FALSE(fs::exists(inMemory.SmfPath)) << "the file comes with WriteSmfOf";
    EXPECT_EQ(Loaded(*matrix), Loaded(loaded)) << records;
    inMemory.WriteSmfOf(*matrix, progress_);
    EXPECT_EQ(Slurp(inMemory.SmfPath), bytes) << records;
  }
}

TEST_F(FragmentRunTest, MatrixIsNotBuiltWithoutTheCountsOfThisRun) {
  const std::string sdf = WriteSdf(Join(RandomRecords(5, 1)));
  FragmentDescriptorRun run(sdf, 5);
  Place(run);
  // An empty pointer is the answer when there is nothing to build from; no exception is thrown.
  EXPECT_FALSE(run.BuildMatrix(progress_)) << "no fragment list written yet";
  run.WriteFragmentList(progress_, quiet_);
  // The counts belong to the list file that was written. Changing the path afterwards breaks that
  // tie, and the run must not offer them for the other file.
  run.FragmentListPath = Path("other.tmp");
  EXPECT_FALSE(run.BuildMatrix(progress_)) << "counts of another list file";
}

TEST_F(FragmentRunTest, CancelledRunLeavesNoFiles) {
  const std::string sdf = WriteSdf(Join(RandomRecords(300, 3)));
  for (int threads : {1, 2}) {
    FragmentDescriptorRun run(sdf, 300);
    Place(run);
    run.Threads = threads;
    // Planted anew for each thread count. A cancelled run must leave the earlier list as it was,
    // so its own list may not take that name before it is complete.
    std::ofstream(run.FragmentListPath, std::ios::binary) << "earlier\r\n";
    StopAfter stop(20);
    EXPECT_THROW(run.Run(stop, quiet_), ECancelled);
    EXPECT_EQ(Slurp(run.FragmentListPath), "earlier\r\n");
    EXPECT_FALSE(fs::exists(run.SmfPath));
    // The input and the planted list are the two entries; a temporary file would make a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
  }
}

// The same record with other coordinates, another title and other data items.
std::string Redrawn(const std::string& record, int copy) {
  std::string out;
  std::size_t start = 0;
  // The loop moves on from the "\r\n" it finds, so the record must end with one, as those made by
  // Record do. `line` is 0 for the title only.
  for (int line = 0; start < record.size(); ++line) {
    std::size_t end = record.find("\r\n", start);
    std::string text = record.substr(start, end - start);
    if (line == 0)
      text = "copy " + std::to_string(copy);
    // Atom lines: new coordinates in columns 1-30.
    if (text.size() > 34 && text[5] == '.' && text[15] == '.' && text[25] == '.') {
      // Three fields of ten characters and the closing zero. With four decimals the points fall at
      // indexes 5, 15 and 25, which is how an atom line is recognised above. V3000 atom lines do
      // not match and keep their coordinates.
      char xyz[31];
      std::snprintf(xyz, sizeof xyz, "%10.4f%10.4f%10.4f", 1.5 * copy + line, -0.25 * line,
                    0.125 * copy);
      text.replace(0, 30, xyz);
    }
    if (text == "$$$$")
      text = ">  <NOTE>\r\ncopy " + std::to_string(copy) + "\r\n\r\n$$$$";
    out += text + "\r\n";
    start = end + 2;
  }
  return out;
}

// Each record's blocks as a fresh reading makes them, one record at a time,
// and its messages as "text @record".
std::vector<Strings> BlocksOneByOne(const Strings& records, Strings& messages) {
  std::vector<Strings> blocks;
  for (const std::string& record : records) {
    Strings mol;
    std::size_t start = 0;
    for (std::size_t end; (end = record.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      mol.push_back(record.substr(start, end - start));
      // Reading stops at the end of the mol block, so data items do not reach the fragment code.
      if (mol.back() == "M  END")
        break;
    }
    // A new sink and a new TFragment for each record rule out anything carried over from the one
    // before, which makes this the reference for runs that may reuse earlier results.
    testing::RecordingSink shown;
    TFragment fragment(shown);
    FragmentList sequences, centred, unused;
    ListRunFragments(fragment, mol, sequences, centred, unused);
    Strings block = sequences.ToVector();
    for (const std::string& text : centred.ToVector())
      block.push_back(text);
    blocks.push_back(block);
    // The block has already been added, so the size of `blocks` is the record's number counted
    // from 1, as in the run's own messages.
    for (const testing::RecordingSink::Message& m : shown.messages)
      messages.push_back(m.text + " @" + std::to_string(blocks.size()));
  }
  return blocks;
}

// Copies of a molecule that differ only in what the fragments do not look at
// (coordinates, title, data items, V3000 for V2000) get the block of their
// own reading; so do molecules that differ from them in one element or in
// one bond's type or atoms, and a molecule that warns warns at each copy.
TEST_F(FragmentRunTest, RedrawnCopiesGetTheBlocksOfAFreshReading) {
  const std::vector<TestAtom> atoms = Atoms({"C", "C", "O", "N", "C", "Cl"});
  const std::vector<TestBond> bonds = {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {5, 6, 1}};
  const std::string base = Record(MolLines(atoms, bonds));
  std::vector<TestAtom> sulfur = atoms;
  // Index 2 is atom 3, the oxygen on the double bond. The variants that follow change the type of
  // bond 2-4, move the last bond from 5-6 to 4-6, and list the same bonds backwards.
  sulfur[2].symbol = "S";
  std::vector<TestBond> triple = bonds;
  triple[2].type = 3;
  std::vector<TestBond> moved = bonds;
  moved[4] = {4, 6, 1};
  std::vector<TestBond> reordered(bonds.rbegin(), bonds.rend());
  const Strings variants = {Record(MolLines(sulfur, bonds)),
                            Record(MolLines(atoms, triple)),
                            Record(MolLines(atoms, moved)),
                            Record(MolLines(atoms, reordered)),
                            Record(testing::V3000MolLines(atoms, bonds)),
                            TooManyPairs()};
  Strings all = RandomRecords(300, 11);
  for (int copy = 1; copy <= 40; ++copy) {
    // The copies are spread through the random records, so equal molecules meet with others in
    // between. The variants go to the end, and the third copy repeats a record from index 5 to
    // 200, in front of the variants.
    all.insert(all.begin() + 7 * copy, Redrawn(base, copy));
    all.push_back(Redrawn(variants[static_cast<std::size_t>(copy) % variants.size()], copy));
    all.push_back(Redrawn(all[static_cast<std::size_t>(copy) * 5], copy));
  }
  Strings warnings;
  const std::vector<Strings> expected = BlocksOneByOne(all, warnings);
  // Variant 5 is taken when copy % 6 is 5, that is for copies 5, 11, 17, 23, 29 and 35. The
  // repeated records come from indexes up to 200, where none of these lie.
  ASSERT_EQ(warnings.size(), 6u);  // the copies of TooManyPairs
  const std::string sdf = WriteSdf(Join(all));
  const auto records = static_cast<std::int32_t>(all.size());

  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    FragmentDescriptorRun run(sdf, records);
    Place(run);
    run.Threads = threads;
    RecordingSink messages(&run);
    run.Run(progress_, messages);
    // With either thread count the blocks must match the reference in content and order, and each
    // copy of the large molecule must bring its own message.
    EXPECT_EQ(Blocks(run.FragmentListPath), expected);
    EXPECT_EQ(messages.shown, warnings);
  }
}

TEST_F(FragmentRunTest, ParallelRunReportsTheFirstBadRecord) {
  Strings all = RandomRecords(500, 7);
  // Break records 300 and 400: the first in file order is the one reported.
  all[299] = Record(MolLines(Atoms({"C", "Q"}), {{1, 2, 1}}));
  all[399] = Record(MolLines(Atoms({"Q"}), {}));
  std::string text = Join(all);
  const std::string sdf = WriteSdf(text);
  std::string expected;
  for (int threads : {1, 2}) {
    FragmentDescriptorRun run(sdf, 500);
    Place(run);
    run.Threads = threads;
    try {
      run.Run(progress_, quiet_);
      FAIL();
    } catch (const EInputError& e) {
      // The first thread count sets the text and the second must give the same, file position
      // included.
      if (expected.empty())
        expected = e.Located();
      EXPECT_EQ(e.Located(), expected);
    }
    EXPECT_FALSE(fs::exists(run.FragmentListPath));
  }
  EXPECT_NE(expected.find("Reading Error in SD File."), std::string::npos);
  EXPECT_NE(expected.find("line 2:"), std::string::npos);
}

// Calcium hydroxide drawn with Ca-O bonds lists "Ca(O'O')", carbon dioxide
// "CA(O'O')". While the vocabulary's hash has ten buckets the two meet in
// one and it takes the second for the first; once it has grown they lie
// apart, and the next record with carbon dioxide makes "CA(O'O')" a column
// that holds its counts.
TEST_F(FragmentRunTest, CaseVariantsGetTheColumnsAndCountsOfTheRules) {
  const std::string calciumHydroxide =
      Record(MolLines(Atoms({"Ca", "O", "O"}), {{1, 2, 1}, {1, 3, 1}}));
  const std::string carbonDioxide =
      Record(MolLines(Atoms({"C", "O", "O"}), {{1, 2, 2}, {1, 3, 2}}));
  const std::string toluene = Record(
      MolLines(Atoms({"C", "C", "C", "C", "C", "C", "C"}),
               {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}, {1, 7, 1}}));
  const std::string benzene =
      Record(MolLines(Atoms({"C", "C", "C", "C", "C", "C"}),
                      {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}}));
  // Carbon dioxide, ethanol and carbon dioxide again in one record: the
  // ethanol's new names grow the table between the two "CA(O'O')" lines.
  const std::string mixture =
      Record(MolLines(Atoms({"C", "O", "O", "C", "C", "O", "C", "O", "O"}),
                      {{1, 2, 2}, {1, 3, 2}, {4, 5, 1}, {5, 6, 1}, {7, 8, 2}, {7, 9, 2}}));
  // In the first case compound 2 counts 1 although its name becomes a column only with compound 4,
  // since counting follows the finished names. In the third, both carbon dioxides come before the
  // growth that toluene brings, so the name gets no column and there is one fewer.
  const struct {
    const char* what;
    Strings records;
    std::int32_t columns;
    // Per compound, its count in the column of "CA(O'O')"; none: no such
    // column.
    std::vector<int> variantCounts;
  } cases[] = {
      {"asked again in a later record",
       {calciumHydroxide, carbonDioxide, toluene, carbonDioxide},
       18,
       {0, 1, 0, 1}},
      {"asked again later in the same record", {calciumHydroxide, mixture, benzene}, 18, {0, 2, 0}},
      {"not asked again after growth",
       {calciumHydroxide, carbonDioxide, carbonDioxide, toluene},
       17,
       {}},
  };
  for (const auto& c : cases) {
    const auto compounds = static_cast<std::int32_t>(c.records.size());
    const std::string sdf = WriteSdf(Join(c.records));
    FragmentDescriptorRun run(sdf, compounds);
    Place(run);
    EXPECT_EQ(run.Run(progress_, quiet_), c.columns) << c.what;

    // The same fragment list through the file route, and its names as the
    // rules make them.
    const std::vector<std::string> names = CollectFragmentNames(run.FragmentListPath, nullptr);
    EXPECT_EQ(names, testing::VocabularyByTheRules(Blocks(run.FragmentListPath))) << c.what;
    IoSMFReader writer;
    // Builds the SMF a second time, from the list file and the names, and expects the same bytes
    // as the run's own.
    writer.BuildSmfFile(run.FragmentListPath, Path("rules.SMF"), names, compounds, true, nullptr,
                        "All fragments");
    writer.CloseSmf();
    EXPECT_EQ(Slurp(run.SmfPath), Slurp(Path("rules.SMF"))) << c.what;

    // Columns count from 1. A name that is not found gives the number of names plus 1, which the
    // case without a column checks for.
    const auto column = std::find(names.begin(), names.end(), "CA(O'O')") - names.begin() + 1;
    if (c.variantCounts.empty()) {
      EXPECT_EQ(column, static_cast<std::ptrdiff_t>(names.size()) + 1) << c.what;
      continue;
    }
    const Strings rows = MatrixRows(run.SmfPath);
    ASSERT_EQ(rows.size(), c.variantCounts.size()) << c.what;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      std::istringstream cells(rows[k]);
      int count = 0;
      // A row is a series of pairs, column then count, with absent columns left out. The count
      // therefore stays 0 unless the wanted column turns up.
      for (std::ptrdiff_t at, n; cells >> at >> n;) {
        if (at == column)
          count = static_cast<int>(n);
      }
      EXPECT_EQ(count, c.variantCounts[k]) << c.what << ", compound " << k + 1;
    }
  }
}

// Hands every block back as it came: the run reads structures, not records
// as written, without a toolkit in the test.
class SameBlock : public MolBlockNormalizer {
 public:
  // Returning true reports success; the message argument is left untouched.
  bool Normalize(std::span<const std::string> molLines, std::vector<std::string>& normalized,
                 std::string&) const override {
    normalized.assign(molLines.begin(), molLines.end());
    return true;
  }
};

// Read as structures, carbon dioxide's "CA(O'O')" is never calcium's
// "Ca(O'O')", whatever the hash's buckets did: the two always have columns
// of their own, on both routes to the SMF file.
TEST_F(FragmentRunTest, StructuresKeepCaseVariantsApart) {
  const std::string calciumHydroxide =
      Record(MolLines(Atoms({"Ca", "O", "O"}), {{1, 2, 1}, {1, 3, 1}}));
  const std::string carbonDioxide =
      Record(MolLines(Atoms({"C", "O", "O"}), {{1, 2, 2}, {1, 3, 2}}));
  const std::string toluene = Record(
      MolLines(Atoms({"C", "C", "C", "C", "C", "C", "C"}),
               {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}, {1, 7, 1}}));
  const SameBlock same;
  // The same order as the case above in which "CA(O'O')" gets no column, so the extra column here
  // comes from the way names are compared.
  const Strings records{calciumHydroxide, carbonDioxide, carbonDioxide, toluene};
  const std::string sdf = WriteSdf(Join(records));
  FragmentDescriptorRun run(sdf, 4);
  Place(run);
  // Setting a normalizer makes the run read structures. The run holds only the address, so `same`
  // is declared first and outlives it.
  run.Normalizer = &same;
  // One column more than the records as written get: "CA(O'O')".
  EXPECT_EQ(run.Run(progress_, quiet_), 18);
  // The last argument asks for names that differ by case to be kept apart; it has to match how the
  // run treated them.
  const std::vector<std::string> names =
      CollectFragmentNames(run.FragmentListPath, nullptr, true);
  ASSERT_EQ(names.size(), 18u);
  const auto column = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin() + 1;
  };
  const Strings rows = MatrixRows(run.SmfPath);
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    std::istringstream cells(rows[k]);
    int calcium = 0, carbon = 0;
    for (std::ptrdiff_t at, n; cells >> at >> n;) {
      // Both names are looked up with exact case. A missing one would give column 19, which no
      // cell has, and its count would stay 0 and fail the check.
      calcium += at == column("Ca(O'O')") ? static_cast<int>(n) : 0;
      carbon += at == column("CA(O'O')") ? static_cast<int>(n) : 0;
    }
    EXPECT_EQ(calcium, k == 0 ? 1 : 0) << "compound " << k + 1;
    EXPECT_EQ(carbon, k == 1 || k == 2 ? 1 : 0) << "compound " << k + 1;
  }
  IoSMFReader writer;
  // Must be set before the file is built, or the writer could count "CA(O'O')" under the calcium
  // name and the files would differ.
  writer.CaseSensitiveNames = true;
  writer.BuildSmfFile(run.FragmentListPath, Path("file.SMF"), names, 4, true, nullptr,
                      "All fragments");
  writer.CloseSmf();
  EXPECT_EQ(Slurp(run.SmfPath), Slurp(Path("file.SMF")));
}

}  // namespace
}  // namespace korvane
