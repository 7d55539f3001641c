/*
 * Runs the clean command in a scratch folder and compares its output file, its list of deleted
 * compounds and its exit status with what is expected. The results are checked against stored
 * files byte for byte where line ends matter. The failing runs also list the folder, to show that
 * an error leaves no new or changed file. Status 1 stands for input that cannot be read and 2 for
 * wrong usage.
 */
#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

using CleanCommand = ScratchFolder;

TEST_F(CleanCommand, DeleteWritesTheOtherRecordsByteForByteWithCrLf) {
  // The input mixes LF and CR LF lines; the copy ends every line with CR LF.
  const std::string sdf = Fixture("clean_six.sdf");
  const CliResult r = Run({"clean", sdf, "--delete", "2,5"});
  EXPECT_EQ(r.status, 0) << r.err;
  // No --out is given, so the name comes from the input: clean_six.sdf becomes
  // clean_six_cleaned.SDF.
  EXPECT_EQ(ReadBytes(Path("clean_six_cleaned.SDF")),
            ReadBytes(kData + "/clean_six_without_2_5.SDF"));
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{"List of deleted compounds:", "Compound 2", "Compound 5"}));
}

TEST_F(CleanCommand, KeepFirstRemovesEveryLaterDuplicate) {
  // Records 1 and 6 hold the same structure (other coordinates and data).
  const std::string sdf = Fixture("clean_six.sdf");
  const CliResult r = Run({"clean", sdf, "--keep-first", "--out", "first.SDF"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(Path("first.SDF")), ReadBytes(kData + "/clean_six_keep_first.SDF"));
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"List of deleted compounds:", "Compound 6"}));
}

TEST_F(CleanCommand, KeepFirstWithDescriptors) {
  // Rows 3 and 8 of the table are equal: 8 goes.
  const std::string sdf = Fixture("find_pair_3_8.sdf");
  const CliResult r = Run({"clean", sdf, "--keep-first", "--descriptors",
                           kData + "/find_pair_3_8.txt", "--kind", "txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"List of deleted compounds:", "Compound 8"}));
  const std::string cleaned = ReadBytes(Path("find_pair_3_8_cleaned.SDF"));
  // A record of an SD file ends with a line of four dollar signs, so 36 of them mean nine records
  // left.
  EXPECT_EQ(std::count(cleaned.begin(), cleaned.end(), '$'), 9 * 4);
}

TEST_F(CleanCommand, BadInputLeavesAnEarlierCleanedFileAsItWas) {
  for (const char* fixture : {"find_bad_truncated.sdf", "find_bad_no_mend.sdf"}) {
    // Each pass starts from an empty folder, so the listing at its end holds only the files of
    // this fixture.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const std::string sdf = Fixture(fixture);
    {
      // The inner block closes the stream, so the earlier text is on disk before the command runs.
      std::ofstream old(Path("out.SDF"), std::ios::binary);
      old << "earlier\r\n";
    }
    const CliResult r = Run({"clean", sdf, "--delete", "1", "--out", "out.SDF"});
    EXPECT_EQ(r.status, 1) << fixture;
    // A search backwards that may only start at position 0 tests for a prefix: the message must
    // begin with the file's name.
    EXPECT_EQ(r.err.rfind(sdf + ":", 0), 0u) << r.err;
    EXPECT_EQ(ReadBytes(Path("out.SDF")), "earlier\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{sdf, "out.SDF"}));
  }
}

TEST_F(CleanCommand, BadUsageExitsWithTwoAndWritesNothing) {
  const std::string sdf = Fixture("clean_six.sdf");
  // Compounds are counted from 1 and the file has six, so 0 and 7 are just outside the range. The
  // other cases are no selection, two at once, an empty or non-numeric entry, and a table that
  // --delete has no use for.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"clean", sdf},
        {"clean", sdf, "--delete", "2", "--keep-first"},
        {"clean", sdf, "--delete", "0"},
        {"clean", sdf, "--delete", "7"},
        {"clean", sdf, "--delete", "2,,5"},
        {"clean", sdf, "--delete", "x"},
        {"clean", sdf, "--delete", "2", "--descriptors", "d.txt"}}) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    // One line: the cause, then where to read the usage.
    EXPECT_EQ(r.err.rfind("korvane-dupes clean: ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("; see korvane-dupes clean --help\n")) << r.err;
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{sdf});
}

TEST_F(CleanCommand, MissingSdFile) {
  const CliResult r = Run({"clean", "none.sdf", "--delete", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "none.sdf: File not found\n");
  EXPECT_TRUE(Listing().empty());
}

}  // namespace
}  // namespace korvane::clitest
