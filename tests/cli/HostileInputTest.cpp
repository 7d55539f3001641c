// Files a careless or hostile user may hand the tool: each is either read as
// the toolkits read it or refused with a message that names the file, the
// place and what to do, with nothing written under a final name and the
// input left as it was.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

namespace fs = std::filesystem;

using HostileInput = ScratchFolder;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A V2000 record of a chain of the atoms given, single bonds (or `bondType`
// for the last bond), closed by `molEnd` and `recordEnd`.
std::string Record(const std::string& title, const std::vector<std::string>& atoms,
                   const std::string& items = "", const std::string& molEnd = "M  END",
                   const std::string& recordEnd = "$$$$", int bondType = 1) {
  char line[96];
  std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(),
                atoms.size() - 1);
  std::string text = title + "\n  KORVANE\n\n" + line;
  for (const std::string& a : atoms) {
    std::snprintf(line, sizeof line,
                  "    0.0000    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                  a.c_str());
    text += line;
  }
  for (std::size_t b = 1; b < atoms.size(); ++b) {
    std::snprintf(line, sizeof line, "%3zu%3zu%3d  0\n", b, b + 1,
                  b + 1 == atoms.size() ? bondType : 1);
    text += line;
  }
  return text + molEnd + "\n" + items + recordEnd + "\n";
}

const std::vector<std::string> kEthanol{"C", "C", "O"};
const std::vector<std::string> kPropanol{"C", "C", "C", "O"};

struct Hostile {
  const char* name;
  std::string text;                 // the file's bytes, written as in.sdf
  std::vector<std::string> args;    // after the command's name; "in.sdf" is the input
  int status;
  std::vector<std::string> words;   // in stderr
  std::vector<std::string> outputs; // files that must not exist afterwards
};

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Refusals and readings through each command's entry point: the status, the
// message's words, nothing left under an output's name, the input unchanged.
TEST_F(HostileInput, EachFaultIsReadOrRefusedByName) {
  const std::string three = Record("ethanol", kEthanol) + Record("propanol", kPropanol) +
                            Record("ethanol again", kEthanol);
  const std::vector<Hostile> cases{
      {"a record end with trailing blanks ends the record",
       Record("ethanol", kEthanol, "", "M  END", "$$$$  ") + Record("propanol", kPropanol) +
           Record("ethanol again", kEthanol),
       {"clean", "in.sdf", "--keep-first", "--out", "c.sdf"},
       0,
       {"3 records read", "1 compound removed, 2 written"},
       {}},
      {"M  END with trailing blanks closes the block",
       Record("ethanol", kEthanol, "", "M  END  ") + Record("propanol", kPropanol, "", "M  END\t"),
       {"find", "in.sdf"},
       0,
       {"no duplicates among 2 records"},
       {}},
      {"a bond type beyond the table",
       Record("ethanol", kEthanol) + Record("not ethanol", kEthanol, "", "M  END", "$$$$", 257),
       {"clean", "in.sdf", "--keep-first", "--by-descriptors", "--out", "c.sdf"},
       1,
       {"in.sdf:20: compound 2 (not ethanol): bond 2: '257' in columns 7-9 is not a bond type",
        "use --skip-bad to go on past it"},
       {"c.sdf"}},
      {"two outputs on one path (find)",
       three,
       {"find", "in.sdf", "--table", "t.tsv", "--groups", "./t.tsv"},
       1,
       {"Refused to write ./t.tsv twice", "Nothing was written"},
       {"t.tsv"}},
      {"two outputs on one path (lists)",
       three,
       {"find", "in.sdf", "--list", "l.txt", "--cleaned-list", "l.txt"},
       1,
       {"twice"},
       {"l.txt"}},
      {"two outputs on one path (clean)",
       three,
       {"clean", "in.sdf", "--keep-first", "--out", "c.sdf", "--smf", "c.sdf"},
       1,
       {"twice"},
       {"c.sdf"}},
      {"two outputs on one path (smf)",
       three,
       {"smf", "in.sdf", "--out", "s.SMF", "--frags", "s.SMF"},
       1,
       {"twice"},
       {"s.SMF"}},
      {"a negative threshold",
       three,
       {"find", "in.sdf", "--threshold", "-1"},
       2,
       {"korvane-dupes find: --threshold needs a distance of 0 or more, not '-1'; "
        "see korvane-dupes find --help"},
       {}},
      {"a SMILES file",
       "CCO ethanol\nc1ccccc1 benzene\n",
       {"find", "in.sdf"},
       1,
       {"in.sdf:1: not an SD file: line 1 is \"CCO ethanol\""},
       {}},
      {"lines ended by CR alone",
       "ethanol\r  KORVANE\r\r  3  2  0  0  0  0  0  0  0  0999 V2000\r",
       {"find", "in.sdf"},
       1,
       {"in.sdf:1: not an SD file as it stands: its lines end in CR alone"},
       {}},
      {"UTF-16 text",
       std::string("\xFF\xFE", 2) + std::string("C\0C\0O\0\n\0", 8),
       {"find", "in.sdf"},
       1,
       {"in.sdf: UTF-16 text"},
       {}},
      {"xz data", std::string("\xFD" "7zXZ\0\0\x04\xE6\xD6\xB4\x46", 12), {"clean", "in.sdf", "--keep-first", "--out", "c.sdf"},
       1, {"in.sdf: xz-compressed: only gzip is read"}, {"c.sdf"}},
      {"bzip2 data", "BZh91AY&SY\x01\x02", {"smf", "in.sdf", "--out", "s.SMF"}, 1,
       {"in.sdf: bzip2-compressed: only gzip is read"}, {"s.SMF"}},
      {"a zip archive", std::string("PK\x03\x04\x14\0\0\0", 8), {"find", "in.sdf"}, 1,
       {"in.sdf: a zip archive"}, {}},
      {"a PDF document", "%PDF-1.4\n%\xE2\xE3\n", {"find", "in.sdf"}, 1, {"in.sdf: a PDF document"},
       {}},
      {"NUL bytes", std::string(5000, '\0'), {"find", "in.sdf"}, 1,
       {"in.sdf: binary data (a NUL byte at byte 0)"}, {}},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write(dir_ / "in.sdf", c.text);
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // The refusal is the last line (a warning may come before it).
    const std::vector<std::string> lines = Lines(r.err);
    const std::string said = c.status == 0 || lines.empty() ? r.err : lines.back();
    for (const std::string& w : c.words)
      EXPECT_TRUE(Has(said, w)) << "no '" << w << "' in: " << r.err;
    for (const std::string& out : c.outputs)
      EXPECT_FALSE(fs::exists(Path(out))) << out;
    EXPECT_EQ(ReadBytes(Path("in.sdf")), c.text);
    EXPECT_TRUE(TmpEmpty());
  }
}

// What goes wrong inside compressed input is found while it is unpacked.
TEST_F(HostileInput, CompressedInputIsCheckedWhileItIsUnpacked) {
  Write(dir_ / "a.sdf", Record("ethanol", kEthanol) + Record("propanol", kPropanol));
  const struct {
    const char* name;
    std::string make;  // shell commands that make in.gz
    std::vector<std::string> words;
  } cases[] = {
      {"text after the gzip data", "gzip -c a.sdf > in.gz && cat a.sdf >> in.gz",
       {"in.gz: damaged compressed data", "trailing garbage"}},
      {"a tar archive, gzipped", "tar cf x.tar a.sdf && gzip -c x.tar > in.gz",
       {"in.gz: a tar archive: unpack it first"}},
      {"NUL bytes, 64 MB of them unpacked", "head -c 67108864 /dev/zero | gzip -c > in.gz",
       {"in.gz: binary data (a NUL byte at byte 0)"}},
      {"one line of 40 MB", "head -c 40000000 /dev/zero | tr '\\0' a | gzip -c > in.gz",
       {"in.gz:1: the line is longer than 32 MiB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "in.gz");
    ASSERT_EQ(RunRaw(c.make + "; true ", "", "").status, 0);
    const std::string before = ReadBytes(Path("in.gz"));
    const CliResult r = Run({"clean", "in.gz", "--keep-first", "--out", "c.sdf"});
    EXPECT_EQ(r.status, 1) << r.err;
    for (const std::string& w : c.words)
      EXPECT_TRUE(Has(r.err, w)) << "no '" << w << "' in: " << r.err;
    EXPECT_FALSE(fs::exists(Path("c.sdf")));
    EXPECT_EQ(ReadBytes(Path("in.gz")), before);
    EXPECT_TRUE(TmpEmpty());
  }
  // Members one after another are read as gzip reads them, all of them.
  ASSERT_EQ(RunRaw("gzip -c a.sdf > two.gz && gzip -c a.sdf >> two.gz; true ", "", "").status, 0);
  const CliResult two = Run({"find", "two.gz"});
  EXPECT_EQ(two.status, 0) << two.err;
  EXPECT_TRUE(Has(two.err, "4 records read")) << two.err;
}

TEST_F(HostileInput, AnOverlongLineInAPlainFileIsRefusedByItsLine) {
  Write(dir_ / "in.sdf", Record("ethanol", kEthanol) + std::string(33u << 20, 'a') + "\n");
  const CliResult r = Run({"find", "in.sdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "in.sdf:12: the line is longer than 32 MiB, the most a line may hold: not a "
                   "file to read as text\n");
}

// Data items are read after the MOL block only: a title that looks like a
// header is a title.
TEST_F(HostileInput, ATitleThatLooksLikeAHeaderIsNoDataItem) {
  const std::string text = Record("> <MW>", kEthanol, "> <MW>\n46.07\n\n") +
                           Record("ethanol", kEthanol, "> <MW>\n46.07\n\n");
  Write(dir_ / "in.sdf", text);
  const CliResult r = Run({"find", "in.sdf", "--property", "MW"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "CPD=1  PROP=46.07  CPD=2  PROP=46.07\nCPD=2  PROP=46.07  CPD=1  PROP=46.07\n");
}

// Escape sequences in titles and values reach neither the terminal nor the
// list files as such.
TEST_F(HostileInput, ControlCharactersAreShownEscaped) {
  const std::string text =
      Record("ethanol\x1b]0;owned\x07", kEthanol, "> <P>\n\x1b]8;;http://x\x1b\\v\n\n") +
      Record("ethanol", kEthanol, "> <P>\n1\n\n") +
      Record("bad\x1b[31m", {"C", "Xx"});
  Write(dir_ / "in.sdf", text);
  const CliResult r =
      Run({"find", "in.sdf", "--property", "P", "--skip-bad", "--list", "l.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Has(r.out + r.err, "\x1b")) << r.out << r.err;
  EXPECT_FALSE(Has(r.out + r.err, "\x07"));
  // (a value loses its leading control characters, as values always did)
  EXPECT_TRUE(Has(r.out, "PROP=]8;;http://x\\x1b\\v  CPD=2")) << r.out;
  EXPECT_TRUE(Has(r.err, "skipped compound 3 (bad\\x1b[31m)")) << r.err;
  const std::string list = ReadBytes(Path("l.txt"));
  EXPECT_FALSE(Has(list, "\x1b"));
  EXPECT_TRUE(Has(list, "PROP=]8;;http://x\\x1b\\v  CPD=2")) << list;
  EXPECT_TRUE(Has(list, "\r\n"));
  const CliResult unknown = RunWords("\"$(printf 'fi\\033nd')\"");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "korvane-dupes: unknown command 'fi\\x1bnd'; see korvane-dupes --help\n");
}

// A record that cannot be read: one line, the file's line, the record, the
// reason and the way past it; --skip-bad goes past any such record.
TEST_F(HostileInput, ABadRecordIsNamedOnceAndCanBeSkipped) {
  Fixture("find_bad_atom.sdf");
  const CliResult atom = Run({"find", "find_bad_atom.sdf", "--as-written"});
  EXPECT_EQ(atom.status, 1);
  EXPECT_EQ(atom.err,
            "find_bad_atom.sdf:20: compound 2 (propane): atom 2: 'Xx' in columns 32-34 is not "
            "an element symbol; use --skip-bad to go on past it\n");

  Fixture("find_bad_no_mend.sdf");
  const CliResult noEnd = Run({"find", "find_bad_no_mend.sdf"});
  EXPECT_EQ(noEnd.status, 1);
  EXPECT_EQ(noEnd.err,
            "find_bad_no_mend.sdf:15: compound 2: no \"M  END\" line before its \"$$$$\" line; "
            "use --skip-bad to go on past it\n");
  for (const char* command : {"find", "smf"}) {
    SCOPED_TRACE(command);
    const CliResult skipped =
        Run({command, "find_bad_no_mend.sdf", "--skip-bad", "--as-written"});
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_TRUE(Has(skipped.err, "find_bad_no_mend.sdf:15: skipped compound 2 ")) << skipped.err;
  }
  const std::string before = ReadBytes(Path("find_bad_no_mend.sdf"));
  const CliResult clean = Run({"clean", "find_bad_no_mend.sdf", "--keep-first", "--skip-bad",
                               "--out", "c.sdf"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  // The record skipped is kept as it stands.
  EXPECT_TRUE(Has(ReadBytes(Path("c.sdf")), "\r\n$$$$\r\n"));
  EXPECT_EQ(ReadBytes(Path("find_bad_no_mend.sdf")), before);
}

// A usage error is one line: the cause and where to read more.
TEST_F(HostileInput, AUsageErrorIsOneLine) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"find", "a.sdf", "--no-such"},
       "korvane-dupes find: unknown option '--no-such'; see korvane-dupes find --help\n"},
      {{"clean", "a.sdf"},
       "korvane-dupes clean: give either --delete or --keep-first; see korvane-dupes clean "
       "--help\n"},
      {{"near", "v.txt", "--threshold", "-0.5"},
       "korvane-dupes near: --threshold needs a distance of 0 or more, not '-0.5'; see "
       "korvane-dupes near --help\n"},
      {{}, "korvane-dupes: no command given; see korvane-dupes --help\n"},
  };
  for (const auto& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// Query and pseudo atoms are atoms of their own kind at the structure and
// parent levels, never a real atom; as written they are refused as before,
// and a symbol that is no element nor query atom is refused at every level.
TEST_F(HostileInput, QueryAtomsAreAtomsOfTheirOwnKind) {
  const std::string text = Record("any", {"C", "C", "A"}) + Record("carbon", {"C", "C", "C"}) +
                           Record("hetero", {"C", "C", "Q"}) + Record("group", {"C", "C", "R#"}) +
                           Record("any again", {"C", "C", "A"}) + Record("star", {"C", "C", "*"});
  Write(dir_ / "in.sdf", text);
  for (const char* level : {"--normalize", "--parent"}) {
    SCOPED_TRACE(level);
    const CliResult r = Run({"find", "in.sdf", level});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "CPD=1  PROP=  CPD=5  PROP=\nCPD=5  PROP=  CPD=1  PROP=\n");
    // The cluster's keys read them as find does: equal for 1 and 5 alone.
    const CliResult keys = Run({"keys", "in.sdf", level});
    ASSERT_EQ(keys.status, 0) << keys.err;
    std::vector<std::string> key;
    for (const std::string& line : Lines(keys.out))
      key.push_back(Fields(line).at(2));
    ASSERT_EQ(key.size(), 6u);
    EXPECT_EQ(key[0], key[4]);
    EXPECT_EQ(std::set<std::string>(key.begin(), key.end()).size(), 5u);
  }
  const CliResult asWritten = Run({"find", "in.sdf", "--as-written"});
  EXPECT_EQ(asWritten.status, 1);
  EXPECT_TRUE(Has(asWritten.err, "compound 1 (any): atom 3: 'A' in columns 32-34 is not an "
                                 "element symbol"))
      << asWritten.err;

  Write(dir_ / "in.sdf", Record("unknown", {"C", "Zq"}) + Record("carbon", {"C", "C"}));
  const CliResult unknown = Run({"find", "in.sdf"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(Has(Lines(unknown.err).back(), "compound 1 (unknown): atom 2: 'Zq'"))
      << unknown.err;
}

// The input rewritten or replaced between two reads of one run: found and
// refused, nothing written. The file is changed just before the n-th time
// the run opens it, for every n after the run first opened it.
TEST_F(HostileInput, AnInputChangedDuringTheRunIsRefused) {
  const std::string first = Record("ethanol", kEthanol) + Record("propanol", kPropanol) +
                            Record("ethanol again", kEthanol) + Record("methane", {"C"});
  const std::string second = Record("propanol", kPropanol) + Record("ethanol", kEthanol);
  Write(dir_ / "other.sdf", second);
  const std::string env = "LD_PRELOAD=" + Quote(KORVANE_REWRITE_ON_OPEN) +
                          " KORVANE_REWRITE_FILE=" + Quote(Path("in.sdf")) +
                          " KORVANE_REWRITE_WITH=" + Quote(Path("other.sdf"));
  const std::vector<std::string> clean{"clean", "in.sdf", "--keep-first", "--out", "c.sdf"};
  auto run = [&](int at, const char* mode) {
    Write(dir_ / "in.sdf", first);
    fs::remove(dir_ / "c.sdf");
    return RunShell(env + " KORVANE_REWRITE_AT=" + std::to_string(at) +
                        " KORVANE_REWRITE_MODE=" + mode + " ",
                    clean, "");
  };
  const CliResult unchanged = run(0, "inplace");
  ASSERT_EQ(unchanged.status, 0) << unchanged.err;
  const int opens = std::stoi(ReadBytes(Path("in.sdf.opens")));
  ASSERT_GE(opens, 4);
  // Changed before the run holds it open: the run reads the new file only.
  const CliResult early = run(1, "inplace");
  EXPECT_EQ(early.status, 0) << early.err;
  EXPECT_TRUE(Has(early.err, "2 records read")) << early.err;
  for (int at = 3; at <= opens; ++at) {
    for (const char* mode : {"inplace", "rename"}) {
      SCOPED_TRACE(std::to_string(at) + " " + mode);
      const CliResult r = run(at, mode);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.err.rfind("in.sdf: the file changed while it was being read", 0), 0u) << r.err;
      EXPECT_TRUE(Has(r.err, "nothing was written")) << r.err;
      EXPECT_FALSE(fs::exists(Path("c.sdf")));
      EXPECT_EQ(ReadBytes(Path("in.sdf")), second);
      EXPECT_TRUE(TmpEmpty());
    }
  }
}

}  // namespace
}  // namespace korvane::clitest
