// find, clean and index with --against: the pairs between new records and a
// collection are exactly the pairs across the two in find on the files'
// concatenation, whether the collection is given as SD files or as an index
// (built at once or added to); a stale or mismatched index is refused; the
// exit statuses a script gates on.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

#include "support/CliHarness.h"

namespace korvane::clitest {
namespace {

// The fixture splits one sample so that the expected answers can be worked out by find itself. In
// all.sdf the records 1 to newCount_ are the new ones and the later ones are the collection, so
// subtracting newCount_ turns a number there into a collection number. That holds only while
// coll1.sdf is given before coll2.sdf, the order in which all.sdf joins them.
class Against : public ScratchFolder {
 protected:
  // new.sdf: every third record of the drug sample; coll1.sdf and coll2.sdf
  // the others, in two halves; all.sdf the three one after another.
  void SetUp() override {
    ScratchFolder::SetUp();
    const std::vector<std::string> records =
        Records(ReadBytes(kData + "/../../examples/review_sample.sdf"));
    ASSERT_GT(records.size(), 100u);
    std::string fresh, first, second;
    std::vector<std::string> rest;
    // With seven records the indices 0, 3 and 6 go to new.sdf and 1, 2, 4 and 5 to the collection,
    // so neighbours in the sample end up on different sides.
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i % 3 == 0) {
        fresh += records[i];
        ++newCount_;
      } else {
        rest.push_back(records[i]);
      }
    }
    // The conditional picks the string that is appended to. An odd count leaves the extra record
    // in the second half: of five, two go to coll1.sdf and three to coll2.sdf.
    for (std::size_t i = 0; i < rest.size(); ++i)
      (i < rest.size() / 2 ? first : second) += rest[i];
    Write("new.sdf", fresh);
    Write("coll1.sdf", first);
    Write("coll2.sdf", second);
    // This order is what CrossPairs counts on: new records first, then the collection in the order
    // of its files.
    Write("all.sdf", fresh + first + second);
  }
  // Binary mode keeps line ends as they are given. The stream is a temporary, so the file is
  // flushed and closed when the statement ends, before a command can read it.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  // The pairs of find's table on all.sdf with one record of either side, as
  // find --against prints them: new:<n> collection:<m> distance [similarity].
  std::set<std::string> CrossPairs(const std::string& table, bool similarity) {
    std::set<std::string> pairs;
    const std::vector<std::string> lines = Lines(table);
    // Row 0 is the header of the table and holds no numbers for std::stoi.
    for (std::size_t k = 1; k < lines.size(); ++k) {
      const std::vector<std::string> f = Fields(lines[k]);
      // The filter expects the smaller record number in the first column. With newCount_ 4, the
      // row 2, 7 becomes new:2 collection:3, while 2, 3 lies within the new records and 5, 7
      // within the collection, so both are dropped.
      const int a = std::stoi(f[0]), b = std::stoi(f[1]);
      if (a > newCount_ || b <= newCount_)
        continue;
      pairs.insert("new:" + f[0] + " collection:" + std::to_string(b - newCount_) + " " + f[4] +
                   (similarity ? " " + f[5] : ""));
    }
    return pairs;
  }
  // Reads standard output of find --against, which has no header row, so the loop starts at the
  // first line. Fields 2 and 3 are the titles and are left out, which gives the same form as
  // CrossPairs. The set would hide a repeated row, so a caller has to count the lines separately.
  static std::set<std::string> AgainstPairs(const std::string& out, bool similarity) {
    std::set<std::string> pairs;
    for (const std::string& line : Lines(out)) {
      const std::vector<std::string> f = Fields(line);
      pairs.insert(f[0] + " " + f[1] + " " + f[4] + (similarity ? " " + f[5] : ""));
    }
    return pairs;
  }
  // The first list is taken by value, so the caller's list stays as it was and calls can be nested
  // to add a level and then a measure.
  static std::vector<std::string> With(std::vector<std::string> args,
                                       const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // The border between the two sides in all.sdf. It is counted in SetUp, and GoogleTest makes a
  // new fixture object for each test, so the count starts from 0 every time.
  int newCount_ = 0;
};

TEST_F(Against, GivesTheCrossPairsOfTheConcatenationAtEveryLevelAndMeasure) {
  // The empty list stands for running with no level option, which is the structure level. In the
  // same way the empty measure below is the exact comparison.
  const std::vector<std::string> levels[] = {{"--as-written"}, {}, {"--parent"}};
  const std::vector<std::string> measures[] = {{}, {"--threshold", "3"}, {"--similarity", "0.8"}};
  for (const std::vector<std::string>& level : levels) {
    const std::string shownLevel = level.empty() ? "structure" : level[0];
    // An index holds one level, so it is made again for each level, and the find runs below have
    // to pass the same level option.
    const CliResult indexed =
        Run(With({"index", "coll1.sdf", "coll2.sdf", "--out", "c.kdx"}, level));
    ASSERT_EQ(indexed.status, 0) << indexed.err;
    for (const std::vector<std::string>& measure : measures) {
      const bool similarity = !measure.empty() && measure[0] == "--similarity";
      const std::string what = shownLevel + (measure.empty() ? " exact" : " " + measure[0]);
      const CliResult all =
          Run(With(With({"find", "all.sdf", "--table", "all.tsv", "--quiet"}, level), measure));
      ASSERT_EQ(all.status, 0) << all.err;
      const std::set<std::string> expected = CrossPairs(ReadBytes(Path("all.tsv")), similarity);
      // Two empty sets would compare equal, so the comparison means something only if the sample
      // has cross pairs at this level and measure.
      EXPECT_FALSE(expected.empty()) << what;

      const CliResult files = Run(
          With(With({"find", "new.sdf", "--against", "coll1.sdf", "--against", "coll2.sdf"}, level),
               measure));
      ASSERT_EQ(files.status, 0) << what << files.err;
      EXPECT_EQ(AgainstPairs(files.out, similarity), expected) << what;
      // Each pair once, ordered by new record then collection record.
      EXPECT_EQ(Lines(files.out).size(), expected.size()) << what;

      const CliResult index =
          Run(With(With({"find", "new.sdf", "--against", "c.kdx"}, level), measure));
      ASSERT_EQ(index.status, 0) << what << index.err;
      // The whole text is compared here, so the order of the rows and the titles must agree too,
      // not just the pairs.
      EXPECT_EQ(index.out, files.out) << what;
    }
  }
}

// The file added second must get the collection numbers after those of the first, as it does when
// both files are given to find in that order. The tables are compared byte for byte, so a shift in
// the numbering would show.
TEST_F(Against, AnIndexAddedToAnswersAsOneBuiltAtOnce) {
  ASSERT_EQ(Run({"index", "coll1.sdf", "--out", "c.kdx"}).status, 0);
  const CliResult added = Run({"index", "--add", "coll2.sdf", "--out", "c.kdx"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_NE(added.err.find("records from 1 file added"), std::string::npos) << added.err;
  const CliResult files =
      Run({"find", "new.sdf", "--against", "coll1.sdf", "--against", "coll2.sdf", "--threshold",
           "3", "--relation", "--table", "files.tsv"});
  ASSERT_EQ(files.status, 0) << files.err;
  const CliResult index = Run({"find", "new.sdf", "--against", "c.kdx", "--threshold", "3",
                               "--relation", "--table", "index.tsv"});
  ASSERT_EQ(index.status, 0) << index.err;
  EXPECT_TRUE(index.out.empty()) << "the table takes the rows from standard output";
  const std::string table = ReadBytes(Path("index.tsv"));
  EXPECT_EQ(table, ReadBytes(Path("files.tsv")));
  EXPECT_EQ(Lines(table).front(),
            "new\tcollection\tnew_title\tcollection_title\tdistance\trelation\tdetail");
  // At least one row has the relation same, so the equal tables are known to hold more than a
  // header.
  EXPECT_NE(table.find("\tsame\t"), std::string::npos);
  // The same file twice is refused, and the index stays as it was.
  const std::string before = ReadBytes(Path("c.kdx"));
  // The bytes were read before this run, so a refusal that had already changed part of the index
  // would show in the comparison below.
  const CliResult twice = Run({"index", "--add", "coll2.sdf", "--out", "c.kdx"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("is in the collection index already"), std::string::npos) << twice.err;
  EXPECT_EQ(ReadBytes(Path("c.kdx")), before);
}

// A collection read in another form than SD text, a gzip file or a SMILES
// file, is indexed under its own name and stamp: the index answers as the
// file does, and a later check does not take the file for a changed one.
TEST_F(Against, IndexesGzipAndSmilesCollectionsUnderTheirOwnStamp) {
  // The shell's redirection writes a new file and leaves coll1.sdf in place. Both paths are quoted
  // because the command passes through a shell.
  ASSERT_EQ(
      std::system(
          ("gzip -c " + Quote(Path("coll1.sdf")) + " > " + Quote(Path("coll1.sdf.gz"))).c_str()),
      0);
  // The cases cover a gzip file, a SMILES file and a CSV table as the collection. In the last two
  // the new side is the same set in another format, so matches are certain to be there.
  const struct {
    std::string fresh, collection;
  } cases[] = {{"new.sdf", "coll1.sdf.gz"},
               {kData + "/smiles_set.sdf", kData + "/smiles_set.smi"},
               {kData + "/smiles_set.smi", kData + "/smiles_set.csv"}};
  for (const auto& c : cases) {
    const CliResult indexed = Run({"index", c.collection, "--out", "c.kdx"});
    ASSERT_EQ(indexed.status, 0) << c.collection << indexed.err;
    for (const std::vector<std::string>& measure :
         {std::vector<std::string>{}, std::vector<std::string>{"--similarity", "0.7"}}) {
      const CliResult direct =
          Run(With({"find", c.fresh, "--against", c.collection, "--relation"}, measure));
      ASSERT_EQ(direct.status, 0) << c.collection << direct.err;
      EXPECT_FALSE(direct.out.empty()) << c.collection;
      // This run also checks the index against its source. A stamp taken from anything but the
      // named file itself would make the source look changed and fail the status check.
      const CliResult index =
          Run(With({"find", c.fresh, "--against", "c.kdx", "--relation"}, measure));
      ASSERT_EQ(index.status, 0) << c.collection << index.err;
      EXPECT_EQ(index.out, direct.out) << c.collection;
    }
  }
}

// Indexes made apart, one per file, merged in order answer as one index of
// the files; a part of another level or a file in two parts is refused.
TEST_F(Against, MergedIndexesAnswerAsOneBuiltAtOnce) {
  for (const std::vector<std::string>& level :
       {std::vector<std::string>{}, std::vector<std::string>{"--parent"}}) {
    ASSERT_EQ(Run(With({"index", "coll1.sdf", "coll2.sdf", "--out", "c.kdx"}, level)).status, 0);
    // The parts are named to the merge in the order of the files in c.kdx, so a record gets the
    // same collection number in m.kdx. With coll1.sdf holding 50 records, the first of coll2.sdf
    // is number 51 in both.
    ASSERT_EQ(Run(With({"index", "coll1.sdf", "--out", "p1.kdx"}, level)).status, 0);
    ASSERT_EQ(Run(With({"index", "coll2.sdf", "--out", "p2.kdx"}, level)).status, 0);
    // No level option is given here even when the parts were made with --parent; the find runs
    // that follow still ask for that level.
    const CliResult merged = Run({"index", "--merge", "p1.kdx", "p2.kdx", "--out", "m.kdx"});
    ASSERT_EQ(merged.status, 0) << merged.err;
    for (const std::vector<std::string>& measure :
         {std::vector<std::string>{"--relation"},
          std::vector<std::string>{"--threshold", "3", "--relation"},
          std::vector<std::string>{"--similarity", "0.8"}}) {
      const CliResult once =
          Run(With(With({"find", "new.sdf", "--against", "c.kdx"}, level), measure));
      ASSERT_EQ(once.status, 0) << once.err;
      EXPECT_FALSE(once.out.empty());
      const CliResult parts =
          Run(With(With({"find", "new.sdf", "--against", "m.kdx"}, level), measure));
      ASSERT_EQ(parts.status, 0) << parts.err;
      EXPECT_EQ(parts.out, once.out);
    }
  }
  ASSERT_EQ(Run({"index", "coll2.sdf", "--parent", "--out", "q2.kdx"}).status, 0);
  // The last pass of the loop left p1.kdx at the parent level. It is built again without a level
  // option so that it differs from q2.kdx; otherwise the merge below would join two parts of one
  // level.
  ASSERT_EQ(Run({"index", "coll1.sdf", "--out", "p1.kdx"}).status, 0);
  const CliResult levels = Run({"index", "--merge", "p1.kdx", "q2.kdx", "--out", "x.kdx"});
  EXPECT_EQ(levels.status, 1) << levels.err;
  const CliResult twice = Run({"index", "--merge", "p1.kdx", "p1.kdx", "--out", "x.kdx"});
  EXPECT_EQ(twice.status, 1) << twice.err;
  EXPECT_NE(twice.err.find("is in an earlier index of the merge already"), std::string::npos)
      << twice.err;
  // Both refused merges named x.kdx, so this one check shows that neither left an output behind.
  EXPECT_FALSE(std::filesystem::exists(Path("x.kdx")));
}

TEST_F(Against, RefusesAStaleOrMismatchedIndex) {
  ASSERT_EQ(Run({"index", "coll1.sdf", "coll2.sdf", "--out", "c.kdx"}).status, 0);
  // The index was built without a level option and so holds the structure level; asking for the
  // parent level cannot be answered from it.
  const CliResult level = Run({"find", "new.sdf", "--against", "c.kdx", "--parent"});
  EXPECT_EQ(level.status, 1);
  EXPECT_NE(level.err.find("c.kdx: the collection index holds the structure level, the check "
                           "asks for the parent level"),
            std::string::npos)
      << level.err;

  // A source rewritten with other records of the same size: its content.
  std::string text = ReadBytes(Path("coll2.sdf"));
  // This is the last character before the first line break, in the title line of the first record.
  // The first line must not be empty, or the index would wrap around below zero.
  const std::size_t title = text.find('\n') - 1;
  // Choosing between two letters makes sure that the character changes: an x becomes y, and
  // anything else becomes x. The length stays the same, so the size of the file cannot give the
  // change away.
  text[title] = text[title] == 'x' ? 'y' : 'x';
  Write("coll2.sdf", text);
  const CliResult stale = Run({"find", "new.sdf", "--against", "c.kdx"});
  EXPECT_EQ(stale.status, 1);
  EXPECT_NE(stale.err.find("coll2.sdf: this source of the collection index"), std::string::npos)
      << stale.err;
  EXPECT_NE(stale.err.find("has changed since it was indexed (its content)"), std::string::npos)
      << stale.err;
  EXPECT_TRUE(stale.out.empty());

  // Not an index at all, but SQLite's header: named, not taken for an SD file.
  Write("other.kdx", std::string("SQLite format 3") + '\0' + std::string(200, '\0'));
  // The zero byte after the 15 characters is added by hand, because a string built from a literal
  // stops before its terminator. With the 200 zeros the file has 216 bytes and no usable database
  // behind the header.
  const CliResult other = Run({"find", "new.sdf", "--against", "other.kdx"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("other.kdx"), std::string::npos) << other.err;
}

// Opening a FIFO waits for the other end, and its bytes can be read only once. The index command
// refuses it, while find reads it in a single pass and must answer as it does for the plain file.
TEST_F(Against, APipeIsReadOnceAsAnSdFileButNeverIndexed) {
  ASSERT_EQ(::mkfifo(Path("pipe.sdf").c_str(), 0600), 0);
  // The writer gives up after a while, so a reader that never comes cannot
  // leave it behind.
  const std::string feed = "(timeout 20 sh -c 'cat coll1.sdf > pipe.sdf' &) ; ";
  // The command is expected to refuse the pipe without reading it, which would leave the writer
  // waiting. The cat that follows takes the bytes instead, and its own timeout ends it if no
  // writer is there.
  const CliResult index = RunShell(feed, {"index", "pipe.sdf", "--out", "p.kdx"},
                                   "; timeout 5 cat pipe.sdf > /dev/null");
  EXPECT_EQ(index.status, 1) << index.err;
  EXPECT_NE(index.err.find("pipe.sdf"), std::string::npos) << index.err;
  EXPECT_NE(index.err.find("not a regular file"), std::string::npos) << index.err;
  EXPECT_FALSE(std::filesystem::exists(Path("p.kdx")));

  const CliResult file = Run({"find", "new.sdf", "--against", "coll1.sdf"});
  ASSERT_EQ(file.status, 0) << file.err;
  ASSERT_FALSE(file.out.empty());
  // The feed starts a second writer in the background. Nothing drains the pipe afterwards, because
  // find itself reads it to the end.
  const CliResult piped = RunShell(feed, {"find", "new.sdf", "--against", "pipe.sdf"}, "");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, file.out);
}

TEST_F(Against, TablesTakeTheirColumnsFromTheOptionsOnEverySide) {
  // Neither header uses a column name that is found without help, as the last run of the test
  // shows. EtOH is written OCC and ethanol CCO, the same molecule from either end, and methane
  // matches nothing, so one row is expected.
  Write("coll.csv", "label,structure\nethanol,CCO\nphenol,c1ccccc1O\nbenzene,c1ccccc1\n");
  Write("new.csv", "label,structure\nEtOH,OCC\nmethane,C\n");
  const std::vector<std::string> columns = {"--smiles-column", "structure", "--title-column",
                                            "label"};
  ASSERT_EQ(Run(With({"index", "coll.csv", "--out", "c.kdx"}, columns)).status, 0);
  for (const char* collection : {"coll.csv", "c.kdx"}) {
    SCOPED_TRACE(collection);
    // The column options are needed even when the collection is an index, because new.csv is still
    // read as a table.
    const CliResult r =
        Run(With({"find", "new.csv", "--against", collection, "--relation"}, columns));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "new:1\tcollection:1\tEtOH\tethanol\t0\tsame\t\n");
  }
  const CliResult unnamed = Run({"find", "new.csv", "--against", "coll.csv"});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_NE(unnamed.err.find("the header row names no SMILES column"), std::string::npos)
      << unnamed.err;
}

TEST_F(Against, RecordsSkippedOnEitherSideAreNamed) {
  Write("bad.csv", "id,smiles\na,CCO\nb,C1CC\nc,OCC\n");
  const struct {
    std::vector<std::string> args;
  } cases[] = {
      {{"find", "bad.csv", "--against", "coll1.sdf", "--skip-bad"}},
      {{"find", "new.sdf", "--against", "bad.csv", "--skip-bad"}},
      {{"index", "bad.csv", "--skip-bad", "--out", "b.kdx"}},
      {{"report", "bad.csv", "--against", "coll1.sdf", "--skip-bad", "--out", "b.html"}},
  };
  for (const auto& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, 0) << Words(c.args) << "\n" << r.err;
    EXPECT_NE(r.err.find("bad.csv:3: skipped compound 2 (b): RDKit cannot parse the SMILES"),
              std::string::npos)
        << Words(c.args) << "\n" << r.err;
    EXPECT_NE(r.err.find("bad.csv: 1 of 3 records skipped"), std::string::npos)
        << Words(c.args) << "\n" << r.err;
  }
}

TEST_F(Against, AnOutputNamingAFileTheCheckReadsIsRefused) {
  ASSERT_EQ(Run({"index", "coll1.sdf", "--out", "c.kdx"}).status, 0);
  const std::string fresh = ReadBytes(Path("new.sdf"));
  const std::string collection = ReadBytes(Path("coll1.sdf"));
  // Where the collection is c.kdx, the command line does not name coll1.sdf as an input. It is
  // refused all the same, because the index was built from it and the check reads its sources.
  const std::vector<std::string> cases[] = {
      {"find", "new.sdf", "--against", "coll1.sdf", "--table", "new.sdf"},
      {"find", "new.sdf", "--against", "coll1.sdf", "--table", "coll1.sdf"},
      {"find", "new.sdf", "--against", "c.kdx", "--table", "coll1.sdf"},
      {"clean", "new.sdf", "--against", "coll1.sdf", "--out", "coll1.sdf"},
      {"report", "new.sdf", "--against", "coll1.sdf", "--out", "new.sdf"},
      {"report", "new.sdf", "--against", "c.kdx", "--out", "coll1.sdf"},
  };
  for (const std::vector<std::string>& args : cases) {
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 1) << Words(args) << "\n" << r.err;
    EXPECT_NE(r.err.find("Refused to write"), std::string::npos) << Words(args) << "\n" << r.err;
    EXPECT_EQ(ReadBytes(Path("new.sdf")), fresh) << Words(args);
    EXPECT_EQ(ReadBytes(Path("coll1.sdf")), collection) << Words(args);
  }
}

// With --exit-status, 3 means that something matched and 0 that nothing did; without the option a
// match still gives 0. An input that cannot be read gives 1 and options that exclude each other
// give 2, so a script can tell these from a match.
TEST_F(Against, ExitStatusSaysWhetherAnythingMatched) {
  // Three small molecules that none of the drugs is.
  Fixture("three_records.sdf");
  // all.sdf contains new.sdf, so matches are certain there.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"find", "new.sdf", "--against", "all.sdf", "--exit-status"}, 3},
      {{"find", "new.sdf", "--against", "all.sdf"}, 0},
      {{"find", "three_records.sdf", "--against", "coll1.sdf", "--exit-status"}, 0},
      {{"find", "new.sdf", "--against", "missing.sdf", "--exit-status"}, 1},
      {{"find", "new.sdf", "--against", "all.sdf", "--exit-status", "--list", "x"}, 2},
      {{"find", "new.sdf", "--against", "all.sdf", "--threshold", "1", "--similarity", "0.5"}, 2},
      {{"clean", "new.sdf", "--against", "all.sdf", "--out", "c.sdf", "--exit-status"}, 3},
  };
  for (const auto& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << Words(c.args) << "\n" << r.err;
  }
}

