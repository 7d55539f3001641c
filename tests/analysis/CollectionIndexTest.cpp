// The stored collection: what is written is what is read back, --add gives
// the index of all the files at once, and an index that no longer answers
// for its sources, level or program is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analysis/CollectionIndex.h"
#include "analysis/CollectionRows.h"
#include "core/EInputError.h"
#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "support/TempFolderTest.h"

namespace korvane {
namespace {

const std::string kData = KORVANE_TEST_DATA;

class CollectionIndexTest : public TempFolderTest {
 protected:
  // Tests work on copies in dir_, since one of them appends to its source and then removes it,
  // which must not reach the shared fixtures.
  std::string Copy(const std::string& name) {
    const std::filesystem::path to = dir_ / name;
    std::filesystem::copy_file(kData + "/" + name, to,
                               std::filesystem::copy_options::overwrite_existing);
    return to.string();
  }
  // Every set of rows in these tests is read through this one call with the same settings, so a
  // difference found by ExpectSame comes from the index and not from the reading.
  void Add(CollectionRows& rows, const std::string& path) {
    NullProgress progress;
    NullMessageSink quiet;
    rows.AddSdf(path, path, false, 1, progress, quiet);
  }
  // Sizes are asserted before the loops because b is indexed by the bounds of a. A failed ASSERT
  // leaves this helper but not the calling test, which goes on with its next line.
  static void ExpectSame(const CollectionRows& a, const CollectionRows& b) {
    ASSERT_EQ(a.columns.Count(), b.columns.Count());
    for (std::int32_t k = 1; k <= a.columns.Count(); ++k)
      EXPECT_EQ(a.columns.Name(k), b.columns.Name(k));
    ASSERT_EQ(a.sources.size(), b.sources.size());
    for (std::size_t i = 0; i < a.sources.size(); ++i) {
      EXPECT_EQ(a.sources[i].path, b.sources[i].path);
      EXPECT_EQ(a.sources[i].records, b.sources[i].records);
      // DifferenceTo answers in words and gives an empty text when the stamps agree, so a failure
      // prints what differs.
      EXPECT_EQ(a.sources[i].stamp.DifferenceTo(b.sources[i].stamp), "");
    }
    ASSERT_EQ(a.Count(), b.Count());
    // Rows and records count from 0 here while columns count from 1 above; the failure text adds 1
    // to name the record by its number.
    for (std::int32_t m = 0; m < a.Count(); ++m) {
      const auto& ra = a.records[static_cast<std::size_t>(m)];
      const auto& rb = b.records[static_cast<std::size_t>(m)];
      EXPECT_EQ(ra.source, rb.source);
      EXPECT_EQ(ra.offset, rb.offset);
      EXPECT_EQ(ra.title, rb.title);
      EXPECT_EQ(ra.skipped, rb.skipped);
      // The cells are copied out first so that their number can be compared before they are paired
      // up; a missing cell then shows as a size difference.
      std::vector<SparseCell> ca, cb;
      for (const SparseCell c : a.rows.Row(m))
        ca.push_back(c);
      for (const SparseCell c : b.rows.Row(m))
        cb.push_back(c);
      ASSERT_EQ(ca.size(), cb.size()) << "record " << m + 1;
      for (std::size_t i = 0; i < ca.size(); ++i) {
        EXPECT_EQ(ca[i].Column, cb[i].Column);
        EXPECT_EQ(ca[i].Count, cb[i].Count);
      }
    }
  }
  NullProgress progress_;
};

TEST_F(CollectionIndexTest, ReadsBackWhatItWroteAndAddingEqualsIndexingAllAtOnce) {
  const std::string first = Copy("parent_forms.sdf");
  const std::string second = Copy("clean_six.sdf");
  const std::string third = Copy("find_four.sdf");
  // The reference for the second half of the test: three files indexed in one go, in the order in
  // which the index below receives them.
  CollectionRows all(MatchingLevel::Structure);
  Add(all, first);
  Add(all, second);
  Add(all, third);

  CollectionRows two(MatchingLevel::Structure);
  Add(two, first);
  Add(two, second);
  // The index joins the three copies in dir_, which makes the four entries counted at the end.
  const std::string path = (dir_ / "c.kdx").string();
  CollectionIndex::Write(path, two, "program 1", progress_);
  EXPECT_TRUE(CollectionIndex::LooksLikeIndex(path));
  EXPECT_FALSE(CollectionIndex::LooksLikeIndex(first));
  {
    // The block ends this reader's life before Append writes to the same path.
    const CollectionIndex index(path);
    EXPECT_EQ(index.Program(), "program 1");
    EXPECT_EQ(index.Level(), MatchingLevel::Structure);
    ExpectSame(index.Load(progress_), two);
    // Every record is found by its key, with the records of equal counts.
    for (std::int32_t m = 1; m <= two.Count(); ++m) {
      // The index numbers records from 1 and Row from 0, so record 1 is looked up with the key of
      // row 0.
      const std::vector<std::int32_t> found =
          index.RecordsWithKey(two.columns.KeyOf(two.rows.Row(m - 1)));
      EXPECT_NE(std::find(found.begin(), found.end(), m), found.end()) << m;
      for (const std::int32_t other : found) {
        // The other direction: a record that comes back must itself have the key asked for, so a
        // list with too many records fails as well.
        EXPECT_EQ(two.columns.KeyOf(two.rows.Row(other - 1)),
                  two.columns.KeyOf(two.rows.Row(m - 1)));
        EXPECT_EQ(index.RecordAt(other).title,
                  two.records[static_cast<std::size_t>(other - 1)].title);
      }
    }
    EXPECT_NO_THROW(index.CheckSources());
  }

  // The rows to append start from the index's own header, so the third file continues its columns
  // and sources. ExpectSame compares column names by number and each record's source, so numbering
  // that started afresh would fail. The temporary reader is gone when this statement ends, before
  // Append runs.
  CollectionRows more = CollectionIndex(path).Header();
  Add(more, third);
  CollectionIndex::Append(path, more, progress_);
  const CollectionIndex added(path);
  EXPECT_EQ(added.RecordCount(), all.Count());
  ExpectSame(added.Load(progress_), all);
  // Nothing is left beside the index.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 4);
}

TEST_F(CollectionIndexTest, RefusesAnotherProgramOrLevelAndChangedSources) {
  const std::string source = Copy("find_four.sdf");
  CollectionRows rows(MatchingLevel::AsWritten);
  Add(rows, source);
  const std::string path = (dir_ / "c.kdx").string();
  CollectionIndex::Write(path, rows, "program 1", progress_);
  const CollectionIndex index(path);
  EXPECT_NO_THROW(index.CheckFits("program 1", MatchingLevel::AsWritten));
  // Each case changes one of the two things CheckFits compares and keeps the other right, so the
  // message can come from that one alone.
  const struct {
    const char* program;
    MatchingLevel level;
    const char* message;
  } cases[] = {
      {"program 2", MatchingLevel::AsWritten, "was made by program 1, this is program 2"},
      {"program 1", MatchingLevel::Structure,
       "holds the as written level, the check asks for the structure level"},
  };
  for (const auto& c : cases) {
    // A try block instead of EXPECT_THROW, because the words of the error are checked too;
    // ADD_FAILURE reports the case where nothing is thrown.
    try {
      index.CheckFits(c.program, c.level);
      ADD_FAILURE() << c.message;
    } catch (const EInputError& e) {
      EXPECT_NE(e.Located().find(c.message), std::string::npos) << e.Located();
    }
  }

  // One more byte at the end: the size and the last bytes differ.
  { std::ofstream(source, std::ios::app) << "\n"; }
  try {
    index.CheckSources();
    ADD_FAILURE() << "a changed source was taken";
  } catch (const EInputError& e) {
    const std::string message = e.Located();
    EXPECT_NE(message.find(source), std::string::npos) << message;
    EXPECT_NE(message.find("has changed since it was indexed (its size)"), std::string::npos)
        << message;
  }
  // A source that is gone must be refused like one that has changed.
  std::filesystem::remove(source);
  EXPECT_THROW(index.CheckSources(), EInputError);
}

TEST_F(CollectionIndexTest, RefusesFilesThatAreNoIndexOfItsOwn) {
  const std::string source = Copy("find_four.sdf");
  CollectionRows rows(MatchingLevel::Structure);
  Add(rows, source);
  const std::string path = (dir_ / "c.kdx").string();
  CollectionIndex::Write(path, rows, "program 1", progress_);
  const std::uintmax_t size = std::filesystem::file_size(path);
  // Half of the file remains. The cut may show on opening or not until the rows are read, so both
  // steps stand inside the expectation.
  std::filesystem::resize_file(path, size / 2);
  EXPECT_THROW(
      {
        const CollectionIndex cut(path);
        cut.Load(progress_);
      },
      EInputError);
  // The braces matter: with parentheses this statement would declare a new variable named source
  // instead of opening the file.
  EXPECT_THROW(CollectionIndex{source}, EInputError);
}

}  // namespace
}  // namespace korvane
