/*
 * Checks LoadDescriptorFile for the plain text, DRAGON and SMF formats, and the table distance
 * computed by TableEuclidean. The fixture writes small files into a temporary folder and loads
 * them into one DescriptorData, so later loads in a test see what earlier ones left. A load
 * returns a status text on success, returns no value when it loads nothing, or throws EInputError
 * with file and line. Many tests make a good load first, then show that a refused one leaves
 * counts, path and values as they were.
 */
#include <gtest/gtest.h>

#include "support/TempFolderTest.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/EInputError.h"
#include "descriptors/DescriptorFileLoader.h"
#include "pairs/TableEuclidean.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// `kinds` and `texts` grow together, so equal indices belong to one message. The caption is
// dropped.
class RecordingSink : public MessageSink {
 public:
  void Show(Kind kind, const std::string&, const std::string& text) override {
    kinds.push_back(kind);
    texts.push_back(text);
  }
  std::vector<Kind> kinds;
  std::vector<std::string> texts;
};

// Compound rows count from 1. The width comes from the table itself, not from NbDescriptors.
std::vector<double> RowValues(const DescriptorData& data, int i) {
  const double* row = data.DescTable.Row(i);
  return std::vector<double>(row, row + data.DescTable.Descriptors());
}

class DescriptorFiles : public TempFolderTest {
 protected:
  std::string Write(const char* name, const std::string& text) {
    std::string p = (dir_ / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the path is returned. Binary mode keeps "\r\n" as written.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::optional<std::string> Load(DescriptorFileKind kind, const std::string& path) {
    return LoadDescriptorFile(kind, path, data_, sink_);
  }
  // Expects an EInputError at `line` with exactly `message`, and no change.
  void ExpectFailedLoad(DescriptorFileKind kind, const std::string& path, long long line,
                        const std::string& message) {
    // The state is noted before the load, because the fixture may already hold an earlier table.
    // Cell values are not compared here; a test that cares about them checks RowValues itself.
    const std::int32_t n = data_.NbCompounds, d = data_.NbDescriptors;
    const std::string shown = data_.DescriptorPath;
    try {
      Load(kind, path);
      ADD_FAILURE() << "loaded without error";
    } catch (const EInputError& e) {
      EXPECT_EQ(e.File(), path);
      EXPECT_EQ(e.Line(), line);
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_EQ(data_.NbCompounds, n);
    EXPECT_EQ(data_.NbDescriptors, d);
    EXPECT_EQ(data_.DescriptorPath, shown);
  }
  DescriptorData data_;
  RecordingSink sink_;
};

TEST_F(DescriptorFiles, TxtTableWithExponentTabsAndBlanks) {
  data_.NbCompounds = 5;  // as an SD file of 5 records left it
  std::string p = Write("a.txt", "2 3\r\n1\t2   3\r\n 4.5 5 6E1 \r\n");
  EXPECT_EQ(Load(DescriptorFileKind::Txt, p), "TXT File loaded. 2 compounds; 3 descriptors.");
  EXPECT_EQ(data_.NbCompounds, 2);
  EXPECT_EQ(data_.NbDescriptors, 3);
  EXPECT_EQ(data_.DescriptorPath, p);
  EXPECT_EQ(RowValues(data_, 1), (std::vector<double>{1, 2, 3}));
  // 6E1 is read as 60, and the blanks around the values do not create tokens.
  EXPECT_EQ(RowValues(data_, 2), (std::vector<double>{4.5, 5, 60}));
  EXPECT_TRUE(sink_.texts.empty());
}

TEST_F(DescriptorFiles, TxtHeaderMustBeTwoTokens) {
  data_.DescriptorPath = "earlier.txt";
  // Three tokens, one and none: each is refused with a message and no exception, and no status
  // text comes back.
  for (const char* header : {"2 3 names", "2", ""}) {
    SCOPED_TRACE(header);
    sink_.texts.clear();
    std::string p = Write("h.txt", std::string(header) + "\n1 2 3\n");
    EXPECT_EQ(Load(DescriptorFileKind::Txt, p), std::nullopt);
    ASSERT_EQ(sink_.texts.size(), 1u);
    EXPECT_EQ(sink_.texts[0], "Invalid File Format - Please check your descriptor file.");
    EXPECT_EQ(sink_.kinds[0], MessageSink::Kind::Plain);
    EXPECT_EQ(data_.DescriptorPath, "earlier.txt");
    EXPECT_EQ(data_.NbCompounds, 0);
  }
  // Zero compounds is a valid table, for which no rows are needed.
  EXPECT_EQ(Load(DescriptorFileKind::Txt, Write("z.txt", "0 5\n")),
            "TXT File loaded. 0 compounds; 5 descriptors.");
}

TEST_F(DescriptorFiles, LaterTableKeepsCellsItDoesNotSupply) {
  Load(DescriptorFileKind::Txt, Write("a.txt", "2 3\n1 2 3\n4 5 6\n"));
  // Short lines, an empty line, and surplus values that are ignored.
  Load(DescriptorFileKind::Txt, Write("b.txt", "3 4\n7\n8 9 10 11 12 13\n\n"));
  // The line "7" supplies one cell. The 2 and 3 remain from the first file, and the fourth column,
  // new with this table, starts at 0.
  EXPECT_EQ(RowValues(data_, 1), (std::vector<double>{7, 2, 3, 0}));
  // The row is four wide, so 12 and 13 are dropped.
  EXPECT_EQ(RowValues(data_, 2), (std::vector<double>{8, 9, 10, 11}));
  // The empty line counts as the third row, which is why the file is not refused as too short.
  EXPECT_EQ(RowValues(data_, 3), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(data_.NbCompounds, 3);
}

TEST_F(DescriptorFiles, FileShorterThanItsCountsLineIsRefused) {
  // A download cut short would otherwise give compounds with empty rows, which
  // all look alike: the message names the file, the count and the rows.
  Load(DescriptorFileKind::Txt, Write("good.txt", "2 2\n1 2\n3 4\n"));
  struct Case {
    DescriptorFileKind kind;
    const char* name;
    const char* text;
    // Data rows present in the file, not counting header lines. In the SMF case the last row, "2 1
    // ", has no line end and still counts, giving 2.
    int found;
  };
  for (const Case& c : {
           Case{DescriptorFileKind::Txt, "counts_only.txt", "3 2\n", 0},
           Case{DescriptorFileKind::Txt, "two_of_three.txt", "3 2\n1 2\n3 4\n", 2},
           Case{DescriptorFileKind::DragonTxt, "dragon.txt", "t\n3 x 2\nNo Name a b\n1 m1 1 2\n",
                1},
           Case{DescriptorFileKind::Smf, "cut.smf",
                "t\r\n3 2\r\nSet\r\n     1.  a\r\n     2.  b\r\n\r\n"
                "MATRIX\r\n1 1 \r\n2 1 ",
                2},
       }) {
    const std::string path = Write(c.name, c.text);
    // Still 2 from good.txt in each round, since no case here may change it.
    const std::int32_t n = data_.NbCompounds;
    try {
      Load(c.kind, path);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const EInputError& e) {
      EXPECT_EQ(std::string(e.what()),
                path + ": the counts line promises 3 compounds, but the file holds only " +
                    std::to_string(c.found) + (c.found == 1 ? " compound row" : " compound rows") +
                    "; nothing was loaded.");
    }
    EXPECT_EQ(data_.NbCompounds, n) << c.name;
    EXPECT_EQ(data_.DescriptorPath, (dir_ / "good.txt").string()) << c.name;
  }
}

TEST_F(DescriptorFiles, FailedLoadsChangeNothing) {
  Load(DescriptorFileKind::Smf, std::string(KORVANE_TEST_DATA) + "/ethanol_methane.smf");
  // Kept for its address alone. The text load that follows leaves the matrix in place, so the
  // pointer can later show whether a failed SMF load replaced it.
  const TSMFv2_object* matrix = data_.SmfMatrix.get();
  std::string good = Write("good.txt", "2 2\n1 2\n3 4\n");
  Load(DescriptorFileKind::Txt, good);

  // Lines count from 1 and include the counts line. The row "9 9" before the bad one is valid, so
  // the failure comes after part of the file has been read.
  ExpectFailedLoad(DescriptorFileKind::Txt, Write("comma.txt", "2 2\n9 9\n1,5 2\n"), 3,
                   "'1,5' is not a valid floating point value");
  ExpectFailedLoad(DescriptorFileKind::Txt, Write("count.txt", "2 x\n"), 1,
                   "'x' is not a valid integer value");
  ExpectFailedLoad(DescriptorFileKind::Txt, Write("neg.txt", "-2 3\n"), 1,
                   "Negative number of compounds (-2)");
  // The descriptor count is the third token of the second line, index 2 from 0; "2 x" has two
  // tokens. With no second line at all, as in the next case, index 0 is already out of range.
  ExpectFailedLoad(DescriptorFileKind::DragonTxt, Write("d2.txt", "t\n2 x\n"), 2,
                   "List index out of bounds (2)");
  ExpectFailedLoad(DescriptorFileKind::DragonTxt, Write("d0.txt", "t\n"), 2,
                   "List index out of bounds (0)");
  ExpectFailedLoad(DescriptorFileKind::Smf, Write("bad.smf", "t\n1 2\nSet\n\nMATRIX\n3 1 \n"), 6,
                   "Descriptor column 3 is outside 1..2");
  EXPECT_EQ(data_.SmfMatrix.get(), matrix);  // no half-read matrix replaces it

  // A counts line that asks for far more than the file could hold is refused
  // before the table is allocated.
  std::string huge = Write("huge.txt", "2000000000 2000000000\n");
  EXPECT_THROW(Load(DescriptorFileKind::Txt, huge), EInputError);

  EXPECT_EQ(data_.DescriptorPath, good);
  // The table still holds the second row of good.txt, so no refused file wrote into it.
  EXPECT_EQ(RowValues(data_, 2), (std::vector<double>{3, 4}));
}

TEST_F(DescriptorFiles, DragonTable) {
  // The second line reads "2 x 3": tokens 0 and 2 are the counts, and what follows is ignored.
  // Data rows begin with a number and a name, which are skipped, and values beyond the third, such
  // as 99, are dropped.
  std::string p = Write("dragon.txt",
                        "Dragon export\n2\tx\t3\textra\nNo.\tNAME\tMW\tAMW\tSv\n"
                        "1\tmol_1\t1.5\t2\t3\n2\tmol_2\t4\t5\t6E-1\t99\n");
  EXPECT_EQ(Load(DescriptorFileKind::DragonTxt, p),
            "DRAGON TXT File loaded. 2 compounds; 3 descriptors.");
  EXPECT_EQ(RowValues(data_, 1), (std::vector<double>{1.5, 2, 3}));
  EXPECT_EQ(RowValues(data_, 2), (std::vector<double>{4, 5, 0.6}));

  // A data line of two tokens or fewer changes nothing.
  Load(DescriptorFileKind::DragonTxt, Write("d.txt", "t\n2 x 3\nnames\n1 a\n2 b 7\n"));
  // "1 a" has no values, so row 1 keeps its old numbers; "2 b 7" replaces the first cell of row 2
  // alone.
  EXPECT_EQ(RowValues(data_, 1), (std::vector<double>{1.5, 2, 3}));
  EXPECT_EQ(RowValues(data_, 2), (std::vector<double>{7, 5, 0.6}));
}

TEST_F(DescriptorFiles, SmfFileAndNothingToLoad) {
  std::string p = std::string(KORVANE_TEST_DATA) + "/ethanol_methane.smf";
  EXPECT_EQ(Load(DescriptorFileKind::Smf, p), "SMF File loaded. 2 compounds; 7 descriptors.");
  ASSERT_NE(data_.SmfMatrix, nullptr);
  EXPECT_EQ(data_.SmfMatrix->ScalingMode, 1);
  // Columns count from 1, so index 7 is the last of the seven descriptors.
  EXPECT_EQ(data_.SmfMatrix->ColumnMean[7], 0.5);
  EXPECT_EQ(data_.NbCompounds, 2);

  // A missing file, a folder and the Svm kind each load nothing and raise no error. The Svm call
  // gets a path that exists, so it is the kind that decides there.
  EXPECT_EQ(Load(DescriptorFileKind::Txt, (dir_ / "missing.txt").string()), std::nullopt);
  EXPECT_EQ(Load(DescriptorFileKind::Txt, dir_.string()), std::nullopt);
  EXPECT_EQ(Load(DescriptorFileKind::Svm, p), std::nullopt);
  // The path of the last successful load survives the three calls.
  EXPECT_EQ(data_.DescriptorPath, p);
}

TEST(TableDistance, RunningSumInDescriptorOrder) {
  const double a[] = {1.0, 1e16, -1e16, 0.5};
  const double b[] = {0.0, 0.0, 0.0, 0.0};
  // In order: 1, then 1 + 1e32 = 1e32, then 2e32, then + 0.25.
  double sum = 0.0;
  for (double v : a)
    sum += v * v;
  // The comparison is exact, without tolerance, so the function must round as this running sum
  // does.
  EXPECT_EQ(TableEuclidean(a, b, 4), std::sqrt(sum));
  EXPECT_EQ(TableEuclidean(a, a, 4), 0.0);
  const double c[] = {4.0, 6.0};
  const double e[] = {1.0, 2.0};
  // The differences are 3 and 4: 9 + 16 = 25, whose root is 5. With a length of 0, below, no term
  // is added and the distance is 0.
  EXPECT_EQ(TableEuclidean(c, e, 2), 5.0);
  EXPECT_EQ(TableEuclidean(c, e, 0), 0.0);
}

}  // namespace
}  // namespace korvane
