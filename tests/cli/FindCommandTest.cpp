/*
 * Runs the find command and checks its exit status, standard output, standard error and the files
 * left in the scratch folder. Fixture copies a data file into that folder and returns the name to
 * give on the command line; Run then takes the arguments, and Listing shows what is there
 * afterwards. Status 0 stands for a finished search, even one that found nothing, 1 for input that
 * is refused and 2 for wrong usage. List files are read back as bytes, because their lines end
 * with CR LF.
 */
#include <fstream>

#include "support/CliHarness.h"
#include "analysis/PairList.h"

namespace korvane::clitest {
namespace {

using FindCommand = ScratchFolder;

// Each pair is printed from both sides, in order of the first compound. PROP stays empty because
// no --property was given.
const std::vector<std::string> kPairLines{"CPD=3  PROP=  CPD=8  PROP=",
                                          "CPD=8  PROP=  CPD=3  PROP="};

TEST_F(FindCommand, FragmentPathPrintsThePairFromBothSidesAndKeepsItsFilesOnlyWhenAsked) {
  const std::string sdf = Fixture("find_pair_3_8.sdf");
  const CliResult r = Run({"find", sdf});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), kPairLines);
  // The working files went to a private folder that is gone.
  EXPECT_EQ(Listing(), std::vector<std::string>{sdf});

  const CliResult kept = Run({"find", sdf, "--smf", "kept.SMF", "--frags", "kept.frags"});
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out, r.out);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"find_pair_3_8.sdf", "kept.SMF", "kept.frags"}));
  const std::vector<std::string> smf = Lines(ReadBytes(Path("kept.SMF")));
  ASSERT_GE(smf.size(), 2u);
  EXPECT_EQ(smf[1].rfind("10 ", 0), 0u) << smf[1];
}

TEST_F(FindCommand, PropertyValuesAreShownInTheGeneralFormat) {
  // Record 3 holds "  60.050 ", record 8 "60,05".
  const CliResult r = Run({"find", Fixture("find_pair_3_8.sdf"), "--property", "MW"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Blanks around the value, the trailing zero and the decimal comma all disappear, so both
  // records print 60.05.
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"CPD=3  PROP=60.05  CPD=8  PROP=60.05",
                                                    "CPD=8  PROP=60.05  CPD=3  PROP=60.05"}));
}

TEST_F(FindCommand, EveryDescriptorKindFindsThePairAndNamesItsFileInTheList) {
  const std::string sdf = Fixture("find_pair_3_8.sdf");
  for (auto [kind, file] : {std::pair{"txt", "find_pair_3_8.txt"},
                            {"dragon", "find_pair_3_8_dragon.txt"},
                            {"smf", "find_pair_3_8.SMF"}}) {
    const std::string descriptors = kData + "/" + file;
    const CliResult r = Run({"find", sdf, "--descriptors", descriptors, "--kind", kind, "--list",
                             "Dupplicates_List.txt"});
    EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
    EXPECT_EQ(Lines(r.out), kPairLines) << kind;
    EXPECT_EQ(ReadBytes(Path("Dupplicates_List.txt")),
              "LIST OF DUPPLICATES FOUND IN " + descriptors +
                  " :\r\nCPD=3  PROP=  CPD=8  PROP=\r\nCPD=8  PROP=  CPD=3  PROP=\r\n")
        << kind;
  }
  // No fragment run took place.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"Dupplicates_List.txt", sdf}));
}

TEST_F(FindCommand, ThresholdIncludesADistanceExactlyEqualToIt) {
  // Rows (0 0), (0.5 0), (0 0.75), (0.5000000000000001 0): 1-2 is exactly
  // 0.5 apart, 1-4 just over, 2-4 a rounding step.
  const CliResult r =
      Run({"find", Fixture("find_four.sdf"), "--descriptors", kData + "/find_threshold.txt",
           "--kind", "txt", "--threshold", "0.5", "--property", "MW"});
  EXPECT_EQ(r.status, 0) << r.err;
  // 1-2 passes at exactly 0.5 and 2-4 at about 1.1e-16, while 1-4, one step of a double above 0.5,
  // is dropped. Compound 3 is 0.75 from 1 and about 0.90 from 2 and 4, so it does not appear.
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                              "CPD=1  PROP=10  CPD=2  PROP=11", "CPD=2  PROP=11  CPD=1  PROP=10",
                              "CPD=2  PROP=11  CPD=4  PROP=13", "CPD=4  PROP=13  CPD=2  PROP=11"}));
  // Without --threshold only identical rows match, so even the rounding step between 2 and 4 keeps
  // them apart. The SD file is still in the folder from the call above.
  const CliResult exact = Run(
      {"find", "find_four.sdf", "--descriptors", kData + "/find_threshold.txt", "--kind", "txt"});
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(exact.out, "");
}

