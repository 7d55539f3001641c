#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "fragments/FragmentDescriptorRun.h"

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
class RunFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("korvane-norm-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The fragment run over norm_rings.sdf (48 records); returns the run for
  // its counts.
  void Run(FragmentDescriptorRun& run, int threads) {
    run.FragmentListPath = (dir_ / "frags.tmp").string();
    run.SmfPath = (dir_ / "out.SMF").string();
    run.Threads = threads;
    NullProgress progress;
    run.Run(progress, messages_);
  }

  fs::path dir_;
  NullMessageSink messages_;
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

}  // namespace
}  // namespace korvane
