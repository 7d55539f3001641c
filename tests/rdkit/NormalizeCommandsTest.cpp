/*
 * Runs the command line on a fixture of 48 ring records and checks that structure-level matching
 * treats the four drawings of a compound as one. Each test starts from a fresh copy of the
 * fixture, runs one or more commands, and judges them by exit status, printed text and files
 * written. Pair listings are parsed into sets of record numbers, while output files are compared
 * byte for byte with each other or with stored references. The as-written runs serve as the
 * contrast, showing that the drawings really differ.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "support/CliHarness.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  return korvane::clitest::ReadBytes(path);
}

using Outcome = korvane::clitest::CliResult;

using Pairs = std::set<std::pair<int, int>>;

// "CPD=a  PROP=...  CPD=b  PROP=..." lines -> (a, b).
Pairs PairsOf(const std::string& text) {
  Pairs pairs;
  // Both numbers must be followed by whitespace, and a line without two such fields adds nothing.
  // The set drops repeated pairs but keeps direction, so (1, 2) and (2, 1) are separate entries.
  static const std::regex line(R"(CPD=(\d+)\s.*CPD=(\d+)\s)");
  std::istringstream in(text);
  std::string l;
  std::smatch m;
  while (std::getline(in, l)) {
    if (std::regex_search(l, m, line))
      pairs.emplace(std::stoi(m[1]), std::stoi(m[2]));
  }
  return pairs;
}

// The command line with --normalize, in a folder of its own holding a copy of
// the ring fixture (twelve compounds, each as four records in a row: two
// atom orders times two Kekule forms).
class NormalizeCommands : public korvane::clitest::ScratchFolder {
 protected:
  // The base SetUp has to come first, because the copy goes into dir_. Commands can then name the
  // file simply as rings.sdf.
  void SetUp() override {
    ScratchFolder::SetUp();
    fs::copy_file(fs::path(KORVANE_TEST_DATA) / "norm_rings.sdf", dir_ / "rings.sdf");
  }

  // Hides the base Run, which takes a list of words, so tests in this fixture pass the whole
  // command as one string.
  Outcome Run(const std::string& args) { return RunWords(args); }
};

// The count is 12 compounds times 4 records. find reports this line on the error stream, smf and
// fragments on standard output.
constexpr char kSummary[] = "Structure level: 48 records normalized, 0 kept as written.";

TEST_F(NormalizeCommands, FindPairsEachCompoundWithExactlyItsThreeTwins) {
  Outcome normalized = Run("find rings.sdf --normalize");
  ASSERT_EQ(normalized.status, 0) << normalized.err;
  Pairs expected;
  // c is the first record of each compound: 1, 5, ..., 45. Pairs are expected in both directions,
  // so each compound gives 4 * 3 = 12 and the whole file 144.
  for (int c = 1; c <= 48; c += 4) {
    for (int a = c; a < c + 4; ++a) {
      for (int b = c; b < c + 4; ++b) {
        if (a != b)
          expected.emplace(a, b);
      }
    }
  }
  EXPECT_EQ(PairsOf(normalized.out), expected);
  EXPECT_NE(normalized.err.find(kSummary), std::string::npos) << normalized.err;

  // As written, the atom order and the Kekule form keep the twins apart.
  Outcome asWritten = Run("find rings.sdf --as-written");
  ASSERT_EQ(asWritten.status, 0) << asWritten.err;
  // Fewer than 72 of the 144 directed pairs may remain.
  EXPECT_LT(PairsOf(asWritten.out).size(), expected.size() / 2);
  EXPECT_EQ(asWritten.err.find("level:"), std::string::npos);
}

TEST_F(NormalizeCommands, CleanKeepFirstKeepsOneRecordOfEachCompound) {
  Outcome o = Run("clean rings.sdf --keep-first --normalize --out kept.sdf");
  ASSERT_EQ(o.status, 0) << o.err;
  std::string expected = "List of deleted compounds:\n";
  for (int n = 1; n <= 48; ++n) {
    // Records 1, 5, 9 and so on are the first of their compound and stay; the other 36 are listed
    // as deleted.
    if (n % 4 != 1)
      expected += "Compound " + std::to_string(n) + "\n";
  }
  EXPECT_EQ(o.out, expected);
  const std::string kept = Slurp(dir_ / "kept.sdf");
  EXPECT_EQ(std::regex_search(kept, std::regex("N1 order A form 1")), true);
  EXPECT_EQ(std::regex_search(kept, std::regex("N1 order B")), false);
}

TEST_F(NormalizeCommands, SmfAndFragmentsReportTheModeAndTheDefaultStaysAsItWas) {
  Outcome smf = Run("smf rings.sdf --normalize --out norm.SMF --frags norm.frags");
  ASSERT_EQ(smf.status, 0) << smf.err;
  EXPECT_NE(smf.out.find(kSummary), std::string::npos) << smf.out;
  Outcome fragments = Run("fragments rings.sdf --normalize --out alone.frags");
  ASSERT_EQ(fragments.status, 0) << fragments.err;
  EXPECT_NE(fragments.out.find(kSummary), std::string::npos) << fragments.out;
  // The fragment list must not depend on which of the two commands wrote it.
  EXPECT_EQ(Slurp(dir_ / "alone.frags"), Slurp(dir_ / "norm.frags"));

  // Without a level named, the structure level: the same files, and no
  // count of normalized records when all of them could be read.
  Outcome byDefault = Run("smf rings.sdf --out default.SMF --frags default.frags");
  ASSERT_EQ(byDefault.status, 0) << byDefault.err;
  EXPECT_EQ(byDefault.out.find("level:"), std::string::npos) << byDefault.out;
  EXPECT_EQ(Slurp(dir_ / "default.frags"), Slurp(dir_ / "norm.frags"));

  Outcome plain = Run("smf rings.sdf --as-written --out plain.SMF --frags plain.frags");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("level:"), std::string::npos);
  EXPECT_EQ(Slurp(dir_ / "plain.SMF"),
            Slurp(fs::path(KORVANE_TEST_DATA) / "norm_rings_default.SMF"));
  EXPECT_EQ(Slurp(dir_ / "plain.frags"),
            Slurp(fs::path(KORVANE_TEST_DATA) / "norm_rings_default.frags"));
}

TEST_F(NormalizeCommands, MisplacedOptionIsAUsageError) {
  // The option is in turn repeated, given a value, combined with a ready descriptor file, and used
  // with a deletion by number. Each message must also name the option, so a status 2 for some
  // other reason does not pass.
  for (const char* args : {
           "fragments rings.sdf --normalize --normalize",
           "smf rings.sdf --normalize=yes",
           "find rings.sdf --normalize --descriptors x.SMF --kind smf",
           "clean rings.sdf --delete 2 --normalize",
           "clean rings.sdf --keep-first --normalize --descriptors x.SMF --kind smf",
       }) {
    Outcome o = Run(args);
    EXPECT_EQ(o.status, 2) << args << ": " << o.err;
    EXPECT_NE(o.err.find("--normalize"), std::string::npos) << args << ": " << o.err;
  }
}

}  // namespace
