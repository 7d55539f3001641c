// The page of a check against a collection: one row per new record that
// matches, its drawing first and then its matches; the new records clean
// --against removes framed; every text from the files escaped; split over
// linked pages; a record that cannot be drawn named once and boxed.
#include "analysis/AgainstPage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "support/TempFolderTest.h"

namespace korvane {
namespace {

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, so a
// missing page shows up as failed searches.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Moves on by one character after a hit, so overlapping occurrences count as well.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// Each record's MOL block is its one line "new n" or "collection m", so the
// drawer can tell which it is asked to draw.
class AgainstPageFiles : public TempFolderTest {
 protected:
  // The callbacks look into the fixture's maps when they are called, not here, so a test can
  // change titles, removals or undrawable records at any time before Write.
  void SetUp() override {
    TempFolderTest::SetUp();
    records_.newTitle = [this](std::int32_t n) { return newTitles_[n]; };
    records_.newMol = [](std::int32_t n) {
      return std::vector<std::string>{"new " + std::to_string(n)};
    };
    records_.collectionTitle = [](std::int32_t m) { return "stock " + std::to_string(m); };
    records_.collectionMol = [](std::int32_t m) {
      return std::vector<std::string>{"collection " + std::to_string(m)};
    };
    // Puts collection:4 and collection:12 of kMatches in different files, so a caption with the
    // wrong file is noticed.
    records_.collectionFile = [](std::int32_t m) { return m < 10 ? "a.sdf" : "b.sdf"; };
    // A new record without an entry gives 0 through the map's operator[], which stands for not
    // removed.
    records_.removedFor = [this](std::int32_t n) { return removedFor_[n]; };
    options_.title = "new.sdf against stock.kdx";
    options_.summary = "new.sdf against stock.kdx (5 new records, 20 in the collection)";
    options_.clean = "clean --against";
    // Stands in for the drawer: it fails for a record whose first line is in undrawable_, with a
    // fixed reason and line that the warning test expects back. The picture source has no "http"
    // in it, since the escaping test looks for that text on the whole page.
    options_.picture = [this](const std::vector<std::string>& lines, int, int) {
      ReviewPicture picture;
      if (undrawable_.count(lines.front()) != 0) {
        picture.problem = "nan coordinates";
        picture.line = 5;
      } else {
        picture.src = "data:image/svg+xml;charset=utf-8,%3Csvg/%3E";
      }
      return picture;
    };
    newTitles_ = {{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}, {5, "five"}};
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Returns the first page only; a test that splits the output reads the later pages by name.
  std::string Write(const std::vector<AgainstPageMatch>& matches) {
    WriteAgainstPage(Path("page.html"), matches, records_, options_);
    return ReadBytes(Path("page.html"));
  }

  AgainstPageRecords records_;
  AgainstPageOptions options_;
  std::map<std::int32_t, std::string> newTitles_;
  // New record number to the collection record it is removed for.
  std::map<std::int32_t, std::int32_t> removedFor_;
  // First lines of MOL blocks the drawer refuses, such as "collection 4".
  std::set<std::string> undrawable_;
};

// new:2 matches collection:4 and 12, new:5 matches collection:4.
const std::vector<AgainstPageMatch> kMatches = {
    {2, 4, 0.0, 1.0, "same", ""},
    {2, 12, 1.5, 0.9, "stereoisomers", "stereo undefined in new:2"},
    {5, 4, 2.0, 0.8, "other", ""},
};

// Two new records have three matches between them, so the page needs two sections and five
// figures: two drawings of their own and three of matches. Only new:2 is marked as removed, which
// leaves new:5 as the unframed case.
TEST_F(AgainstPageFiles, EachMatchingNewRecordLeadsItsMatchesAndWhatCleanRemovesIsFramed) {
  removedFor_ = {{2, 4}};
  const std::string page = Write(kMatches);
  EXPECT_EQ(Count(page, "<section id=\"new-"), 2);
  EXPECT_EQ(Count(page, "<figure"), 5);
  // Its own drawing first, then its matches in order.
  const std::size_t section = page.find("<section id=\"new-2\">");
  // The searches below start at this position, so going on without it would mean nothing.
  ASSERT_NE(section, std::string::npos);
  const std::size_t own = page.find("alt=\"new:2\"", section);
  const std::size_t first = page.find("alt=\"collection:4\"", section);
  const std::size_t second = page.find("alt=\"collection:12\"", section);
  // A missing drawing would give npos, the largest position, so these order checks also fail when
  // one of the first two is absent.
  EXPECT_LT(own, first);
  EXPECT_LT(first, second);
  EXPECT_LT(second, page.find("<section id=\"new-5\">"));
  // What the captions say of a match.
  EXPECT_NE(page.find("<b>collection:12</b> stock 12<br><span class=\"file\">b.sdf</span>"
                      "<br>distance 1.50<br>stereoisomers (stereo undefined in new:2)"),
            std::string::npos)
      << page;
  // Similarity is off by default, and then the word must not appear anywhere, heading or caption.
  EXPECT_EQ(page.find("similarity"), std::string::npos);
  // Only new:2 is framed, and the index says which record it is in.
  EXPECT_EQ(Count(page, "<figure class=\"new present\">"), 1);
  // The closing quote in the pattern keeps the framed "new present" figure out of this count.
  EXPECT_EQ(Count(page, "<figure class=\"new\">"), 1);
  EXPECT_NE(page.find("<span class=\"present\">yes</span>, as collection:4"), std::string::npos);
  EXPECT_NE(page.find("Framed: the 1 new record that clean --against removes"), std::string::npos);
  // The index names the nearest match with its distance and relation.
  EXPECT_NE(page.find(">new:5</a></td><td>five</td><td>1</td><td>collection:4</td>"
                      "<td>2.00</td><td>other</td><td>no</td><td>1</td>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("No new record matches."), std::string::npos);
}

// With the option on, both index and captions carry the value with two decimals, 0.9 as 0.90.
// collection:4 is nearest to new:2 by either measure, at distance 0.0 and similarity 1.0.
TEST_F(AgainstPageFiles, ShowsTheSimilarityAndTheNearestBySimilarityWhenAsked) {
  options_.similarity = true;
  const std::string page = Write(kMatches);
  EXPECT_NE(page.find("<th>Similarity</th>"), std::string::npos);
  EXPECT_NE(page.find(">new:2</a></td><td>two</td><td>2</td><td>collection:4</td>"
                      "<td>0.00</td><td>1.00</td><td>same</td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("distance 1.50, similarity 0.90"), std::string::npos);
}

// Puts markup, quotes and a control character into each kind of text the page takes in: titles,
// file names, property names and values. Each is checked twice, as absent in raw form and present
// in escaped form.
TEST_F(AgainstPageFiles, TextFromTheFilesIsEscaped) {
  newTitles_[2] = "<script>alert(\"x\")</script> & \x1b[31m";
  records_.collectionFile = [](std::int32_t) { return "<b>.sdf"; };
  options_.propertyName = "ID<1>";
  // Only new:2 has a value; new:5 returns an empty one and so provides the missing value checked
  // below.
  records_.newProperty = [](std::int32_t n) { return n == 2 ? "<i>" : ""; };
  records_.collectionProperty = [](std::int32_t) { return "\"q\""; };
  options_.title = "<new>.sdf against \"c\".sdf";
  const std::string page = Write(kMatches);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  // The captions use <b> themselves, so the search needs the rest of the file name to tell the two
  // apart.
  EXPECT_EQ(page.find("<b>.sdf"), std::string::npos);
  EXPECT_EQ(page.find('\x1b'), std::string::npos);
  // The escape byte comes out as the four visible characters \x1b, not as a character reference.
  EXPECT_NE(page.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; \\x1b[31m"),
            std::string::npos);
  EXPECT_NE(page.find("ID&lt;1&gt;: &lt;i&gt;"), std::string::npos);
  EXPECT_NE(page.find("ID&lt;1&gt;: &quot;q&quot;"), std::string::npos);
  // A missing value is a dash.
  EXPECT_NE(page.find("ID&lt;1&gt;: \u2013"), std::string::npos);
  EXPECT_NE(page.find("<title>&lt;new&gt;.sdf against &quot;c&quot;.sdf</title>"),
            std::string::npos);
  // Self-contained: nothing runs, nothing is fetched.
  EXPECT_EQ(page.find("http"), std::string::npos);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
}

// Of the five figures the two for collection:4 become boxes, which leaves three images. The
// warning callback must still fire once, with the collection flag, the record number and the
// drawer's line and reason.
TEST_F(AgainstPageFiles, ARecordThatCannotBeDrawnIsBoxedAndNamedOnce) {
  undrawable_ = {"collection 4"};
  std::vector<std::tuple<bool, std::int32_t, int, std::string>> warnings;
  options_.warning = [&](bool collection, std::int32_t k, int line, const std::string& why) {
    warnings.emplace_back(collection, k, line, why);
  };
  const std::string page = Write(kMatches);
  // collection:4 is under new:2 and new:5: boxed twice, named once.
  EXPECT_EQ(Count(page, ">cannot draw</div>"), 2);
  EXPECT_EQ(Count(page, "<img alt="), 3);
  // Has to stop the test on a wrong size, because the next line reads the first element.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], std::make_tuple(true, 4, 5, std::string("nan coordinates")));
  EXPECT_NE(page.find("<span class=\"note\">nan coordinates</span>"), std::string::npos);
}

// An empty match list still writes a page with the summary, but neither a table nor a figure.
TEST_F(AgainstPageFiles, NoMatchSaysSoWithoutAnIndex) {
  const std::string page = Write({});
  EXPECT_NE(page.find("<p>No new record matches.</p>"), std::string::npos);
  EXPECT_EQ(page.find("<table"), std::string::npos);
  EXPECT_EQ(page.find("<figure"), std::string::npos);
  EXPECT_NE(page.find(options_.summary + "."), std::string::npos);
}

// Five new records with one match each, two to a page and four at most: new:1 and new:2 go on the
// first page, new:3 and new:4 on the second, and new:5 is only counted, as the 1 not shown.
TEST_F(AgainstPageFiles, SplitsOverLinkedPagesAndCountsWhatItDoesNotDraw) {
  std::vector<AgainstPageMatch> matches;
  for (std::int32_t n = 1; n <= 5; ++n)
    matches.push_back({n, n + 1, 1.0, 0.9, "other", ""});
  options_.groupsPerPage = 2;
  options_.maxGroups = 4;
  const std::string first = Write(matches);
  const std::string second = ReadBytes(Path("page-2.html"));
  EXPECT_FALSE(std::filesystem::exists(Path("page-3.html")));
  EXPECT_EQ(Count(first, "<section id=\"new-"), 2);
  EXPECT_EQ(Count(second, "<section id=\"new-"), 2);
  EXPECT_NE(second.find("1 more new record that matches not shown (--max-groups 4)."),
            std::string::npos);
  // Every index link reaches its section, on whichever page.
  const std::regex link(R"(<td><a href="([^"#]*)#new-([0-9]+)\">)");
  int links = 0;
  for (std::sregex_iterator it(first.begin(), first.end(), link), e; it != e; ++it) {
    // An empty name means the link stays on the first page, which is already in memory.
    const std::string target = (*it)[1].str().empty() ? first : ReadBytes(Path((*it)[1].str()));
    EXPECT_NE(target.find("<section id=\"new-" + (*it)[2].str() + "\">"), std::string::npos);
    ++links;
  }
  // Without this count the loop would also pass on an index with no links at all.
  EXPECT_EQ(links, 4);
  EXPECT_NE(first.find("href=\"page-2.html\""), std::string::npos);
  EXPECT_NE(second.find("href=\"page.html#index\""), std::string::npos);
}

}  // namespace
}  // namespace korvane
