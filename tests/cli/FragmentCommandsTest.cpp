#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/CliHarness.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  return korvane::clitest::ReadBytes(path);
}

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::string text = Slurp(path);
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  return lines;
}

using Outcome = korvane::clitest::CliResult;

// `fragments` and `smf` run in their own folder, which holds a copy of the
// fixture: the default files go to the working folder and beside the SD file.
class FragmentCommandsTest : public korvane::clitest::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    fs::copy_file(fs::path(KORVANE_TEST_DATA) / "frag_duplicates.sdf", dir_ / "dupes.sdf");
  }

  Outcome Run(const std::string& args) { return RunWords(args); }

  std::vector<std::string> MatrixRows(const fs::path& smf) {
    std::vector<std::string> lines = Lines(smf);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("MATRIX:", 0) == 0) {
        return std::vector<std::string>(lines.begin() + static_cast<long>(i) + 1, lines.end());
      }
    }
    return {};
  }

  void WriteBroken(const std::string& name) {
    // The oxygen of the first record becomes "Q", which no table knows.
    std::string text = Slurp(dir_ / "dupes.sdf");
    const std::string oxygen = "    2.4000    0.0000    0.0000 O ";
    text.replace(text.find(oxygen), oxygen.size(), "    2.4000    0.0000    0.0000 Q ");
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

};

TEST_F(FragmentCommandsTest, SmfGivesIdenticalRowsToDuplicates) {
  Outcome o = Run("smf dupes.sdf");
  ASSERT_EQ(o.status, 0) << o.err;
  std::vector<std::string> rows = MatrixRows(dir_ / "dupes.SMF");
  ASSERT_EQ(rows.size(), 8u);  // one line per record
  EXPECT_EQ(rows[0], rows[2]);
  EXPECT_EQ(rows[1], rows[4]);
  EXPECT_EQ(rows[3], rows[7]);
  EXPECT_NE(rows[0], rows[1]);
  EXPECT_NE(rows[3], rows[5]);
  EXPECT_EQ(rows[6], "");
  const std::string counts = Lines(dir_ / "dupes.SMF")[1];
  const std::string columns = counts.substr(counts.find(' ') + 1);
  EXPECT_EQ(o.out, "SMF File loaded. 8 compounds; " + columns + " descriptors.\n");
  // The fragment list was a working file: only --frags keeps it.
  EXPECT_FALSE(fs::exists(dir_ / "Mols_Frags.tmp"));
  EXPECT_EQ(o.err, "");  // not a terminal: no progress bar
}

TEST_F(FragmentCommandsTest, OutputPathsCanBeChosen) {
  fs::create_directories(dir_ / "sub");
  Outcome o = Run("smf dupes.sdf --out sub/x.smf --frags=sub/list.txt --threads 2");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(MatrixRows(dir_ / "sub/x.smf").size(), 8u);
  EXPECT_FALSE(fs::exists(dir_ / "dupes.SMF"));
  EXPECT_FALSE(fs::exists(dir_ / "Mols_Frags.tmp"));
  const std::string list = Slurp(dir_ / "sub/list.txt");

  o = Run("fragments dupes.sdf");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Slurp(dir_ / "Mols_Frags.tmp"), list);
  o = Run("fragments dupes.sdf --out other.tmp --threads 1");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Slurp(dir_ / "other.tmp"), list);
}

TEST_F(FragmentCommandsTest, ReadingErrorNamesTheLineAndKeepsTheOldSmf) {
  WriteBroken("broken.sdf");
  std::ofstream(dir_ / "broken.SMF", std::ios::binary) << "earlier\r\n";
  Outcome o = Run("smf broken.sdf --as-written");
  EXPECT_EQ(o.status, 1);
  // The third atom of the first record is line 7: one line, the file's, the
  // record, what was wrong in plain words and the way past it.
  EXPECT_EQ(o.err,
            "broken.sdf:7: compound 1 (ethanol): atom 3: 'Q' in columns 32-34 is not an "
            "element symbol; use --skip-bad to go on past it\n");
  EXPECT_EQ(Slurp(dir_ / "broken.SMF"), "earlier\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "Mols_Frags.tmp"));
  // Nothing else is left behind (no temporary files).
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

TEST_F(FragmentCommandsTest, BadInputFilesAreReported) {
  std::ofstream(dir_ / "empty.sdf") << "";
  Outcome o = Run("smf empty.sdf");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "empty.sdf: no structures\n");
  EXPECT_FALSE(fs::exists(dir_ / "empty.SMF"));

  o = Run("fragments missing.sdf");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "missing.sdf: File not found\n");

  // A record the file ends inside would be left out silently.
  std::ofstream(dir_ / "dupes.sdf", std::ios::app | std::ios::binary) << "next\r\n  1  0\r\n";
  o = Run("smf dupes.sdf");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "dupes.sdf:159: the file ends inside a record: no \"$$$$\" line closes it\n");
}

TEST_F(FragmentCommandsTest, UsageErrorsExitWithTwo) {
  for (const char* args : {"smf", "fragments", "smf a.sdf b.sdf", "smf dupes.sdf --bogus 1",
                           "smf dupes.sdf --out", "fragments dupes.sdf --frags x",
                           "smf dupes.sdf --threads 0", "smf dupes.sdf --out a --out b"}) {
    Outcome o = Run(args);
    EXPECT_EQ(o.status, 2) << args;
    // One line: the cause, then where to read the usage.
    const std::string command = std::string(args).substr(0, std::string(args).find(' '));
    EXPECT_EQ(o.err.rfind("korvane-dupes " + command + ": ", 0), 0u) << o.err;
    EXPECT_TRUE(o.err.ends_with("; see korvane-dupes " + command + " --help\n")) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.out, "") << args;
  }
  Outcome o = Run("smf --help");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.rfind("usage: korvane-dupes smf <sdf>", 0), 0u);
  EXPECT_FALSE(fs::exists(dir_ / "dupes.SMF"));
}

}  // namespace
