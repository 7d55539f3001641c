// --skip-bad: records that cannot be read are named, counted and left out of
// every pair instead of stopping the run. The fixture holds 47 records: the
// example compounds repeated, with a bad counts line (compound 11), a bond to
// a missing atom (27) and an atom block cut short (43).

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

using SkipBad = ScratchFolder;

const std::vector<std::string> kSkippedLines{
    "skip_bad_47.sdf:263: skipped compound 11 (BAD-COUNTS): counts line: 'x 9' in columns 4-6 "
    "is not a number of bonds",
    "skip_bad_47.sdf:698: skipped compound 27 (BAD-BOND): bond 1: joins atoms 1 and 99, but the "
    "molecule has atoms 1 to 5",
    "skip_bad_47.sdf:1101: skipped compound 43 (BAD-SHORT): the counts line announces 6 atoms "
    "and 5 bonds, but the block ends after 3 lines of them",
    "skip_bad_47.sdf: 3 of 47 records skipped: they could not be read and take part in no pair"};

// The skipped records come first on stderr; a summary may follow.
void ExpectSkippedNamed(const std::string& err) {
  const std::vector<std::string> lines = Lines(err);
  ASSERT_GE(lines.size(), kSkippedLines.size()) << err;
  ASSERT_LE(lines.size(), kSkippedLines.size() + 1) << err;
  for (std::size_t i = 0; i < kSkippedLines.size(); ++i)
    EXPECT_EQ(lines[i].rfind(kSkippedLines[i], 0), 0u) << lines[i];
}

bool Mentions(const std::string& pairs, int compound) {
  const std::string c = "CPD=" + std::to_string(compound) + " ";
  return pairs.find(c) != std::string::npos;
}

TEST_F(SkipBad, WithoutTheOptionTheFirstBadRecordStopsTheRun) {
  const std::string sdf = Fixture("skip_bad_47.sdf");
  const CliResult r = Run({"find", sdf, "--as-written"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("skip_bad_47.sdf:263: "), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(SkipBad, FindNamesTheSkippedRecordsAndPairsTheOthers) {
  const std::string sdf = Fixture("skip_bad_47.sdf");
  const CliResult r = Run({"find", sdf, "--skip-bad", "--as-written"});
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectSkippedNamed(r.err);
  ASSERT_FALSE(r.out.empty());
  for (int skipped : {11, 27, 43})
    EXPECT_FALSE(Mentions(r.out, skipped)) << skipped;
  // The records around them keep their numbers: 1 and 13 hold one structure.
  EXPECT_TRUE(Mentions(r.out, 13));
  EXPECT_TRUE(Mentions(r.out, 47));
}

// A record that neither the normalizer nor the fragment reader can read is
// skipped, not kept as written: the level's summary counts only records read.
TEST_F(SkipBad, SkippedRecordsAreNotCountedAsKeptAsWritten) {
  const CliResult r = Run({"find", Fixture("skip_bad_47.sdf"), "--skip-bad", "--normalize"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Structure level: 44 records normalized, 0 kept as written."),
            std::string::npos)
      << r.err;
}

TEST_F(SkipBad, CleanKeepsTheSkippedRecordsAndSmfGivesThemEmptyRows) {
  const std::string sdf = Fixture("skip_bad_47.sdf");
  const CliResult clean =
      Run({"clean", sdf, "--keep-first", "--skip-bad", "--out", "c.SDF", "--as-written"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  ExpectSkippedNamed(clean.err);
  for (int skipped : {11, 27, 43})
    EXPECT_EQ(clean.out.find("Compound " + std::to_string(skipped) + "\n"), std::string::npos);
  const std::string cleaned = ReadBytes(Path("c.SDF"));
  for (const char* title : {"BAD-COUNTS", "BAD-BOND", "BAD-SHORT"})
    EXPECT_NE(cleaned.find(title), std::string::npos) << title;

  // One thread or two, the same file; the skipped rows are empty.
  for (const char* threads : {"1", "2"}) {
    const std::string out = std::string("s") + threads + ".SMF";
    const CliResult smf =
        Run({"smf", sdf, "--skip-bad", "--threads", threads, "--out", out, "--as-written"});
    EXPECT_EQ(smf.status, 0) << smf.err;
    ExpectSkippedNamed(smf.err);
  }
  EXPECT_EQ(ReadBytes(Path("s1.SMF")), ReadBytes(Path("s2.SMF")));
  const std::vector<std::string> lines = Lines(ReadBytes(Path("s1.SMF")));
  std::size_t matrix = 0;
  while (matrix < lines.size() && lines[matrix].rfind("MATRIX", 0) != 0)
    ++matrix;
  ASSERT_EQ(lines.size(), matrix + 1 + 47);
  for (int skipped : {11, 27, 43})
    EXPECT_EQ(lines[matrix + skipped], "\r") << skipped;
  EXPECT_NE(lines[matrix + 1], "\r");
}

TEST_F(SkipBad, GoesWithGeneratedFragmentsOnly) {
  const std::string sdf = Fixture("skip_bad_47.sdf");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"clean", sdf, "--delete", "1", "--skip-bad"},
           {"find", sdf, "--skip-bad", "--descriptors", "x.txt"},
           {"find", sdf, "--skip-bad", "--skip-bad"},
       }) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 2) << args.back() << ": " << r.err;
  }
}

}  // namespace
}  // namespace korvane::clitest
