#include <gtest/gtest.h>

#include "support/TempFolderTest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/MolText.h"
#include "core/EInputError.h"
#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "descriptors/TSMFv2_object.h"
#include "fragments/FragmentDescriptorRun.h"
#include "rdkit/RdkitNormalizer.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

std::string Data(const std::string& name) {
  return std::string(KORVANE_TEST_DATA) + "/" + name;
}

std::string Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A folder of its own for the files of one run, removed afterwards.
class RunFolder : public TempFolderTest {
 protected:
  // The fragment run over norm_rings.sdf (48 records); returns the run for
  // its counts.
  void Run(FragmentDescriptorRun& run, int threads) {
    run.FragmentListPath = (dir_ / "frags.tmp").string();
    run.SmfPath = (dir_ / "out.SMF").string();
    run.Threads = threads;
    NullProgress progress;
    run.Run(progress, messages_);
  }

  // (column, count) of each stored cell of compound r.
  std::vector<std::pair<int, int>> Row(const TSMFv2_object& smf, int r) {
    std::vector<std::pair<int, int>> row;
    for (const SparseCell& cell : smf.RowCells(r))
      row.emplace_back(cell.Column, cell.Count);
    return row;
  }

  testing::RecordingSink messages_;
};

TEST_F(RunFolder, DefaultModeWritesByteForByteWhatItWroteBeforeTheModeExisted) {
  // The expected files were written by the fragment run before the
  // order-independent mode was added to it.
  for (int threads : {1, 2}) {
    FragmentDescriptorRun run(Data("norm_rings.sdf"), 48);
    Run(run, threads);
    EXPECT_EQ(Bytes((dir_ / "frags.tmp").string()), Bytes(Data("norm_rings_default.frags")))
        << threads << " threads";
    EXPECT_EQ(Bytes((dir_ / "out.SMF").string()), Bytes(Data("norm_rings_default.SMF")))
        << threads << " threads";
  }
}

TEST_F(RunFolder, NormalizedEveryCompoundHasTheSmfRowOfItsTwins) {
  RdkitNormalizer normalizer;
  FragmentDescriptorRun run(Data("norm_rings.sdf"), 48);
  run.Normalizer = &normalizer;
  Run(run, 1);
  EXPECT_TRUE(messages_.messages.empty());
  EXPECT_EQ(run.NormalizationSummary(),
            "Structure level: 48 records normalized, 0 kept as written.");
  EXPECT_EQ(run.KeptAsWritten(), 0);

  TSMFv2_object smf;
  smf.LoadFromFile((dir_ / "out.SMF").string());
  ASSERT_EQ(smf.CompoundCount(), 48);
  smf.ComputeColumnStatistics();
  smf.SetScaling(1);
  for (int c = 1; c <= 48; c += 4) {
    for (int v = 1; v < 4; ++v) {
      EXPECT_EQ(Row(smf, c + v), Row(smf, c)) << "records " << c << " and " << c + v;
      EXPECT_EQ(smf.Distance(c, c + v, 1, 0, 0.05), 0.0);
    }
    // Only twins pair: the next compound is another one.
    if (c + 4 <= 48) {
      EXPECT_GT(smf.Distance(c, c + 4, 1, 0, 0.05), 0.0);
    }
  }
}

TEST_F(RunFolder, NormalizedRunsAloneOrOnThreadsAlikeAndKeepsWhatItCannotNormalize) {
  // 97 records, enough for the threads: the fixture twice with, in the
  // middle, a nitrogen of five bonds the toolkit refuses and the fragment
  // reader takes as it is.
  const std::string sdf = (dir_ / "mixed.sdf").string();
  {
    std::ofstream out(sdf, std::ios::binary);
    const std::string fixture = Bytes(Data("norm_rings.sdf"));
    out << fixture;
    for (const std::string& line :
         testing::MolLines(testing::Atoms({"N", "C", "C", "C", "C", "C"}),
                           {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}}))
      out << line << "\n";
    out << "$$$$\n" << fixture;
  }
  RdkitNormalizer normalizer;
  std::string files[2];
  for (int threads : {1, 2}) {
    messages_.messages.clear();
    FragmentDescriptorRun run(sdf, 97);
    run.Normalizer = &normalizer;
    Run(run, threads);
    files[threads - 1] = Bytes((dir_ / "frags.tmp").string()) + Bytes((dir_ / "out.SMF").string());
    ASSERT_EQ(messages_.messages.size(), 1u) << threads << " threads";
    EXPECT_EQ(messages_.messages[0].kind, MessageSink::Kind::Warning);
    EXPECT_NE(messages_.messages[0].text.find(sdf + ": record 49: "), std::string::npos)
        << messages_.messages[0].text;
    EXPECT_EQ(run.KeptAsWritten(), 1);
    EXPECT_EQ(run.NormalizationSummary(),
              "Structure level: 96 records normalized, 1 kept as written.");
  }
  EXPECT_EQ(files[0], files[1]);
}

TEST_F(RunFolder, NormalizedAReadingErrorPointsAtTheRecord) {
  // Neither the toolkit nor the fragment reader knows "Xx": the record is
  // fragmented as written, and the error names the atom's line.
  const std::string sdf = (dir_ / "deuterium.sdf").string();
  std::string fixture;
  {
    std::ofstream out(sdf, std::ios::binary);
    fixture = Bytes(Data("norm_rings.sdf"));
    out << fixture;
    for (const std::string& line :
         testing::MolLines(testing::Atoms({"C", "C", "Xx"}), {{1, 2, 1}, {2, 3, 1}}))
      out << line << "\n";
    out << "$$$$\n";
  }
  RdkitNormalizer normalizer;
  FragmentDescriptorRun run(sdf, 49);
  run.Normalizer = &normalizer;
  try {
    Run(run, 1);
    FAIL() << "no reading error";
  } catch (const EInputError& e) {
    EXPECT_EQ(e.File(), sdf);
    // Line 7 of the record: the atom "Xx" itself.
    EXPECT_EQ(e.Line(), std::count(fixture.begin(), fixture.end(), '\n') + 7) << e.what();
  }
}

}  // namespace
}  // namespace korvane
