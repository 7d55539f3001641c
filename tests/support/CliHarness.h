#pragma once

// Runs korvane-dupes in a scratch folder of its own and collects what it
// printed, its exit status and the files it left.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvane::clitest {

inline const std::string kData = KORVANE_TEST_DATA;

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The records of an SD file, each with its "$$$$" line.
inline std::vector<std::string> Records(const std::string& text) {
  std::vector<std::string> records;
  std::string current;
  for (const std::string& line : Lines(text)) {
    current += line + "\n";
    if (line == "$$$$" || line == "$$$$\r") {
      records.push_back(current);
      current.clear();
    }
  }
  return records;
}

// A table row's tab-separated fields, an empty last one included.
inline std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields(1);
  for (char c : row) {
    if (c == '\t')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The tool's working folders go here, so a test sees what it leaves.
    tmp_ = dir_.string() + "-tmp";
    std::filesystem::remove_all(tmp_);
    std::filesystem::create_directories(tmp_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    std::filesystem::remove_all(tmp_);
  }

  // Copies a fixture into the folder and returns its name there.
  std::string Fixture(const std::string& name) {
    std::filesystem::copy_file(kData + "/" + name, dir_ / name,
                               std::filesystem::copy_options::overwrite_existing);
    return name;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs the tool with the folder as working directory.
  CliResult Run(const std::vector<std::string>& args) { return RunShell("", args, ""); }

  // The tool's command line as a shell word list.
  static std::string Words(const std::vector<std::string>& args) {
    std::string words = Quote(KORVANE_DUPES_EXE);
    for (const std::string& a : args)
      words += " " + Quote(a);
    return words;
  }

  // Runs the tool with `words` as its arguments, split by the shell:
  // RunWords("find rings.sdf --normalize").
  CliResult RunWords(const std::string& words) {
    return RunRaw("", Quote(KORVANE_DUPES_EXE) + " " + words, "");
  }

  // Runs `before` + the tool + `after` as one shell command in the folder,
  // e.g. RunShell("cat x.sdf | ", {"find", "-"}, "").
  CliResult RunShell(const std::string& before, const std::vector<std::string>& args,
                     const std::string& after) {
    return RunRaw(before, Words(args), after);
  }

  CliResult RunRaw(const std::string& before, const std::string& tool, const std::string& after) {
    // The tool's status is the command's, whatever `after` does.
    const std::string command =
        "cd " + Quote(dir_.string()) + " && export TMPDIR=" + Quote(tmp_) + " && " + before +
        tool + " >" + Quote((dir_ / ".out").string()) + " 2>" +
        Quote((dir_ / ".err").string()) + "; status=$?" + after + "; exit $status";
    CliResult r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadBytes(dir_ / ".out");
    r.err = ReadBytes(dir_ / ".err");
    std::filesystem::remove(dir_ / ".out");
    std::filesystem::remove(dir_ / ".err");
    return r;
  }

  // The files in the folder, sorted.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // True when the tool left nothing in its temporary folder.
  bool TmpEmpty() const { return std::filesystem::is_empty(tmp_); }

  std::filesystem::path dir_;
  std::string tmp_;
};

}  // namespace korvane::clitest
