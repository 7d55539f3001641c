// What find and clean leave for a chemist without the window: the pair and
// group tables, the summary on stderr, help and version.

#include <regex>

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

using ResultTables = ScratchFolder;

// An SD file outside the scratch folder, so its path has folders in it; the summary patterns below
// allow for them with a leading ".*".
const std::string kExample = std::string(KORVANE_TEST_DATA) + "/../../examples/example.sdf";

TEST_F(ResultTables, TablesReadBackWithPythonsCsvModule) {
  // The example file with a tab and a backslash in the first title.
  std::string text = ReadBytes(kExample);
  // The text goes in at the end of the title, before the whole line end. With "abc\r\n" the LF is
  // at 4 and a CR stands before it, so the insert is at 3; with a bare LF it is at the LF itself.
  text.insert(text.find('\n') - (text[text.find('\n') - 1] == '\r' ? 1 : 0), "\tx\\y");
  std::ofstream(Path("tab.sdf"), std::ios::binary) << text;
  // Both rounds write the same file names, so the checks after the loop read the pairs.tsv of the
  // --threshold run.
  for (const std::vector<std::string>& extra :
       std::vector<std::vector<std::string>>{{}, {"--threshold", "2.5"}}) {
    std::vector<std::string> args{"find",      "tab.sdf",  "--table",
                                  "pairs.tsv", "--groups", "groups.tsv"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    std::ofstream(Path("lines.txt"), std::ios::binary) << r.out;
    // The script gets the SD file, the pair lines, both tables and, in the second round, the bare
    // 2.5 without its option name. Standard output is redirected before 2>&1, so a Python
    // traceback lands in check.txt too and is shown when the check fails.
    const std::string command = "python3 " + Quote(KORVANE_CHECK_TABLES) + " " +
                                Quote(Path("tab.sdf")) + " " + Quote(Path("lines.txt")) + " " +
                                Quote(Path("pairs.tsv")) + " " + Quote(Path("groups.tsv")) +
                                (extra.empty() ? std::string() : " " + extra.back()) + " > " +
                                Quote(Path("check.txt")) + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(Path("check.txt"));
    EXPECT_EQ(ReadBytes(Path("check.txt")), "tables ok\n");
  }
  // LF line ends, the escaped title, a distance in the general format.
  const std::string table = ReadBytes(Path("pairs.tsv"));
  EXPECT_EQ(table.find('\r'), std::string::npos);
  // In the file the title's tab is a backslash and a t, and its backslash is doubled; the real tab
  // at the end of the literal is the column separator.
  EXPECT_NE(table.find("4-Methylbenzonitrile\\tx\\\\y\t"), std::string::npos) << table;
}

TEST_F(ResultTables, PropertyColumnsAndStandardOutput) {
  const CliResult r = Run({"find", kExample, "--table", "-", "--property", "MW"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = Lines(r.out);
  ASSERT_EQ(rows.size(), 6u) << r.out;  // the header and five pairs, no pair lines
  EXPECT_EQ(rows[0], "cpd1\tcpd2\ttitle1\ttitle2\tdistance\tgroup\tproperty1\tproperty2");
  EXPECT_EQ(rows[1],
            "1\t5\t4-Methylbenzonitrile\tp-Tolunitrile (second entry)\t0\t1\t117.15\t117.15");
}

TEST_F(ResultTables, SummaryWithAndWithoutDuplicates) {
  // regex_match has to cover all of stderr, so one more line there fails the test; the folder and
  // the time are left open. The counts hang together: groups of 3, 2 and 2 compounds give 3 + 1 +
  // 1 = 5 pairs, and keeping one of each removes 2 + 1 + 1 = 4.
  const std::regex found(
      R"(.*example\.sdf: 12 records read, 5 pairs in 3 groups; 4 compounds that clean --keep-first --by-descriptors would remove \(as written, [0-9.]+ s\)\n)");
  const CliResult r = Run({"find", kExample, "--as-written"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::regex_match(r.err, found)) << r.err;

  const std::string three = Fixture("three_records.sdf");
  // Finding nothing is a success: status 0, empty standard output, and the news on stderr alone.
  const CliResult none = Run({"find", three, "--as-written"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_TRUE(std::regex_match(
      none.err, std::regex(R"(three_records\.sdf: no duplicates among 3 records \(as written, [0-9.]+ s\)\n)")))
      << none.err;
  EXPECT_EQ(Run({"find", three, "--quiet"}).err, "");

  const CliResult clean = Run({"clean", kExample, "--keep-first", "--out", "c.SDF", "--as-written"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_TRUE(std::regex_match(
      clean.err,
      std::regex(
          R"(.*example\.sdf: 12 records read, 5 pairs in 3 groups; 4 compounds removed, 8 written to c\.SDF \(as written, [0-9.]+ s\)\n)")))
      << clean.err;
}

TEST_F(ResultTables, DepictLaysOutA3dRecordIn2d) {
  const std::string sdf = kData + "/layout_3d.sdf";
  // Without --layout the record is drawn with its hydrogens; the 2D layout below drops 18 atoms
  // and 18 bonds.
  const CliResult asWritten = Run({"depict", sdf, "1", "--out", "a.png"});
  EXPECT_EQ(asWritten.status, 0) << asWritten.err;
  EXPECT_EQ(asWritten.out, "a.png: compound 1, 33 atoms, 33 bonds, 428x362\n");
  const CliResult laidOut = Run({"depict", sdf, "1", "--layout", "2d", "--out", "b.png"});
  EXPECT_EQ(laidOut.status, 0) << laidOut.err;
  // Ibuprofen: 15 heavy atoms; the H of its acid group is in the O's label.
  EXPECT_EQ(laidOut.out, "b.png: compound 1, 15 atoms, 15 bonds, 428x362\n");
  // Both pictures have the same size, so their bytes have to show that the drawing changed.
  EXPECT_NE(ReadBytes(Path("a.png")), ReadBytes(Path("b.png")));
  EXPECT_EQ(Run({"depict", sdf, "1", "--layout", "3d"}).status, 2);
}

// Overlapping hits count too, as each search starts one past the last hit: "aa" is in "aaa" twice.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST_F(ResultTables, ReviewPageShowsEveryGroupSelfContained) {
  // A title that would be markup if written as it stands.
  std::string text = ReadBytes(kExample);
  // Replaces the title and leaves its line end as it is; a CR counts as the end if it comes before
  // the first LF.
  text.replace(0,
               text.find('\r') != std::string::npos && text.find('\r') < text.find('\n')
                   ? text.find('\r')
                   : text.find('\n'),
               "<b>nitrile</b> & co");
  std::ofstream(Path("marked.sdf"), std::ios::binary) << text;
  const CliResult r = Run({"report", "marked.sdf", "--out", "page.html", "--property", "MW"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string page = ReadBytes(Path("page.html"));
  // Five pairs in three groups of 3, 2 and 2 compounds, each drawn.
  EXPECT_EQ(Count(page, "<section id=\"group-"), 3);
  EXPECT_EQ(Count(page, "<figure"), 7);
  // One per figure, 3 + 2 + 2 = 7. The src attributes of any kind are 7 as well, so an image named
  // by a path would break one of the two counts.
  EXPECT_EQ(Count(page, "src=\"data:image/svg+xml;charset=utf-8,%3Csvg "), 7);
  EXPECT_EQ(Count(page, "src=\""), 7);  // nothing fetched from elsewhere
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;nitrile&lt;/b&gt; &amp; co"), std::string::npos);
  EXPECT_NE(page.find("MW: 117.15"), std::string::npos);

  const CliResult one = Run({"report", "marked.sdf", "--out", "-", "--max-groups", "1"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(Count(one.out, "<section id=\"group-"), 1);
  EXPECT_NE(one.out.find("2 more groups not shown (--max-groups 1)."), std::string::npos);

  // With --relation each member says what it is to the group's first.
  const CliResult related = Run({"report", "marked.sdf", "--out", "-", "--relation"});
  EXPECT_EQ(related.status, 0) << related.err;
  EXPECT_EQ(Count(related.out, "<br>same"), 4);  // the members other than the first

  EXPECT_EQ(Run({"report", "marked.sdf"}).status, 2);  // no --out
  EXPECT_TRUE(TmpEmpty());
}

TEST_F(ResultTables, EveryCommandHasHelpAndTheToolItsVersion) {
  for (const char* command : {"find", "clean", "smf", "fragments", "depict", "report"}) {
    const CliResult r = Run({command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    // rfind from position 0 can match at the start alone, so this means "begins with".
    EXPECT_EQ(r.out.rfind(std::string("usage: korvane-dupes ") + command, 0), 0u) << r.out;
    EXPECT_GT(Lines(r.out).size(), 3u) << command << ": " << r.out;
  }
  for (const char* flag : {"--version", "-V"}) {
    const CliResult r = Run({flag});
    EXPECT_EQ(r.status, 0);
    // The two raw strings join into one pattern for the whole output. Version numbers stay open,
    // and the RDKit one may carry a suffix.
    EXPECT_TRUE(std::regex_match(
        r.out,
        std::regex(R"(korvane-dupes [0-9.]+ \(KORVANE/Duplicates v[0-9.]+\)\n)"
                   R"(Qt [0-9]+\.[0-9]+\.[0-9]+, RDKit [0-9]{4}\.[0-9]{2}\.[0-9]+[a-z0-9.]*\n)")))
        << r.out;
  }
}

}  // namespace
}  // namespace korvane::clitest
