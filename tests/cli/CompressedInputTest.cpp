// gzip-compressed SD and descriptor files, recognised by their first bytes.

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

using CompressedInput = ScratchFolder;

TEST_F(CompressedInput, GivesTheSameResultsAsThePlainFile) {
  const std::string sdf = Fixture("clean_six.sdf");
  // six.bin holds the same compressed data under a name that says nothing about it, so only the
  // first bytes can give it away.
  ASSERT_EQ(std::system(("gzip -c " + Quote(Path(sdf)) + " > " + Quote(Path("six.sdf.gz")) +
                         " && gzip -c " + Quote(Path(sdf)) + " > " + Quote(Path("six.bin")))
                            .c_str()),
            0);
  const CliResult plain = Run({"find", sdf, "--threshold", "3"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_FALSE(plain.out.empty());
  // By its bytes, not its name; and from a pipe.
  for (const std::string& gz : {"six.sdf.gz", "six.bin"}) {
    const CliResult r = Run({"find", gz, "--threshold", "3"});
    EXPECT_EQ(r.status, 0) << gz << ": " << r.err;
    EXPECT_EQ(r.out, plain.out) << gz;
  }
  // The dash makes find read standard input, which has no file name and cannot be rewound.
  const CliResult piped = RunShell("cat six.sdf.gz | ", {"find", "-", "--threshold", "3"}, "");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, plain.out);

  // The default outputs are named after the uncompressed file.
  EXPECT_EQ(Run({"smf", "six.sdf.gz"}).status, 0);
  // The plain run gets a name of its own to compare with; the compressed one must drop both
  // endings, so six.sdf.gz gives six.SMF.
  EXPECT_EQ(Run({"smf", sdf, "--out", "plain.SMF"}).status, 0);
  EXPECT_EQ(ReadBytes(Path("six.SMF")), ReadBytes(Path("plain.SMF")));
  EXPECT_EQ(Run({"clean", "six.sdf.gz", "--keep-first"}).status, 0);
  EXPECT_EQ(ReadBytes(Path("six_cleaned.SDF")), ReadBytes(kData + "/clean_six_keep_first.SDF"));
  EXPECT_TRUE(TmpEmpty());
}

// The SD file stays plain and only the table is compressed, so the table's own reader has to
// recognise it. Each pair is listed from both sides, which gives two lines for compounds 3 and 8.
TEST_F(CompressedInput, CompressedDescriptorTable) {
  const std::string sdf = Fixture("find_pair_3_8.sdf");
  ASSERT_EQ(std::system(("gzip -c " + Quote(kData + "/find_pair_3_8.txt") + " > " +
                         Quote(Path("table.txt.gz")))
                            .c_str()),
            0);
  const CliResult r = Run({"find", sdf, "--descriptors", "table.txt.gz", "--kind", "txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"CPD=3  PROP=  CPD=8  PROP=",
                                                    "CPD=8  PROP=  CPD=3  PROP="}));
}

TEST_F(CompressedInput, DamagedCompressedDataIsNamed) {
  const std::string sdf = Fixture("clean_six.sdf");
  // The first 300 bytes keep a valid gzip header, so the data starts well and then breaks off.
  ASSERT_EQ(std::system(("gzip -c " + Quote(Path(sdf)) + " | head -c 300 > " +
                         Quote(Path("cut.sdf.gz")))
                            .c_str()),
            0);
  // The bytes 1f 8b mark a gzip file, so this one is taken for compressed data and fails when it
  // is unpacked. The escape ends before the n, which is not a hexadecimal digit.
  std::ofstream(Path("bad.gz"), std::ios::binary) << "\x1f\x8bnot really compressed";
  const CliResult cut = Run({"find", "cut.sdf.gz"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "cut.sdf.gz: damaged compressed data: unexpected end of file\n");
  const CliResult bad = Run({"clean", "bad.gz", "--delete", "1", "--out", "x.SDF"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err.rfind("bad.gz: damaged compressed data: ", 0), 0u) << bad.err;
  // The input fails before anything is written under the requested name.
  EXPECT_FALSE(std::filesystem::exists(Path("x.SDF")));
  EXPECT_TRUE(TmpEmpty());
}

}  // namespace
}  // namespace korvane::clitest
