#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace korvane {

// A fixture with a fresh folder of its own under the system's temporary
// folder, named after the test (and the run's seed, so parallel runs do not
// meet), removed again after the test.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* unit = ::testing::UnitTest::GetInstance();
    const auto* info = unit->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane-" + std::string(info->test_suite_name()) + "-" +
            std::to_string(unit->random_seed()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

}  // namespace korvane