TEST_F(FindCommand, ListAndCleanedListFiles) {
  const CliResult r = Run({"find", Fixture("find_pair_3_8.sdf"), "--list", "Dupplicates_List.txt",
                           "--cleaned-list", "Cleaned_List.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Without a descriptor file the header names none.
  EXPECT_EQ(ReadBytes(Path("Dupplicates_List.txt")),
            "LIST OF DUPPLICATES FOUND IN  :\r\nCPD=3  PROP=  CPD=8  PROP=\r\n"
            "CPD=8  PROP=  CPD=3  PROP=\r\n");
  // The cleaned list has no header and keeps one line of the two that mirror each other.
  EXPECT_EQ(ReadBytes(Path("Cleaned_List.txt")), "CPD=3  PROP=  CPD=8  PROP=\r\n");
}

// Enough compounds for the search to go in parts: the printed lines, the
// list and the cleaned list are the same lines, each in search order, and two
// lists sent to standard output follow one another.
TEST_F(FindCommand, LargeSearchesWriteTheSameLinesEverywhereInOrder) {
  // The table, not the ten-record SD file, supplies the compounds. Numbers with the same n / 4
  // share a row, except that a multiple of 7 gets its own second column and matches nothing. So 4,
  // 5 and 6 are alike and 7 stands apart, which gives six lines; a block of four without a
  // multiple of 7 gives twelve. In all that makes 51426 lines, above the 40000 checked below.
  constexpr int kCompounds = 24000;
  std::string table = std::to_string(kCompounds) + " 2\n";
  for (int n = 1; n <= kCompounds; ++n)
    table += std::to_string(n / 4) + " " + std::to_string(n % 7 == 0 ? n : 0) + "\n";
  std::ofstream(Path("many.txt"), std::ios::binary) << table;
  const std::vector<std::string> args{
      "find",   Fixture("find_pair_3_8.sdf"), "--descriptors", "many.txt", "--kind", "txt",
      "--quiet"};
  std::vector<std::string> withLists = args;
  for (const char* option : {"--list", "L.txt", "--cleaned-list", "C.txt"})
    withLists.push_back(option);
  const CliResult r = Run(withLists);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GT(lines.size(), 40000u);
  EXPECT_EQ(lines.front(), "CPD=1  PROP=  CPD=2  PROP=");
  // Standard output is the reference: the list must be its lines behind a header, and the cleaned
  // list what CleanPairLines makes of them, with CR LF added.
  std::string list = "LIST OF DUPPLICATES FOUND IN many.txt :\r\n";
  std::string cleaned;
  for (const std::string& line : lines)
    list += line + "\r\n";
  for (const std::string& line : CleanPairLines(lines))
    cleaned += line + "\r\n";
  EXPECT_EQ(ReadBytes(Path("L.txt")), list);
  EXPECT_EQ(ReadBytes(Path("C.txt")), cleaned);

  std::vector<std::string> toStdout = args;
  for (const char* option : {"--list", "-", "--cleaned-list", "-"})
    toStdout.push_back(option);
  // A list sent to "-" takes the place of the plain pair lines, so the output is exactly the two
  // lists, CR LF included, with nothing before or between them.
  const CliResult both = Run(toStdout);
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, list + cleaned);
}

TEST_F(FindCommand, NothingFoundGivesAHeaderOnlyListAndNoCleanedList) {
  const CliResult r =
      Run({"find", Fixture("find_four.sdf"), "--list", "L.txt", "--cleaned-list", "C.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadBytes(Path("L.txt")), "LIST OF DUPPLICATES FOUND IN  :\r\n");
  // The cleaned list is left out altogether, not written as an empty file.
  EXPECT_FALSE(std::filesystem::exists(Path("C.txt")));
}

// Compound 2 is compound 1 drawn elsewhere and has MW 75.07, compound 1 has
// none; IDs and sources are words under one-blank and numbered headers.
TEST_F(FindCommand, EachCompoundShowsItsOwnValueOrTheMissingMarkAndWordsAsWritten) {
  const std::string sdf = Fixture("find_vendor_headers.sdf");
  struct Case {
    const char* property;
    std::vector<std::string> lines;
  };
  // For a number, a compound without the item shows 199999999 in its place, here compound 1. Words
  // are copied with their inner blanks, as in "vendor A 17".
  const Case cases[] = {
      {"MW",
       {"CPD=1  PROP=199999999  CPD=2  PROP=75.07", "CPD=2  PROP=75.07  CPD=1  PROP=199999999"}},
      {"ID",
       {"CPD=1  PROP=Z1234-5678  CPD=2  PROP=CHEMBL25",
        "CPD=2  PROP=CHEMBL25  CPD=1  PROP=Z1234-5678"}},
      {"SOURCE_ID",
       {"CPD=1  PROP=vendor A 17  CPD=2  PROP=vendor B 4",
        "CPD=2  PROP=vendor B 4  CPD=1  PROP=vendor A 17"}},
  };
  for (const Case& c : cases) {
    const CliResult r =
        Run({"find", sdf, "--property", c.property, "--cleaned-list", "C.txt", "--quiet"});
    EXPECT_EQ(r.status, 0) << c.property << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.property;
    EXPECT_EQ(Lines(r.out), c.lines) << c.property;
    EXPECT_EQ(ReadBytes(Path("C.txt")), c.lines[0] + "\r\n") << c.property;
  }
}

TEST_F(FindCommand, APropertyThatNoRecordHasIsAnErrorNamingTheFileAndTheItem) {
  const std::string sdf = Fixture("find_vendor_headers.sdf");
  const CliResult r = Run({"find", sdf, "--property", "MWW", "--list", "L.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "find_vendor_headers.sdf: --property MWW: no record has a data item <MWW>\n");
  EXPECT_EQ(Listing(), std::vector<std::string>{sdf});

  // Item names are matched by case: the file has MW, yet "mw" finds nothing. Input from a pipe
  // must also leave no working file in the temporary folder.
  const CliResult piped = RunShell("cat " + sdf + " | ", {"find", "-", "--property", "mw"}, "");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, "<stdin>: --property mw: no record has a data item <mw>\n");
  EXPECT_TRUE(TmpEmpty());
}

struct BadInput {
  const char* fixture;  // copied into the folder; empty: the name is used as is
  const char* name;     // what is given on the command line
  const char* located;  // the start of the message: "<file>:<line>: " or "<file>: "
  const char* text;     // a part of the message
};

TEST_F(FindCommand, BadInputIsRefusedWithItsLineAndLeavesNoFile) {
  const BadInput cases[] = {
      {"", "missing.sdf", "missing.sdf: ", "File not found"},
      {"", ".", ".: ", "folder"},
      {"find_bad_truncated.sdf", "find_bad_truncated.sdf",
       "find_bad_truncated.sdf:29: ", "ends inside a record"},
      {"find_bad_no_mend.sdf", "find_bad_no_mend.sdf",
       "find_bad_no_mend.sdf:15: ", "compound 2: no \"M  END\" line"},
      {"find_bad_atom.sdf", "find_bad_atom.sdf",
       "find_bad_atom.sdf:20: ", "compound 2 (propane): atom 2: 'Xx'"},
      {"find_bad_counts.sdf", "find_bad_counts.sdf",
       "find_bad_counts.sdf:32: ", "compound 3 (BENZENE): the counts line announces 12 atoms"},
  };
  for (const BadInput& c : cases) {
    // A fresh folder for each case, so that before holds nothing but the case's own fixture, or
    // nothing at all when there is none.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (*c.fixture)
      Fixture(c.fixture);
    const std::vector<std::string> before = Listing();
    const CliResult r = Run({"find", c.name, "--list", "L.txt", "--cleaned-list", "C.txt"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    const std::vector<std::string> err = Lines(r.err);
    ASSERT_FALSE(err.empty()) << c.name;
    EXPECT_EQ(err.back().rfind(c.located, 0), 0u) << err.back();
    EXPECT_NE(err.back().find(c.text), std::string::npos) << err.back();
    EXPECT_EQ(Listing(), before) << c.name << ": a file was left behind";
  }
}

// A record of 256 atoms in a chain: too many for sequence fragments, which
// the run warns about.
std::string TooManyAtomsRecord() {
  // The counts line has fields three columns wide, so 256 atoms and 255 bonds run together as
  // "256255". With 4 lines of header and counts, 256 atoms, 255 bonds and 2 closing lines, the
  // record has 517 lines.
  std::string text = "chain\n  KORVANE\n\n256255  0  0  0  0  0  0  0  0999 V2000\n";
  for (int k = 0; k < 256; ++k)
    text += "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
  char bond[32];
  for (int k = 1; k < 256; ++k) {
    // The same fixed columns apply to bonds: the last one starts "255256", without a blank between
    // the atoms.
    std::snprintf(bond, sizeof bond, "%3d%3d  1  0  0  0  0\n", k, k + 1);
    text += bond;
  }
  return text + "M  END\n$$$$\n";
}

// The whole file is checked before the run's own refusals, messages and
// outputs, wherever in it the damage lies: the refusal is the one for the
// damage, with its line counted through the whole file, and nothing else is
// said or left behind.
TEST_F(FindCommand, DamageLateInTheFileIsRefusedBeforeWhatComesEarlier) {
  const std::string badAtom = ReadBytes(kData + "/find_bad_atom.sdf");    // 49 lines, 3 records
  const std::string noMend = ReadBytes(kData + "/find_bad_no_mend.sdf");  // record 2 at line 15
  const std::string truncated = ReadBytes(kData + "/find_bad_truncated.sdf");  // cut at line 29
  const std::string pair = ReadBytes(kData + "/find_pair_3_8.sdf");            // 183 lines, 10
  const std::string warns = TooManyAtomsRecord();                              // 517 lines
  // Line and compound numbers run on through the joined parts: 49 + 15 = 64 with compound 3 + 2 =
  // 5, 49 + 29 = 78, 517 + 183 + 29 = 729, and 183 + 15 = 198 with compound 10 + 2 = 12.
  // --skip-bad does not help with a file cut inside a record. The --smf case names the input file
  // as output, and the damage is still what gets reported.
  const struct {
    std::string text;
    std::vector<std::string> options;
    std::string err;
  } cases[] = {
      {badAtom + noMend,
       {},
       "in.sdf:64: compound 5: no \"M  END\" line before its \"$$$$\" line; use --skip-bad to "
       "go on past it\n"},
      {badAtom + truncated,
       {"--skip-bad"},
       "in.sdf:78: the file ends inside a record: no \"$$$$\" line closes it\n"},
      {warns + pair + truncated,
       {},
       "in.sdf:729: the file ends inside a record: no \"$$$$\" line closes it\n"},
      {pair + noMend,
       {"--smf", "in.sdf"},
       "in.sdf:198: compound 12: no \"M  END\" line before its \"$$$$\" line; use --skip-bad to "
       "go on past it\n"},
      {"\r\n\r\n", {"--frags", "F.txt"}, "in.sdf: no structures\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(Path("in.sdf"), std::ios::binary) << c.text;
    std::vector<std::string> args = {"find",  "in.sdf",         "--list",
                                     "L.txt", "--cleaned-list", "C.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The whole text must match, so in the third case the warning about too many atoms must not
    // have been shown before the refusal.
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.sdf"});
    EXPECT_TRUE(TmpEmpty());
  }

  // Whole, the same file has its warning shown and its pairs found.
  std::ofstream(Path("in.sdf"), std::ios::binary) << warns + pair + warns;
  // The first chain is compound 1, so 3 and 8 of the pair file become 4 and 9, and the second
  // chain is 12. The chains match each other, and each gives its own warning, which --quiet does
  // not hold back.
  const CliResult r = Run({"find", "in.sdf", "--quiet"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                              "CPD=1  PROP=  CPD=12  PROP=", "CPD=4  PROP=  CPD=9  PROP=",
                              "CPD=9  PROP=  CPD=4  PROP=", "CPD=12  PROP=  CPD=1  PROP="}));
  EXPECT_EQ(Lines(r.err),
            std::vector<std::string>(2, "warning: Too many atoms for sequence fragments: > 255"));
}

TEST_F(FindCommand, BadUsageExitsWithTwo) {
  const std::string sdf = Fixture("find_four.sdf");
  // A decimal comma is refused in --threshold although a property value may have one, and --kind
  // is refused without --descriptors.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"find"},
        {"find", sdf, "--threshold", "0,5"},
        {"find", sdf, "--kind", "txt"},
        {"find", sdf, "--descriptors", kData + "/find_threshold.txt", "--kind", "svm"},
        {"find", sdf, "--bogus"},
        {"find", sdf, "--list"}}) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    // One line: the cause, then where to read the usage.
    EXPECT_EQ(r.err.rfind("korvane-dupes find: ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("; see korvane-dupes find --help\n")) << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{sdf});
}

TEST_F(FindCommand, ADescriptorFileThatDoesNotLoadIsAnError) {
  const std::string sdf = Fixture("find_four.sdf");
  {
    // The inner block closes the stream, so the file is complete before the command runs.
    std::ofstream bad(Path("bad.txt"), std::ios::binary);
    bad << "2 2\n1 2\n1,5 2\n";
  }
  const CliResult r = Run({"find", sdf, "--descriptors", "bad.txt", "--kind", "txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.txt:3: '1,5' is not a valid floating point value"), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace korvane::clitest
