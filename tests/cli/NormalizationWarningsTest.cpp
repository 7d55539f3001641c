// A file of many records RDKit cannot read at the structure level: the
// first few are named, the rest only counted, so the results stay in view.

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

using NormalizationWarnings = ScratchFolder;

// A neutral nitrogen with four carbons: a valence RDKit refuses.
std::string FourValentNitrogen(int n) {
  return "compound " + std::to_string(n) +
         "\n  test\n\n"
         "  5  4  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "   -1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    0.0000    1.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    0.0000   -1.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "  1  2  1  0\n  1  3  1  0\n  1  4  1  0\n  1  5  1  0\n"
         "M  END\n$$$$\n";
}

TEST_F(NormalizationWarnings, TheFirstTwentyAreNamedAndTheSummaryCountsAll) {
  std::string text;
  for (int n = 1; n <= 25; ++n)
    text += FourValentNitrogen(n);
  std::ofstream(Path("n4.sdf"), std::ios::binary) << text;
  const CliResult r = Run({"find", "n4.sdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  int named = 0, more = 0;
  for (const std::string& line : Lines(r.err)) {
    named += line.find("could not be normalized (") != std::string::npos ? 1 : 0;
    more += line.find("more records could not be normalized") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(named, 20) << r.err;
  EXPECT_EQ(more, 1) << r.err;
  EXPECT_NE(r.err.find("record 20: "), std::string::npos);
  EXPECT_EQ(r.err.find("record 21: "), std::string::npos);
  EXPECT_NE(r.err.find("0 records normalized, 25 kept as written"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvane::clitest
