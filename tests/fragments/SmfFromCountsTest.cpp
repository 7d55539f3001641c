#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fragments/FragmentDescriptorRun.h"
#include "fragments/FragmentNameCollector.h"
#include "fragments/IoSMFReader.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The SMF file written from counts kept in memory must be the one written
// from the fragment-list file, byte for byte, whatever the blocks hold:
// repeated lines, names the case-insensitive column map takes for one key,
// empty blocks, empty lines.
class SmfFromCountsTest : public ::testing::TestWithParam<std::vector<std::vector<std::string>>> {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("korvane-smf-counts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_P(SmfFromCountsTest, GivesTheFileOfTheFragmentListRoute) {
  const auto& blocks = GetParam();
  const std::string list = Path("Mols_Frags.tmp");
  {
    std::ofstream out(list, std::ios::binary);
    for (const auto& block : blocks) {
      for (const std::string& line : block)
        out << line << "\r\n";
      out << "$$$$\r\n";
    }
  }
  const std::vector<std::string> names = CollectFragmentNames(list, nullptr);
  IoSMFReader fromFile;
  fromFile.BuildSmfFile(list, Path("file.SMF"), names, static_cast<std::int32_t>(blocks.size()),
                        true, nullptr, "All fragments");

  // What the run keeps: per block its distinct exact lines, first met first,
  // with counts.
  FragmentNameCollector collector;
  PackedCellRows rows;
  for (const auto& block : blocks) {
    std::map<std::int32_t, std::int32_t> counts;
    for (const std::string& line : block)
      ++counts[collector.Add(line) + IoSMFReader::kTextColumnOffset];
    std::vector<SparseCell> row;
    for (const auto& [column, count] : counts)
      row.push_back({column, count});
    rows.Append(row);
  }
  const std::vector<std::string> kept = collector.Names([] {});
  ASSERT_EQ(kept, names);
  std::vector<std::string_view> texts;
  for (std::size_t t = 0; t < collector.TextCount(); ++t)
    texts.push_back(collector.Text(static_cast<std::int32_t>(t)));
  IoSMFReader fromCounts;
  fromCounts.BuildSmfFromCounts(texts, rows, Path("counts.SMF"), kept, nullptr, "All fragments");
  EXPECT_TRUE(fromCounts.IsOpen());
  EXPECT_EQ(fromCounts.RowCount(), static_cast<std::int32_t>(blocks.size()));
  EXPECT_EQ(fromCounts.ColumnCount(), static_cast<std::int32_t>(names.size()));
  EXPECT_EQ(Slurp(Path("counts.SMF")), Slurp(Path("file.SMF")));
}

// Enough blocks for the rows to be made on two threads, with names that
// share a column on both sides of the middle (so rows shrink as they are
// made) and empty blocks.
std::vector<std::vector<std::string>> ManyBlocks() {
  const char* names[] = {"C-C", "c-c", "C-N", "N-O", "Cl", "cL", "C(C')", "O=C"};
  std::vector<std::vector<std::string>> blocks(20500);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    for (std::size_t k = 0; k < b % 11; ++k)
      blocks[b].push_back(names[(b * 7 + k * 3) % 8]);
  }
  return blocks;
}

// Thousands of columns, so a row's columns lie far apart and in any order;
// case variants share a column.
std::vector<std::vector<std::string>> ManyNames() {
  std::vector<std::vector<std::string>> blocks(300);
  std::uint32_t state = 12345;
  for (auto& block : blocks) {
    for (int k = 0; k < 40; ++k) {
      state = state * 1664525u + 1013904223u;
      const std::uint32_t n = (state >> 8) % 9000;
      block.push_back(((state & 1) ? "F" : "f") + std::to_string(n));
    }
  }
  return blocks;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, SmfFromCountsTest,
    ::testing::Values(
        std::vector<std::vector<std::string>>{{"C-C", "C-O", "C-C", "C(C')"}, {"C()"}},
        std::vector<std::vector<std::string>>{{"Ab", "aB", "A", "a", "ab"}, {"AB", "b"}, {"aB"}},
        std::vector<std::vector<std::string>>{{}, {"N-C"}, {}, {"N-C", "N-C", "C-N"}},
        std::vector<std::vector<std::string>>{{"", "C", ""}, {""}},
        std::vector<std::vector<std::string>>{{"Cl-C-Cl", "cl-c-cl", "Br"}, {"BR", "Cl-C-Cl"}},
        ManyBlocks(), ManyNames()));

}  // namespace
}  // namespace korvane
