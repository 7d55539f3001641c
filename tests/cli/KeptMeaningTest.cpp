// "Kept" means one thing: the find summary, the kept column of --groups, the
// framed compounds of the review page and clean --keep-first with the same
// options all name the same compounds; with a threshold the groups are
// leader clusters, every member within the threshold of its leader; a
// record that cannot be drawn leaves the rest of the page standing.

#include <regex>
#include <set>

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

using KeptMeaning = ScratchFolder;

// The example sits two levels above the test data folder. Tests read its bytes and write a copy,
// sometimes an altered one, under Path, so the shipped file stays untouched.
const std::string kExample = std::string(KORVANE_TEST_DATA) + "/../../examples/example.sdf";

// Starts with one empty cell and opens another at each tab, so a row with n tabs gives n + 1
// cells. Empty cells keep their place, also at the end of a row: "a", tab, tab, "b" gives "a", "",
// "b", which lets callers pick columns by index.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells(1);
  for (char c : row) {
    if (c == '\t')
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa". The markup searched for here cannot overlap itself.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// The rows with kept 0 in g.tsv are the reference set. The compounds without a frame on the page,
// the count in the summary and the compounds clean reports as removed are each held against it.
TEST_F(KeptMeaning, SummaryGroupsPageAndCleanNameTheSameRemovedCompounds) {
  struct Case {
    std::string sdf;
    std::vector<std::string> level;
    // True adds --relation to report, false adds --by-descriptors to clean. Each command needs its
    // own option for the two to compare compounds in the same way, so a change to one side has to
    // be matched on the other.
    bool relation;
    std::string threshold;  // "" for exact duplicates
  };
  const std::string pairs = Fixture("relation_pairs.sdf");
  std::ofstream(Path("example.sdf"), std::ios::binary) << ReadBytes(kExample);
  const std::vector<Case> cases = {
      {pairs, {"--as-written"}, false, ""},  {pairs, {"--as-written"}, true, ""},
      {pairs, {"--as-written"}, false, "3"}, {pairs, {"--as-written"}, true, "3"},
      {"example.sdf", {}, false, ""},        {"example.sdf", {}, true, ""},
      {"example.sdf", {}, false, "2.5"},     {"example.sdf", {}, true, "2.5"},
  };
  for (const Case& c : cases) {
    const std::string name = c.sdf + (c.relation ? " --relation" : "") +
                             (c.threshold.empty() ? "" : " --threshold " + c.threshold);
    SCOPED_TRACE(name);
    std::vector<std::string> shared = c.level;
    if (!c.threshold.empty()) {
      shared.push_back("--threshold");
      shared.push_back(c.threshold);
    }

    // One run writes both the page and the groups table, so a difference between them cannot come
    // from two separate readings of the input.
    std::vector<std::string> find = {"report", c.sdf, "--out", "page.html", "--groups", "g.tsv"};
    find.insert(find.end(), shared.begin(), shared.end());
    if (c.relation)
      find.push_back("--relation");
    const CliResult found = Run(find);
    ASSERT_EQ(found.status, 0) << found.err;
    std::set<std::string> notKept;
    std::set<std::string> framedPage;
    for (const std::string& row : Lines(ReadBytes(Path("g.tsv")))) {
      const std::vector<std::string> cells = Cells(row);
      ASSERT_GE(cells.size(), 4u) << row;
      // Column 4 is kept and column 2 the compound number. A header row may pass through this
      // loop, since its fourth cell is a word and not "0".
      if (cells[3] == "0")
        notKept.insert(cells[1]);
    }
    // The page frames exactly the members kept=1 says are kept.
    const std::string page = ReadBytes(Path("page.html"));
    // The raw string needs the delimiter re because the pattern itself contains a parenthesis
    // followed by a quote, which would end a plain raw string. The second group matches only when
    // the class is present.
    const std::regex figure(R"re(<figure id="compound-([0-9]+)"( class="kept")?>)re");
    std::set<std::string> unframed;
    for (std::sregex_iterator it(page.begin(), page.end(), figure), end; it != end; ++it) {
      if (!(*it)[2].matched)
        unframed.insert((*it)[1].str());
    }
    EXPECT_EQ(unframed, notKept);

    // The summary counts them and names the clean command that removes them.
    const std::string options = std::string(c.relation ? "" : " --by-descriptors") +
                                (c.threshold.empty() ? "" : " --threshold " + c.threshold);
    // With one compound not kept, no relation and a threshold of 2.5 this gives "1 compound that
    // clean --keep-first --by-descriptors --threshold 2.5 would remove".
    const std::string said = std::to_string(notKept.size()) +
                             (notKept.size() == 1 ? " compound" : " compounds") +
                             " that clean --keep-first" + options + " would remove";
    EXPECT_NE(found.err.find(said), std::string::npos) << found.err << "\n" << said;

    std::vector<std::string> clean = {"clean", c.sdf, "--keep-first", "--out", "c.sdf"};
    clean.insert(clean.end(), shared.begin(), shared.end());
    if (!c.relation)
      clean.push_back("--by-descriptors");
    const CliResult cleaned = Run(clean);
    ASSERT_EQ(cleaned.status, 0) << cleaned.err;
    std::set<std::string> removed;
    for (const std::string& line : Lines(cleaned.out)) {
      // The prefix is nine characters long, so substr(9) leaves the bare number, "5" from
      // "Compound 5", to be compared as text with the cpd cells.
      if (line.rfind("Compound ", 0) == 0)
        removed.insert(line.substr(9));
    }
    EXPECT_EQ(removed, notKept);
    // Without this, the comparisons above would also hold if nothing had been removed anywhere.
    EXPECT_FALSE(removed.empty());
  }
}

TEST_F(KeptMeaning, ThresholdGroupsAreClustersWithinTheDistanceOfTheirLeader) {
  std::ofstream(Path("example.sdf"), std::ios::binary) << ReadBytes(kExample);
  for (const char* t : {"1", "2.5", "6"}) {
    SCOPED_TRACE(t);
    const CliResult r =
        Run({"find", "example.sdf", "--threshold", t, "--groups", "g.tsv", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> leaders;
    const std::vector<std::string> rows = Lines(ReadBytes(Path("g.tsv")));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "group\tcpd\ttitle\tkept\tdistance");
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const std::vector<std::string> cells = Cells(rows[i]);
      // The leader's own row is checked as well, so its distance cell must also hold a number;
      // std::stod throws on an empty one.
      EXPECT_LE(std::stod(cells[4]), std::stod(t)) << rows[i];
      // A group carries the number of its leader, so the row whose group equals its cpd is the
      // leader's, and it alone may be kept.
      EXPECT_EQ(cells[3], cells[0] == cells[1] ? "1" : "0") << rows[i];
      leaders.insert(cells[0]);
    }
    // No two leaders are within t of each other: the clusters cannot chain.
    const CliResult lines = Run({"find", "example.sdf", "--threshold", t, "--quiet"});
    for (const std::string& line : Lines(lines.out)) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(CPD=(\d+).*CPD=(\d+))"))) << line;
      // Each output line is a pair within the threshold. A pair may hold one leader or none, but
      // two would mean that one of them belonged in the other's group.
      EXPECT_FALSE(leaders.count(m[1].str()) && leaders.count(m[2].str())) << line;
    }
  }
}

