// report --against: the page of a check against a collection shows exactly
// the pairs find --against prints (SD files or an index, at any level and
// measure), frames exactly what clean --against removes, escapes what the
// files hold, stands when a record cannot be drawn, and gates on
// --exit-status as find does.

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

// Moves on by one character after each hit, so overlapping occurrences count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The page shows distances with two decimals while find prints more, so find's text is rounded
// before the two are compared: "1.41421" becomes "1.41". A text that is no number makes std::stod
// throw and the test fail.
std::string TwoDecimals(const std::string& number) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", std::stod(number));
  return text;
}

// Keeps the text of each record next to the files made from it, so a test can tell which record a
// number on the page means. The collection is numbered through its files in the order given: after
// coll1.sdf the count goes on in coll2.sdf.
class ReportAgainst : public ScratchFolder {
 protected:
  // As find --against's tests split it: new.sdf every third record of the
  // drug sample, coll1.sdf and coll2.sdf the others in two halves.
  void SetUp() override {
    // Comes first, as the files written below go into the folder the base class provides.
    ScratchFolder::SetUp();
    const std::vector<std::string> records =
        Records(ReadBytes(kData + "/../../examples/review_sample.sdf"));
    // A fatal failure here keeps the test body from running. The tests index fresh_[0] to
    // fresh_[2] without a check and count on a sample large enough to give matches.
    ASSERT_GT(records.size(), 100u);
    std::vector<std::string> rest;
    // Of records 0 to 8, the new ones are 0, 3 and 6, and the rest 1, 2, 4, 5, 7 and 8. On the
    // page the first of them is new:1, so numbers there are one higher than the index in fresh_.
    for (std::size_t i = 0; i < records.size(); ++i)
      (i % 3 == 0 ? fresh_ : rest).push_back(records[i]);
    // With an odd count the second half gets the extra record: 7 are split into 3 and 4.
    for (std::size_t i = 0; i < rest.size(); ++i)
      (i < rest.size() / 2 ? first_ : second_).push_back(rest[i]);
    Write("new.sdf", fresh_);
    Write("coll1.sdf", first_);
    Write("coll2.sdf", second_);
  }
  // Joins the records as they are, so each must bring its own "$$$$" line. An existing file of
  // that name is replaced, which some tests use to swap new.sdf.
  void Write(const std::string& name, const std::vector<std::string>& records) {
    std::string text;
    for (const std::string& r : records)
      text += r;
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // Takes the list by value and returns the longer copy, so shared lists such as "files" and
  // "page" stay as they were and calls can be nested.
  static std::vector<std::string> With(std::vector<std::string> args,
                                       const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // "new:<n> collection:<m> <distance, two decimals> <relation>" of every
  // match figure of the page, in page order.
  static std::vector<std::string> PagePairs(const std::string& page) {
    // A match figure does not say which new record it belongs to; that is known only from the
    // section around it. So the sections are located first and each is then searched by itself.
    std::vector<std::string> pairs;
    const std::regex section(R"re(<section id="new-([0-9]+)">)re");
    // Takes the number, the distance and the relation. The similarity and one more line after the
    // file name are optional, so the pattern fits each measure, with or without a property. The
    // relation ends at the first character other than a small letter or hyphen, which leaves a
    // detail out.
    const std::regex figure(
        R"re(<b>collection:([0-9]+)</b>[^<]*<br><span class="file">[^<]*</span>(?:<br>[^<]*)?)re"
        R"re(<br>distance ([0-9.]+)(?:, similarity [0-9.]+)?<br>([a-z-]+))re");
    std::vector<std::pair<std::size_t, std::string>> starts;
    for (std::sregex_iterator it(page.begin(), page.end(), section), e; it != e; ++it)
      starts.emplace_back(static_cast<std::size_t>(it->position()), (*it)[1].str());
    for (std::size_t s = 0; s < starts.size(); ++s) {
      // A section reaches to the start of the next one, the last to the end of the page. Starts at
      // 100 and 900 in a page of 1500 characters give parts of 800 and 600.
      const std::size_t end = s + 1 < starts.size() ? starts[s + 1].first : page.size();
      const std::string part = page.substr(starts[s].first, end - starts[s].first);
      for (std::sregex_iterator it(part.begin(), part.end(), figure), e; it != e; ++it)
        pairs.push_back("new:" + starts[s].second + " collection:" + (*it)[1].str() + " " +
                        (*it)[2].str() + " " + (*it)[3].str());
    }
    return pairs;
  }
  // The same of find --against --relation's lines.
  static std::vector<std::string> FindPairs(const std::string& out, bool similarity) {
    std::vector<std::string> pairs;
    for (const std::string& line : Lines(out)) {
      const std::vector<std::string> f = Fields(line);
      // The first two fields already read "new:<n>" and "collection:<m>". With a similarity
      // measure that value takes field 5 and moves the relation to field 6, so the caller must
      // pass the flag that fits its options.
      pairs.push_back(f[0] + " " + f[1] + " " + TwoDecimals(f[4]) + " " + f[similarity ? 6 : 5]);
    }
    return pairs;
  }
  // The new records framed as in the collection, each with the collection
  // record the page says clean removes it for: "new:<n> collection:<m>".
  static std::set<std::string> Framed(const std::string& page) {
    std::set<std::string> framed;
    // The class "new present" marks a framed record; one that matches but stays has the class
    // "new" alone and is not found by this text.
    const std::string figure = "<figure class=\"new present\">";
    for (std::size_t at = page.find(figure); at != std::string::npos;
         at = page.find(figure, at + 1)) {
      // The 3 steps over "<b>", so the name runs up to "</b>".
      const std::size_t name = page.find("<b>", at) + 3;
      // "removes it (" is 12 characters long. The text up to the next ')' is the collection
      // record, in the same form that clean prints.
      const std::size_t by = page.find("removes it (", at) + 12;
      framed.insert(page.substr(name, page.find("</b>", name) - name) + " " +
                    page.substr(by, page.find(')', by) - by));
    }
    return framed;
  }

  // Record new:n is fresh_[n - 1]. Collection numbers run through first_ and then on through
  // second_.
  std::vector<std::string> fresh_, first_, second_;
};

// Takes find --against as the measure of truth: for each set of options its lines, turned into the
// page's wording, must equal the pairs read back from the page.
TEST_F(ReportAgainst, ThePageShowsExactlyThePairsOfFindAgainst) {
  ASSERT_EQ(Run({"index", "coll1.sdf", "coll2.sdf", "--out", "c.kdx"}).status, 0);
  // A second index made with --parent, for the case that compares at that level.
  ASSERT_EQ(Run({"index", "coll1.sdf", "coll2.sdf", "--parent", "--out", "p.kdx"}).status, 0);
  const std::vector<std::string> files = {"--against", "coll1.sdf", "--against", "coll2.sdf"};
  const struct {
    std::vector<std::string> options;
    bool similarity;
  } cases[] = {
      {With(files, {}), false},
      {{"--against", "c.kdx"}, false},
      {{"--against", "c.kdx", "--threshold", "3"}, false},
      {With(files, {"--parent", "--similarity", "0.8"}), true},
      {{"--against", "p.kdx", "--parent", "--threshold", "2"}, false},
      {With(files, {"--as-written"}), false},
  };
  for (const auto& c : cases) {
    const std::string what = Words(c.options);
    // find needs --relation to print the relation, while report shows it unasked and gets just the
    // options of the case.
    const CliResult find = Run(With(With({"find", "new.sdf"}, c.options), {"--relation"}));
    ASSERT_EQ(find.status, 0) << what << find.err;
    const std::vector<std::string> expected = FindPairs(find.out, c.similarity);
    // Two empty lists would be equal, so a case without a match would prove nothing.
    ASSERT_FALSE(expected.empty()) << what;

    const CliResult report =
        Run(With(With({"report", "new.sdf"}, c.options), {"--out", "page.html"}));
    ASSERT_EQ(report.status, 0) << what << report.err;
    const std::string page = ReadBytes(Path("page.html"));
    // Lists and not sets are compared, so the page must also keep find's order and show no pair
    // twice.
    EXPECT_EQ(PagePairs(page), expected) << what;
    // The new records that match: one section, one index row and one
    // drawing of their own each.
    std::set<std::string> matched;
    // A set, because a new record that matches several of the collection has several lines in
    // find's output but one section on the page.
    for (const std::string& line : Lines(find.out))
      matched.insert(Fields(line)[0]);
    EXPECT_EQ(Count(page, "<section id=\"new-"), static_cast<int>(matched.size())) << what;
    EXPECT_EQ(Count(page, "<tr><td><a href=\"#new-"), static_cast<int>(matched.size())) << what;
    // The quote after "new" is left out on purpose, so that framed figures, with the class "new
    // present", are counted too.
    EXPECT_EQ(Count(page, "<figure class=\"new"), static_cast<int>(matched.size())) << what;
    // The summary is find's, without its time.
    const std::string summary = Lines(find.err).back();
    // The time stands in the last bracket and differs from run to run. Searching from the end
    // leaves any earlier bracket of the summary in place.
    const std::string counts = summary.substr(0, summary.rfind(" ("));
    EXPECT_NE(page.find("<p class=\"summary\">" + counts + " ("), std::string::npos)
        << what << "\n" << summary;
    EXPECT_NE(report.err.find(counts), std::string::npos) << what << report.err;
  }
}

// A frame on the page announces a deletion, so the framed records, each with the collection record
// named as the cause, must be those that clean lists when given the same options.
TEST_F(ReportAgainst, FramesExactlyWhatCleanAgainstRemoves) {
  ASSERT_EQ(Run({"index", "coll1.sdf", "coll2.sdf", "--out", "c.kdx"}).status, 0);
  const std::vector<std::string> cases[] = {
      {"--against", "c.kdx"},
      {"--against", "coll1.sdf", "--against", "coll2.sdf", "--by-descriptors"},
      {"--against", "c.kdx", "--threshold", "3", "--merge-stereo"},
  };
  for (const std::vector<std::string>& options : cases) {
    const std::string what = Words(options);
    const CliResult clean =
        Run(With(With({"clean", "new.sdf"}, options), {"--out", "cleaned.sdf"}));
    ASSERT_EQ(clean.status, 0) << what << clean.err;
    std::set<std::string> removed;
    for (const std::string& line : Lines(clean.out)) {
      const std::vector<std::string> f = Fields(line);
      // The first two fields of clean's line, joined by a space, have the form Framed returns.
      removed.insert(f[0] + " " + f[1]);
    }
    ASSERT_FALSE(removed.empty()) << what;

    const CliResult report =
        Run(With(With({"report", "new.sdf"}, options), {"--out", "page.html"}));
    ASSERT_EQ(report.status, 0) << what << report.err;
    const std::string page = ReadBytes(Path("page.html"));
    // Equality works both ways: a removed record without a frame fails as much as a frame on a
    // record that clean keeps.
    EXPECT_EQ(Framed(page), removed) << what;
    EXPECT_NE(page.find("Framed: the " + std::to_string(removed.size()) + " new records that clean"),
              std::string::npos)
        << what;
  }
  // Without a merge fewer go than match: some matches are other structures.
  const CliResult report =
      Run({"report", "new.sdf", "--against", "c.kdx", "--threshold", "3", "--out", "page.html"});
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string page = ReadBytes(Path("page.html"));
  // With the closing quote, this counts only the new records that match without being framed.
  EXPECT_GT(Count(page, "<figure class=\"new\">"), 0);
  // The reason names the command with the very options of this run, so the threshold must appear
  // in it.
  EXPECT_NE(page.find("clean --against --threshold 3 keeps it"), std::string::npos);
}

TEST_F(ReportAgainst, ShowsThePropertyOfEachSideFromItsOwnRecord) {
  ASSERT_EQ(Run({"index", "coll1.sdf", "coll2.sdf", "--out", "c.kdx"}).status, 0);
  // The collection's values, by number.
  std::vector<std::string> collection = first_;
  // The two halves are put together in the order the index was given its files, which makes
  // collection:m the element m - 1.
  collection.insert(collection.end(), second_.begin(), second_.end());
  // Reads the value straight from the SD text: the line after the ">  <MW>" heading, up to its
  // line break.
  auto mw = [](const std::string& record) {
    const std::size_t item = record.find(">  <MW>");
    const std::size_t value = record.find('\n', item) + 1;
    return std::stod(record.substr(value, record.find('\n', value) - value));
  };
  const CliResult r = Run({"report", "new.sdf", "--against", "c.kdx", "--threshold", "3",
                           "--property", "MW", "--out", "page.html"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ReadBytes(Path("page.html"));
  // The file line is optional in the pattern, so that the figures of both sides can match.
  const std::regex shown(
      R"re(<b>(new|collection):([0-9]+)</b>[^<]*(?:<br><span class="file">[^<]*</span>)?<br>MW: ([0-9.]+))re");
  int checked = 0;
  for (std::sregex_iterator it(page.begin(), page.end(), shown), e; it != e; ++it) {
    const std::size_t k = std::stoul((*it)[2].str()) - 1;
    // The side decides which list the number refers to; at() throws on a number beyond the list
    // where [] would read past its end.
    const std::string& record = (*it)[1].str() == "new" ? fresh_.at(k) : collection.at(k);
    EXPECT_DOUBLE_EQ(std::stod((*it)[3].str()), mw(record)) << (*it)[0].str();
    ++checked;
  }
  // The loop sees only figures that show a value. Comparing with the number of all figures catches
  // one that shows none.
  EXPECT_EQ(checked, Count(page, "<figure"));
  EXPECT_GT(checked, 10);

  const CliResult none = Run({"report", "new.sdf", "--against", "c.kdx", "--property", "NOSUCH",
                              "--out", "page2.html"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("--property NOSUCH"), std::string::npos) << none.err;
  // An unknown property must be noticed before any page is written.
  EXPECT_FALSE(std::filesystem::exists(Path("page2.html")));
}

// Titles come from the input files, so they must reach the page as text. The copy differs from its
// original in the title alone and therefore still matches it.
TEST_F(ReportAgainst, HostileTitlesAreEscaped) {
  // A new record and the collection's copy of it, both with titles that
  // would be markup, a script or a terminal's escape.
  const std::string hostile[] = {"<script>alert(\"new\")</script>&amp;",
                                 "<img src=x onerror=alert(1)>\x1b[31m"};
  std::string copy = fresh_[0];
  // The title is the first line of a record. The line break itself stays, or the lines after it
  // would move up and the record could not be read.
  copy.replace(0, copy.find('\n'), hostile[1]);
  std::vector<std::string> fresh = fresh_;
  fresh[0].replace(0, fresh[0].find('\n'), hostile[0]);
  Write("new.sdf", fresh);
  Write("coll3.sdf", {copy});
  const CliResult r = Run({"report", "new.sdf", "--against", "coll1.sdf", "--against",
                           "coll3.sdf", "--out", "page.html"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ReadBytes(Path("page.html"));
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
  // The escape character must not appear as a byte; the page spells it out as the four characters
  // \x1b, as expected below.
  EXPECT_EQ(page.find('\x1b'), std::string::npos);
  // The title's own "&amp;" turns into "&amp;amp;", so that a reader sees it as it was written in
  // the file.
  EXPECT_NE(page.find("&lt;script&gt;alert(&quot;new&quot;)&lt;/script&gt;&amp;amp;"),
            std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;\\x1b[31m"), std::string::npos);
  // The copy is the same structure: new:1 is framed.
  const std::set<std::string> framed = Framed(page);
  ASSERT_FALSE(framed.empty());
  // The set is sorted as text, and a space sorts before digits, so "new:1 " comes ahead of "new:10
  // ". The space in the pattern also rules out new:10 itself.
  EXPECT_EQ(framed.begin()->rfind("new:1 ", 0), 0u) << *framed.begin();
}

TEST_F(ReportAgainst, ARecordThatCannotBeDrawnIsBoxedAndNamed) {
  // The first atom's x of a record set to "nan": RDKit cannot draw it.
  auto spoil = [](std::string record) {
    // The atoms start on the fifth line, after three heading lines and the counts line, so four
    // line breaks are passed.
    std::size_t atomLine = 0;
    for (int line = 0; line < 4; ++line)
      atomLine = record.find('\n', atomLine) + 1;
    // The x coordinate fills the first ten columns. The replacement is ten characters wide as
    // well, which leaves y, z and the element in their columns.
    record.replace(atomLine, 10, "       nan");
    return record;
  };
  // new:2 is spoilt and copied into the collection whole; collection:3 is
  // spoilt, a copy of new:3.
  const std::vector<std::string> fresh = {fresh_[0], spoil(fresh_[1]), fresh_[2]};
  Write("new.sdf", fresh);
  Write("coll.sdf", {fresh_[0], fresh_[1], spoil(fresh_[2])});
  ASSERT_EQ(Run({"index", "coll.sdf", "--as-written", "--out", "c.kdx"}).status, 0);
  const CliResult r = Run({"report", "new.sdf", "--against", "c.kdx", "--as-written", "--out",
                           "page.html", "--layout", "as-written"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string newLine =
      std::to_string(Lines(fresh[0]).size() + 5);  // the atom line of new:2
  const std::string collLine = std::to_string(Lines(fresh_[0]).size() + Lines(fresh_[1]).size() + 5);
  EXPECT_NE(r.err.find("new.sdf:" + newLine + ": new:2 (\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("coll.sdf:" + collLine + ": collection:3 (\""), std::string::npos)
      << r.err;
  // One message for each spoilt record, and the run still ends with status 0.
  EXPECT_EQ(Count(r.err, "): cannot draw ("), 2) << r.err;
  const std::string page = ReadBytes(Path("page.html"));
  EXPECT_EQ(Count(page, ">cannot draw</div>"), 2);
  // Three pairs make six figures: two with the box in place of a drawing and four with an image.
  EXPECT_EQ(Count(page, "<figure"), 6);
  EXPECT_EQ(Count(page, "<img alt="), 4);
}

TEST_F(ReportAgainst, ExitStatusAndUsageErrors) {
  // Called only to put the file into the folder; the cases then name it directly.
  Fixture("three_records.sdf");
  // The whole collection as one file, in the same order as the two halves.
  Write("all.sdf", [&] {
    std::vector<std::string> all = first_;
    all.insert(all.end(), second_.begin(), second_.end());
    return all;
  }());
  ASSERT_EQ(Run({"index", "coll1.sdf", "--out", "c.kdx"}).status, 0);
  // Kept apart from the arguments, so that one case can leave --out out and another can point it
  // at the input.
  const std::vector<std::string> page = {"--out", "p.html"};
  // The text in "said" must appear among the messages; an empty one is found in any text and
  // leaves only the status to be checked. With --exit-status a match gives 3 and no match 0. A
  // file that cannot be read gives 1 all the same, so a script can tell failure from a match, and
  // wrong usage gives 2.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;
  } cases[] = {
      {With({"report", "new.sdf", "--against", "all.sdf", "--exit-status"}, page), 3, ""},
      {With({"report", "new.sdf", "--against", "all.sdf"}, page), 0, ""},
      {With({"report", "three_records.sdf", "--against", "coll1.sdf", "--exit-status"}, page), 0,
       ""},
      {With({"report", "new.sdf", "--against", "missing.sdf", "--exit-status"}, page), 1,
       "missing.sdf"},
      {{"report", "new.sdf", "--against", "all.sdf"}, 2, "--out <html> is needed"},
      {With({"report", "new.sdf", "--against", "all.sdf", "--no-relation"}, page), 2,
       "--no-relation"},
      {With({"report", "new.sdf", "--against", "all.sdf", "--threshold", "1", "--similarity",
             "0.5"},
            page),
       2, "not both"},
      {With({"report", "new.sdf", "--against", "all.sdf", "--table", "t.tsv"}, page), 2,
       "--table"},
      {With({"report", "new.sdf", "--against", "c.kdx", "--against", "all.sdf"}, page), 2,
       "one collection index"},
      {With({"report", "new.sdf", "--against"}, page), 2, ""},
      {{"report", "new.sdf", "--against", "all.sdf", "--out", "new.sdf"}, 1, "new.sdf"},
  };
  for (const auto& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << Words(c.args) << "\n" << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << Words(c.args) << "\n" << r.err;
  }
  // No match: the page says so.
  ASSERT_EQ(Run({"report", "three_records.sdf", "--against", "coll1.sdf", "--out", "none.html"})
                .status,
            0);
  // A check without a match still writes its page, with this sentence in place of the sections.
  EXPECT_NE(ReadBytes(Path("none.html")).find("<p>No new record matches.</p>"),
            std::string::npos);
  // The help names the form.
  const CliResult help = Run({"report", "--help"});
  EXPECT_NE(help.out.find("korvane-dupes report <new.sdf> --against <collection>"),
            std::string::npos);
}

}  // namespace
}  // namespace korvane::clitest
