/*
 * Calls RunAnalysis, LoadAnalysisDescriptors and ScanSdf directly, without the command line, on
 * fixture files and on SD text built here. A test fills an AnalysisRequest, by hand or through
 * LoadAnalysisDescriptors, runs it with a progress and a message sink, and checks the
 * AnalysisResult in memory and on disk. The fixture class gives each test a folder of its own. The
 * duplicate checks rest on ten records of which only 3 and 8 match each other.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/EInputError.h"
#include "analysis/AnalysisRun.h"

namespace korvane {
namespace {

const std::string kData = KORVANE_TEST_DATA;

class AnalysisRunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time in separate
    // processes, or one after another in one process, out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane-analysis-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run skips TearDown, and process ids come round again. Leftovers would make
    // copy_file throw, as it does not overwrite by default.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(Path(name), std::ios::binary);
    out << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // The fragment path over a copy of the 10-record fixture with the pair
  // 3 and 8, every file in the test's folder.
  AnalysisRequest PairFixtureRequest() {
    // The run writes its SMF file beside the SD file, so the copy keeps output out of the shared
    // data folder. Call this once in a test: a second copy onto pairs.sdf would throw.
    std::filesystem::copy_file(kData + "/find_pair_3_8.sdf", Path("pairs.sdf"));
    AnalysisRequest request;
    request.sdfPath = Path("pairs.sdf");
    request.compounds = 10;
    request.fragmentListPath = Path("Mols_Frags.tmp");
    return request;
  }

  std::filesystem::path dir_;
};

class StatusLog : public ProgressSink {
 public:
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  std::vector<std::string> statuses;
};

TEST_F(AnalysisRunFiles, FragmentRunWritesLoadsAndComparesTheSmfFile) {
  AnalysisRequest request = PairFixtureRequest();
  // Both stores must give the same answers. The second round reuses the request and its paths, so
  // it also runs over the files the first one left.
  for (PairStoreChoice choice : {PairStoreChoice::Matrix, PairStoreChoice::Index}) {
    request.storeChoice = choice;
    StatusLog progress;
    NullMessageSink messages;
    AnalysisResult result = RunAnalysis(request, progress, messages);
    EXPECT_EQ(result.compounds, 10);
    EXPECT_EQ(result.smfPath, Path("pairs.SMF"));
    EXPECT_TRUE(std::filesystem::exists(Path("Mols_Frags.tmp")));
    ASSERT_TRUE(result.smf);
    EXPECT_EQ(result.descriptors, result.smf->DescriptorCount());
    EXPECT_EQ(result.loadedStatus, "SMF File loaded. 10 compounds; " +
                                       std::to_string(result.descriptors) + " descriptors.");
    EXPECT_NE(std::find(progress.statuses.begin(), progress.statuses.end(), "Writing SMF file ..."),
              progress.statuses.end());
    EXPECT_NE(std::find(progress.statuses.begin(), progress.statuses.end(), result.loadedStatus),
              progress.statuses.end());
    EXPECT_EQ(progress.statuses.back(), "Calculations in progress ...      100 %");
    ASSERT_TRUE(result.store);
    EXPECT_EQ(result.store->CompoundCount(), 10);
    // Compounds count from 1 and a compound is not its own duplicate: 3 gives {8}, 8 gives {3},
    // and 1 gives an empty list.
    for (std::int32_t n = 1; n <= 10; ++n) {
      const std::vector<std::int32_t> expected = n == 3   ? std::vector<std::int32_t>{8}
                                                 : n == 8 ? std::vector<std::int32_t>{3}
                                                          : std::vector<std::int32_t>{};
      EXPECT_EQ(result.store->DuplicatesOf(n), expected) << n;
    }
  }
}

TEST_F(AnalysisRunFiles, SmfFileWrittenInTheBackgroundIsCompleteAfterFinishFiles) {
  AnalysisRequest request = PairFixtureRequest();
  NullProgress progress;
  NullMessageSink messages;
  AnalysisResult waited = RunAnalysis(request, progress, messages);
  EXPECT_FALSE(waited.smfWriter) << "by default the file is complete on return";
  const std::string expected = Read("pairs.SMF");
  ASSERT_FALSE(expected.empty());
  TSMFv2_object loaded;
  loaded.LoadFromFile(Path("pairs.SMF"));
  loaded.ComputeColumnStatistics();
  EXPECT_EQ(loaded.ColumnMean, waited.smf->ColumnMean);
  // With the first file gone, the last comparison can pass only if the background run wrote the
  // file anew.
  std::filesystem::remove(Path("pairs.SMF"));

  request.smfFileInBackground = true;
  AnalysisResult background = RunAnalysis(request, progress, messages);
  ASSERT_TRUE(background.store);
  EXPECT_EQ(background.store->DuplicatesOf(3), std::vector<std::int32_t>{8});
  // The store can be used before this call, but the SMF file can be relied on only after it.
  background.FinishFiles(&progress);
  EXPECT_EQ(Read("pairs.SMF"), expected);
}

TEST_F(AnalysisRunFiles, DroppingAnUnfinishedResultKeepsThePreviousSmfFile) {
  AnalysisRequest request = PairFixtureRequest();
  Write("pairs.SMF", "earlier\r\n");
  request.smfFileInBackground = true;
  NullProgress progress;
  NullMessageSink messages;
  {
    // Leaving the block destroys the result without FinishFiles, perhaps while the file is still
    // being written.
    AnalysisResult result = RunAnalysis(request, progress, messages);
    // Whether the writer was stopped or had finished, no partial file is left.
  }
  const std::string now = Read("pairs.SMF");
  // Timing decides between the old text untouched and the new file, so both pass. rfind with
  // position 0 matches only a prefix.
  EXPECT_TRUE(now == "earlier\r\n" || now.rfind("All fragments\r\n10 ", 0) == 0) << now;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "pairs.sdf" || name == "pairs.SMF" || name == "Mols_Frags.tmp") << name;
  }
}

TEST_F(AnalysisRunFiles, DescriptorPathUsesTheLoadedData) {
  for (auto [kind, file] : {std::pair{DescriptorFileKind::Txt, "find_pair_3_8.txt"},
                            {DescriptorFileKind::DragonTxt, "find_pair_3_8_dragon.txt"},
                            {DescriptorFileKind::Smf, "find_pair_3_8.SMF"}}) {
    AnalysisRequest request;
    request.sdfPath = kData + "/find_pair_3_8.sdf";
    NullMessageSink messages;
    // Loading sets request.compounds from the file, here 10, and leaves the table in the request,
    // so RunAnalysis needs no fragment run and returns no SMF path.
    const std::string status = LoadAnalysisDescriptors(kind, kData + "/" + file, request, messages);
    EXPECT_NE(status.find("10 compounds"), std::string::npos) << status;
    EXPECT_EQ(request.compounds, 10);
    NullProgress progress;
    AnalysisResult result = RunAnalysis(request, progress, messages);
    EXPECT_EQ(result.store->DuplicatesOf(8), std::vector<std::int32_t>{3}) << file;
    EXPECT_TRUE(result.smfPath.empty());
  }
}

TEST_F(AnalysisRunFiles, MissingOrMismatchedDataIsRefused) {
  NullProgress progress;
  NullMessageSink messages;
  AnalysisRequest smf;
  smf.source = AnalysisSource::Smf;
  smf.compounds = 3;
  EXPECT_THROW(RunAnalysis(smf, progress, messages), std::invalid_argument);

  AnalysisRequest table;
  LoadAnalysisDescriptors(DescriptorFileKind::Txt, kData + "/find_threshold.txt", table, messages);
  table.compounds = 5;  // an SD file with more records opened since
  EXPECT_THROW(RunAnalysis(table, progress, messages), std::invalid_argument);

  AnalysisRequest none;
  EXPECT_THROW(LoadAnalysisDescriptors(DescriptorFileKind::Txt, Path("none.txt"), none, messages),
               EInputError);
  // The file exists, so it is the kind that is refused, and as a wrong argument rather than bad
  // input.
  EXPECT_THROW(LoadAnalysisDescriptors(DescriptorFileKind::Svm, kData + "/find_threshold.txt", none,
                                       messages),
               std::invalid_argument);

  AnalysisRequest empty;
  Write("empty.sdf", "");
  empty.sdfPath = Path("empty.sdf");
  empty.fragmentListPath = Path("Mols_Frags.tmp");
  EXPECT_THROW(RunAnalysis(empty, progress, messages), EInputError);
}

// A record of nine lines, or eight when molEnd is empty: four of header and counts, the MOL end,
// three for the data item and the closing "$$$$". The line numbers expected below are built on
// this.
std::string Record(int n, const char* molEnd = "M  END") {
  std::string r =
      "compound " + std::to_string(n) + "\n  header\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\n";
  if (*molEnd)
    r += std::string(molEnd) + "\n";
  r += ">  <ID>\nID-" + std::to_string(n) + "\n\n$$$$\n";
  return r;
}

TEST_F(AnalysisRunFiles, ScanSdfCountsRecordsAndFindsDamageAcrossBufferEnds) {
  // Enough records, with CR LF lines, for the scan to cross its buffer.
  std::string text;
  for (int n = 1; n <= 30000; ++n) {
    std::string r = Record(n);
    if (n % 2 == 0) {
      std::string crlf;
      for (char c : r)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      r = crlf;
    }
    text += r;
  }
  ASSERT_GT(text.size(), 2u << 20);
  Write("many.sdf", text + "\n  \n");
  SdfShape shape = ScanSdf(Path("many.sdf"));
  EXPECT_EQ(shape.records, 30000);
  EXPECT_EQ(shape.unclosedLine, 0);
  EXPECT_EQ(shape.openMolRecord, 0);

  // A last record cut short, its last line without a line break.
  Write("cut.sdf", text + "compound 30001\n  header");
  shape = ScanSdf(Path("cut.sdf"));
  EXPECT_EQ(shape.records, 30000);
  // The line reported is the first of the cut record, not the last of the file: 30000 records of 9
  // lines, plus 1, is 270001.
  EXPECT_EQ(shape.unclosedLine, 30000 * 9 + 1);

  // Record 2 without "M  END"; record 3 ends its MOL block at ">  <CmpNo>".
  Write("open.sdf", Record(1) + Record(2, "") + Record(3, ">  <CmpNo>"));
  shape = ScanSdf(Path("open.sdf"));
  EXPECT_EQ(shape.records, 3);
  EXPECT_EQ(shape.openMolRecord, 2);
  EXPECT_EQ(shape.openMolLine, 10);

  Write("none.sdf", "\n\nno record here\n");
  shape = ScanSdf(Path("none.sdf"));
  EXPECT_EQ(shape.records, 0);
  EXPECT_EQ(shape.unclosedLine, 3);

  EXPECT_THROW(ScanSdf(Path("missing.sdf")), EInputError);
  EXPECT_THROW(ScanSdf(dir_.string()), EInputError);
}

}  // namespace
}  // namespace korvane