TEST_F(Against, CleanRemovesWhatTheCollectionHas) {
  const CliResult relations =
      Run({"find", "new.sdf", "--against", "coll1.sdf", "--against", "coll2.sdf", "--relation"});
  ASSERT_EQ(relations.status, 0) << relations.err;
  // A row of any relation puts its new record into matched, but only the relation same, in field
  // 5, puts it into same. The sets hold the new:<n> labels, so a record with several partners
  // counts once.
  std::set<std::string> matched, same;
  for (const std::string& line : Lines(relations.out)) {
    const std::vector<std::string> f = Fields(line);
    matched.insert(f[0]);
    if (f[5] == "same")
      same.insert(f[0]);
  }
  ASSERT_FALSE(same.empty());
  // If the two sets were equal, the two cases below would expect the same result and could not
  // tell the default from --by-descriptors.
  ASSERT_LT(same.size(), matched.size());

  const struct {
    // By default clean takes out only records whose structure the collection has; with
    // --by-descriptors it takes out every record that find paired.
    std::vector<std::string> options;
    const std::set<std::string>* removed;
  } cases[] = {{{}, &same}, {{"--by-descriptors"}, &matched}};
  for (const auto& c : cases) {
    const CliResult clean = Run(With({"clean", "new.sdf", "--against", "coll1.sdf", "--against",
                                      "coll2.sdf", "--out", "cleaned.sdf"},
                                     c.options));
    ASSERT_EQ(clean.status, 0) << clean.err;
    std::set<std::string> removed;
    for (const std::string& line : Lines(clean.out))
      removed.insert(Fields(line)[0]);
    EXPECT_EQ(removed, *c.removed);
    const std::vector<std::string> kept = Records(ReadBytes(Path("cleaned.sdf")));
    // The kept and the removed records must add up to new.sdf, so a record lost without being
    // listed would show here.
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(newCount_) - removed.size());
    // What is left, checked again, has no record of the same structure there.
    const CliResult again = Run(With(
        {"find", "cleaned.sdf", "--against", "coll1.sdf", "--against", "coll2.sdf", "--relation"},
        {}));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.find("\tsame"), std::string::npos) << again.out;
    // After the default run the pairs with equal descriptors but another relation are still found.
    // After --by-descriptors no pair may be left.
    if (c.options.empty())
      EXPECT_FALSE(again.out.empty());
    else
      EXPECT_TRUE(again.out.empty());
  }
}

}  // namespace
}  // namespace korvane::clitest