TEST_F(KeptMeaning, CleanThresholdIsRefusedWithoutKeepFirstOrBelowZero) {
  std::ofstream(Path("example.sdf"), std::ios::binary) << ReadBytes(kExample);
  // The first call has a valid threshold but combines it with --delete; the other two use
  // --keep-first with a negative value and with one that is no number.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"clean", "example.sdf", "--delete", "2", "--threshold", "1"},
           {"clean", "example.sdf", "--keep-first", "--threshold", "-1"},
           {"clean", "example.sdf", "--keep-first", "--threshold", "x"}}) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_NE(r.err.find("--threshold"), std::string::npos) << r.err;
  }
  // No call gives --out, so the check is for a file named after the input.
  EXPECT_FALSE(std::filesystem::exists(Path("example_cleaned.SDF")));
}

TEST_F(KeptMeaning, PageHasAnIndexPagesAndTextThatIsUtf8) {
  // The example's first title in Latin-1, and a missing MW.
  std::string text = ReadBytes(kExample);
  const std::size_t end = text.find_first_of("\r\n");
  // Only the text before the line end is replaced, so the record keeps its line structure. The hex
  // escape stops at "t", which is no hex digit.
  text.replace(0, end, "Benzonitrile, 4-m\xe9thyl");
  const std::size_t mw = text.find(">  <MW>");
  ASSERT_NE(mw, std::string::npos);
  // The value starts on the line after the header. Emptying it but leaving its line end keeps the
  // item present with no value.
  const std::size_t value = text.find('\n', mw) + 1;
  text.replace(value, text.find_first_of("\r\n", value) - value, "");
  std::ofstream(Path("latin.sdf"), std::ios::binary) << text;
  const CliResult r = Run({"report", "latin.sdf", "--out", "page.html", "--page-size", "2",
                           "--property", "MW", "--table", "t.tsv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Three groups, two to a page: the second page holds the third group.
  const std::string first = ReadBytes(Path("page.html"));
  const std::string second = ReadBytes(Path("page-2.html"));
  EXPECT_FALSE(std::filesystem::exists(Path("page-3.html")));
  EXPECT_EQ(Count(first, "<section id=\"group-"), 2);
  EXPECT_EQ(Count(second, "<section id=\"group-"), 1);
  // The index on the first page reaches every group, on whichever page.
  const std::regex link(R"(<td><a href="([^"#]*)#group-([0-9]+)\">)");
  int links = 0;
  for (std::sregex_iterator it(first.begin(), first.end(), link), e; it != e; ++it) {
    // An empty file part, as in "#group-1", points into the first page itself; otherwise the named
    // page is read and must hold the section.
    const std::string target = (*it)[1].str().empty() ? first : ReadBytes(Path((*it)[1].str()));
    EXPECT_NE(target.find("<section id=\"group-" + (*it)[2].str() + "\">"), std::string::npos);
    ++links;
  }
  // Guards against a pattern that matches nothing, in which case the loop would pass without
  // checking a link.
  EXPECT_EQ(links, 3);
  EXPECT_NE(first.find("href=\"page-2.html\""), std::string::npos);
  EXPECT_NE(second.find("href=\"page.html\""), std::string::npos);
  // Latin-1 read as such, written as UTF-8.
  EXPECT_NE(first.find("4-m\xc3\xa9thyl"), std::string::npos);
  EXPECT_EQ(first.find("4-m\xe9thyl"), std::string::npos);
  // A missing value: a dash on the page, an empty cell in the table.
  EXPECT_EQ(first.find("199999999"), std::string::npos);
  EXPECT_NE(first.find("MW: \xe2\x80\x93"), std::string::npos);
  const std::string table = ReadBytes(Path("t.tsv"));
  EXPECT_EQ(table.find("199999999"), std::string::npos);
  EXPECT_NE(table.find("\t\t117.15"), std::string::npos) << table;
}

TEST_F(KeptMeaning, ARecordThatCannotBeDrawnLeavesThePageStanding) {
  // Compound 5 duplicates compound 1; its first atom's x is "nan".
  std::string text = ReadBytes(kExample);
  std::size_t at = 0;
  for (int record = 1; record < 5; ++record)
    at = text.find("$$$$", at) + 4;
  // Four rounds leave the position just past the fourth "$$$$"; the next line break leads to
  // record 5, whatever the line ending.
  at = text.find('\n', at) + 1;  // the record's first line
  std::size_t atomLine = at;
  // Skips the three header lines and the counts line to reach the first atom.
  for (int line = 0; line < 4; ++line)
    atomLine = text.find('\n', atomLine) + 1;
  // The x coordinate fills the first ten columns. The replacement is also ten characters wide, so
  // the later columns do not shift.
  text.replace(atomLine, 10, "       nan");
  std::ofstream(Path("nan.sdf"), std::ios::binary) << text;
  // Line numbers count from 1, hence one more than the line breaks before the atom line.
  const std::int64_t fileLine = std::count(text.begin(), text.begin() + atomLine, '\n') + 1;

  const CliResult r = Run({"report", "nan.sdf", "--out", "page.html", "--as-written"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("nan.sdf:" + std::to_string(fileLine) + ": compound 5 (\""),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("cannot draw"), std::string::npos) << r.err;
  const std::string page = ReadBytes(Path("page.html"));
  EXPECT_EQ(Count(page, ">cannot draw</div>"), 1);
  // All seven figures remain: six with an image and one with the notice in its place.
  EXPECT_EQ(Count(page, "<figure"), 7);
  EXPECT_EQ(Count(page, "<img alt=\"compound "), 6);
}

// A chain of `atoms` carbons as a V3000 record, its title `title`.
std::string Chain(int atoms, const std::string& title) {
  // V3000 is needed for size: the V2000 counts line has three digits per count and stops at 999.
  // The zeros here are placeholders, and the real numbers follow in the COUNTS line, with one bond
  // fewer than atoms.
  std::string r = title + "\n  korvane-tests\n\n  0  0  0     0  0            999 V3000\n"
                          "M  V30 BEGIN CTAB\nM  V30 COUNTS " +
                  std::to_string(atoms) + " " + std::to_string(atoms - 1) +
                  " 0 0 0\nM  V30 BEGIN ATOM\n";
  // The atoms zigzag so that no two coincide: atom 1 lies at 1.3, 0.75 and atom 2 at 2.6, 0.
  for (int i = 1; i <= atoms; ++i)
    r += "M  V30 " + std::to_string(i) + " C " + std::to_string(1.3 * i) + " " +
         std::to_string(i % 2 * 0.75) + " 0 0\n";
  r += "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
  // Bond i is a single bond from atom i to atom i + 1; a chain of one atom gets an empty bond
  // block.
  for (int i = 1; i < atoms; ++i)
    r += "M  V30 " + std::to_string(i) + " 1 " + std::to_string(i) + " " + std::to_string(i + 1) +
         "\n";
  return r + "M  V30 END BOND\nM  V30 END CTAB\nM  END\n$$$$\n";
}

TEST_F(KeptMeaning, AVeryLargeMoleculeIsDrawnAsWrittenAndThePageSaysSo) {
  // 1001 atoms is one above the limit named in the page's note. The two chains differ only in
  // title, so they form a group of duplicates and both appear on the page.
  std::ofstream(Path("chains.sdf"), std::ios::binary) << Chain(1001, "a") + Chain(1001, "b");
  const CliResult r = Run({"report", "chains.sdf", "--out", "page.html", "--as-written"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ReadBytes(Path("page.html"));
  EXPECT_EQ(Count(page, "<img alt=\"compound "), 2);
  EXPECT_EQ(Count(page, "1001 atoms, more than the 1000 laid out afresh: drawn as written"), 2);
}

}  // namespace
}  // namespace korvane::clitest
