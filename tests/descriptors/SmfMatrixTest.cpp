/*
 * Checks a compound-by-descriptor count matrix from text to distances. Rows enter through
 * ParseRow, AdoptRows or LoadFromFile, then ComputeColumnStatistics and SetScaling prepare the
 * values that Distance and its relatives use. Expected results are worked out by hand for small
 * matrices, while the faster distance routes are compared bit by bit with a plain merge on random
 * rows. Compounds and descriptor columns are numbered from 1, but PackedCellRows numbers its rows
 * from 0, so packed row 0 belongs to compound 1.
 */
#include <gtest/gtest.h>

#include "support/TempFolderTest.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "descriptors/EListIndexError.h"
#include "descriptors/PackedCellRows.h"
#include "descriptors/SmfDistanceRow.h"
#include "descriptors/TSMFv2_object.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

std::vector<std::pair<int, int>> Cells(const TSMFv2_object& m, int r) {
  std::vector<std::pair<int, int>> out;
  for (const SparseCell& c : m.RowCells(r))
    out.emplace_back(c.Column, c.Count);
  return out;
}

using CellList = std::vector<std::pair<int, int>>;

// Append throws on a row whose columns do not ascend, so a bad row fails here, before a matrix
// sees it.
PackedCellRows Packed(const std::vector<std::vector<SparseCell>>& rows) {
  PackedCellRows packed;
  for (const std::vector<SparseCell>& row : rows)
    packed.Append(row);
  return packed;
}

// An object sized for n compounds and d descriptors whose rows come from
// matrix lines, statistics computed and scaling set.
TSMFv2_object Matrix(int d, const std::vector<std::string>& rows, int mode = 1) {
  TSMFv2_object m;
  // The counts line comes first because it sizes the object that ParseRow then fills. Taking the
  // compound count from rows.size() keeps the two in step.
  m.ParseCounts(std::to_string(rows.size()) + " " + std::to_string(d));
  for (size_t i = 0; i < rows.size(); ++i)
    m.ParseRow(static_cast<int>(i) + 1, rows[i]);
  m.ComputeColumnStatistics();
  m.SetScaling(mode);
  return m;
}

class SmfFiles : public TempFolderTest {
 protected:
  // Binary mode keeps "\r\n" and "\n" exactly as the test wrote them. The file name is fixed, so a
  // second call in one test replaces the first file.
  std::string Write(const std::string& text) {
    std::string p = (dir_ / "m.smf").string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // Title, counts, "Set of Fragments.", names, empty line, MATRIX line, rows.
  std::string Smf(const std::string& counts, int names, const std::string& rows) {
    std::string text = "t\n" + counts + "\nSet of Fragments.\n";
    for (int k = 1; k <= names; ++k)
      text += "     " + std::to_string(k) + ".  name\n";
    return text + "\nMATRIX: Compound(Line) x Number_of_Fragment(Column).\n" + rows;
  }
  // Loads and expects an EInputError at `line` whose message contains `needle`.
  void ExpectLoadError(const std::string& text, long long line, const std::string& needle) {
    // Another exception type is not caught here and fails the test, so the parser's own errors
    // must arrive converted to EInputError with file and line.
    std::string p = Write(text);
    TSMFv2_object m;
    try {
      m.LoadFromFile(p);
      ADD_FAILURE() << "loaded without error";
    } catch (const EInputError& e) {
      EXPECT_EQ(e.File(), p);
      EXPECT_EQ(e.Line(), line);
      EXPECT_NE(std::string(e.what()).find(needle), std::string::npos) << e.what();
    }
  }
};

TEST(SmfParseRow, PairsAndTokenCounts) {
  struct Case {
    const char* line;
    CellList cells;
  };
  // The number of pairs is half the number of tokens, with halves going to the even number: 1
  // token gives 0 pairs, 3 give 2, 5 give 2 and 7 give 4. An odd token at the end is therefore
  // ignored or lacks its count, depending on the length.
  const Case cases[] = {
      {"3 2 7 1", {{3, 2}, {7, 1}}},
      {"", {}},
      {"5", {}},                        // one token: no pair
      {"1 4 2 5 3", {{1, 4}, {2, 5}}},  // five tokens: two pairs, the fifth ignored
      {"\t2  9\t 6 1 ", {{2, 9}, {6, 1}}},
      {"\"4\" 3", {{4, 3}}},  // quotes group as everywhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TSMFv2_object m;
    m.ParseCounts("1 9");
    m.ParseRow(1, c.line);
    EXPECT_EQ(Cells(m, 1), c.cells);
  }
}

TEST(SmfParseRow, MissingCountTokenAndBadIntegers) {
  TSMFv2_object m;
  m.ParseCounts("1 9");
  // Three tokens round to two pairs; the second count is missing.
  try {
    m.ParseRow(1, "1 1 2");
    FAIL();
  } catch (const EListIndexError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
  EXPECT_EQ(Cells(m, 1), (CellList{{1, 1}}));  // what was read stays
  // Seven tokens make four pairs, so column 4 looks for its count at index 7, one past the last
  // token. The row is also started afresh: the cell left by the failed call before must not appear
  // twice.
  try {
    m.ParseRow(1, "1 1 2 2 3 3 \"4\"");
    FAIL();
  } catch (const EListIndexError& e) {
    EXPECT_EQ(e.Index(), 7);
  }
  EXPECT_EQ(Cells(m, 1), (CellList{{1, 1}, {2, 2}, {3, 3}}));
  try {
    m.ParseRow(1, "1 x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
  }

  // Presence only: every count reads 1 and a missing count token is no error.
  TSMFv2_object p;
  // The flag is set before the row is parsed, since it decides how the count tokens are treated.
  // In "3 x 7" the x is not converted, and column 7 gets its 1 although index 3 does not exist.
  p.PresenceOnly = true;
  p.ParseCounts("1 9");
  p.ParseRow(1, "3 x 7");
  EXPECT_EQ(Cells(p, 1), (CellList{{3, 1}, {7, 1}}));
  p.ParseRow(1, "1 1 2 \"x");
  EXPECT_EQ(Cells(p, 1), (CellList{{1, 1}, {2, 1}}));
}

TEST(SmfParseRow, CountsLine) {
  TSMFv2_object m;
  EXPECT_THROW(m.ParseCounts(""), EListIndexError);
  EXPECT_THROW(m.ParseCounts("4"), EListIndexError);
  EXPECT_THROW(m.ParseCounts("4 x"), EConvertError);
  EXPECT_THROW(m.ParseCounts("-1 3"), std::runtime_error);
  // The second argument caps the counts, so 5 is refused under a cap of 4.
  EXPECT_THROW(m.ParseCounts("5 5", 4), std::runtime_error);
  // A third token is ignored, and the object is still usable after the refused lines. The names
  // have one slot more than there are descriptors because slot 0 stays unused.
  m.ParseCounts("4 3 extra");
  EXPECT_EQ(m.CompoundCount(), 4);
  EXPECT_EQ(m.DescriptorCount(), 3);
  EXPECT_EQ(m.DescriptorNames.size(), 4u);
  // Compound 4 exists but has no row yet, while compound 5 is past the count; both read as empty.
  EXPECT_TRUE(m.RowCells(4).empty());
  EXPECT_TRUE(m.RowCells(5).empty());
}

TEST(SmfAdoptRows, GivesWhatParsingTheLinesGives) {
  TSMFv2_object parsed;
  parsed.ParseCounts("3 9");
  parsed.ParseRow(1, "2 5 7 1 ");
  parsed.ParseRow(2, "");
  parsed.ParseRow(3, "9 2000000000 ");
  TSMFv2_object adopted;
  adopted.ParseCounts("3 9");
  adopted.AdoptRows(Packed({{{2, 5}, {7, 1}}, {}, {{9, 2000000000}}}));
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(Cells(adopted, r), Cells(parsed, r)) << r;
    EXPECT_EQ(adopted.RowSquareSum(r), parsed.RowSquareSum(r)) << r;
  }
  // The square of 2000000000 is 4e18. It fits in 64 bits but lies far above 2^53, up to which a
  // double holds every integer, so -1 marks the sum as unusable for exact integer work. Row 1
  // gives 25 + 1 = 26.
  EXPECT_EQ(adopted.RowSquareSum(3), -1) << "beyond the exact limit";
}

TEST(SmfAdoptRows, RefusesWhatALoadWouldRefuse) {
  // Rows out of column order cannot even be held; a column past the counts
  // line is refused as loading refuses it.
  for (const std::vector<SparseCell>& cells :
       {std::vector<SparseCell>{{3, 1}, {3, 1}}, std::vector<SparseCell>{{4, 1}, {2, 1}},
        std::vector<SparseCell>{{0, 1}, {2, 1}}}) {
    EXPECT_THROW(Packed({cells}), std::invalid_argument);
  }
  {
    TSMFv2_object m;
    m.ParseCounts("1 5");
    // Both rows and columns are well formed here, so packing succeeds and the refusal comes from
    // comparing column 6 with the 5 descriptors.
    EXPECT_THROW(m.AdoptRows(Packed({{{1, 1}, {6, 1}}})), std::runtime_error);
  }
  TSMFv2_object m;
  m.ParseCounts("2 5");
  // A wrong number of rows is a caller's mistake and throws invalid_argument, which is not a
  // runtime_error, so callers can tell the two refusals apart.
  EXPECT_THROW(m.AdoptRows(Packed({{{1, 1}}})), std::invalid_argument)
      << "one row for two compounds";
}

TEST(SmfLoad, EthanolAndMethaneReadBack) {
  TSMFv2_object m;
  m.LoadFromFile(std::string(KORVANE_TEST_DATA) + "/ethanol_methane.smf");
  EXPECT_EQ(m.Title, "All fragments");
  EXPECT_EQ(m.CompoundCount(), 2);
  EXPECT_EQ(m.DescriptorCount(), 7);
  EXPECT_EQ(m.DescriptorNames, (std::vector<std::string>{"", "C-C", "C-O", "C-C-O", "C(C')",
                                                         "C(C'O')", "O(C')", "C()"}));
  EXPECT_EQ(Cells(m, 1), (CellList{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
  EXPECT_EQ(Cells(m, 2), (CellList{{7, 1}}));
  EXPECT_EQ(m.SdfFileName, std::string(KORVANE_TEST_DATA) + "/ethanol_methane.SDF");
  // Loading leaves the mode at 0, which means that no scaling has been chosen yet.
  EXPECT_EQ(m.ScalingMode, 0);
  m.ComputeColumnStatistics();
  m.SetScaling(1);
  // The compounds share no column: six counts of 1 stand against one, so seven squared differences
  // of 1 add up to 7.
  EXPECT_EQ(m.Distance(1, 2, 1, 0, 0.05), std::sqrt(7.0));
}

TEST_F(SmfFiles, NameLines) {
  std::string n29(29, 'a'), n30 = "b" + std::string(29, 'c'), n60(60, 'd');
  char buf[128];
  std::string text = "t\n3 4\nSet of Fragments.\n";
  // The number and its dot fill 7 characters and the eighth is skipped as a separator. A
  // 29-character name is padded with one blank there and survives whole; a 30-character name puts
  // its "b" there and loses it.
  for (auto [k, name] : {std::pair{1, n29}, {2, n30}}) {
    std::snprintf(buf, sizeof buf, "%6d.%30s\n", k, name.c_str());
    text += buf;
  }
  // Two blanks precede this name, yet its first 50 characters are kept, so the extra blank does
  // not use up any of the 50.
  text += "     3.  " + n60 + "\n";
  text += "ab\n";  // two characters: a name, empty
  text += "x\n";   // one character ends the block like an empty line
  text += "MATRIX\n1 1 \n\n4 2 \n";
  // The empty line between the rows is compound 2, because another row follows it.
  TSMFv2_object m;
  m.LoadFromFile(Write(text));
  EXPECT_EQ(m.DescriptorNames[1], n29);
  EXPECT_EQ(m.DescriptorNames[2], n30.substr(1));
  EXPECT_EQ(m.DescriptorNames[3], n60.substr(0, 50));
  EXPECT_EQ(m.DescriptorNames[4], "");
  EXPECT_EQ(Cells(m, 1), (CellList{{1, 1}}));
  EXPECT_TRUE(Cells(m, 2).empty());
  EXPECT_EQ(Cells(m, 3), (CellList{{4, 2}}));
}

TEST_F(SmfFiles, HarmlessEndsAreAccepted) {
  // Empty lines behind the last row are no compounds; empty rows are
  // compounds without counts; a file without a final line break loads too.
  TSMFv2_object a;
  // The last line holds a blank, so lines of white space behind the final row count as empty too.
  a.LoadFromFile(Write(Smf("2 3", 3, "1 1 \r\n2 2 \r\n\r\n\r\n \r\n")));
  EXPECT_EQ(a.CompoundCount(), 2);
  EXPECT_EQ(Cells(a, 2), (CellList{{2, 2}}));

  TSMFv2_object b;
  // Here the empty lines fall within the promised three compounds and so become rows 2 and 3.
  b.LoadFromFile(Write(Smf("3 3", 3, "3 5\r\n\r\n\r\n")));
  EXPECT_EQ(Cells(b, 1), (CellList{{3, 5}}));
  EXPECT_TRUE(Cells(b, 2).empty());
  EXPECT_TRUE(Cells(b, 3).empty());

  TSMFv2_object unbroken;
  unbroken.LoadFromFile(Write(Smf("2 3", 3, "1 1 \r\n2 2 ")));
  EXPECT_EQ(Cells(unbroken, 2), (CellList{{2, 2}}));

  TSMFv2_object c;
  c.LoadFromFile(Write(Smf("0 2", 2, "")));
  EXPECT_EQ(c.CompoundCount(), 0);
  // With no compounds the mean would be 0/0; the statistics must come out as 0 instead.
  c.ComputeColumnStatistics();
  EXPECT_EQ(c.ColumnMean[1], 0.0);
  EXPECT_EQ(c.ColumnDeviation[2], 0.0);
}

TEST_F(SmfFiles, CorruptionNamesFileAndLine) {
  // 3 names: the matrix starts on line 9.
  ExpectLoadError(Smf("2 3", 3, "1 1 \n4 1 \n"), 10, "Descriptor column 4 is outside 1..3");
  ExpectLoadError(Smf("2 3", 3, "0 1 \n"), 9, "outside 1..3");
  ExpectLoadError(Smf("2 3", 3, "1 1 \n\n2 1 \n"), 11, "More matrix lines than the 2 compounds");
  ExpectLoadError(Smf("2 3", 3, "1 1 \n3 1 2 1 \n"), 10, "columns must ascend");
  ExpectLoadError(Smf("2 3", 3, "1 1 2 \n"), 9, "List index out of bounds (3)");
  ExpectLoadError(Smf("2 3", 3, "1 1.5 \n"), 9, "'1.5' is not a valid integer value");
  ExpectLoadError(Smf("2 3", 4, ""), 7, "More descriptor names than the 3");
  // Cut short: the second compound's row is missing.
  TSMFv2_object cut;
  const std::string path = Write(Smf("2 3", 3, "1 1 \r\n"));
  try {
    cut.LoadFromFile(path);
    ADD_FAILURE() << "loaded without error";
  } catch (const EInputError& e) {
    EXPECT_NE(std::string(e.what()).find(path + ": the counts line promises 2 compounds, but the "
                                                "file holds only 1 compound row"),
              std::string::npos)
        << e.what();
  }
  // The single token has index 0, so the missing descriptor count is reported as index 1.
  ExpectLoadError(Smf("2", 0, ""), 2, "List index out of bounds (1)");
  ExpectLoadError(Smf("2000000000 3", 3, ""), 2, "at most 1000000");
}

TEST(SmfStatistics, MeanOverAllCompoundsDeviationOverStoredCells) {
  TSMFv2_object m = Matrix(3, {"1 2 3 7 ", "", "1 4 3 7 ", "3 7 "});
  // The mean is (2 + 0 + 4 + 0) / 4 = 1.5. The deviation adds squares for the two stored cells
  // alone but still divides by four compounds: (0.25 + 6.25) / 4 = 1.625. Counting the absent
  // zeros as well would give 2.75. Minimum and maximum likewise leave out the absent cells, hence
  // 2 and not 0.
  EXPECT_EQ(m.ColumnMean[1], 1.5);
  EXPECT_EQ(m.ColumnDeviation[1], std::sqrt(1.625));
  EXPECT_EQ(m.ColumnMinimum[1], 2.0);
  EXPECT_EQ(m.ColumnMaximum[1], 4.0);
  EXPECT_EQ(m.ColumnMin(1), 2.0);
  EXPECT_EQ(m.ColumnMax(1), 4.0);
  // Column 3 in three of four compounds, all 7.
  EXPECT_EQ(m.ColumnMean[3], 5.25);
  EXPECT_EQ(m.ColumnMinimum[3], 7.0);
  // Column 2 has no cell: everything 0.
  EXPECT_EQ(m.ColumnMin(2), 0.0);
  EXPECT_EQ(m.ColumnMax(2), 0.0);
  EXPECT_EQ(m.ColumnMean[2], 0.0);
  EXPECT_EQ(m.ColumnDeviation[2], 0.0);

  TSMFv2_object all = Matrix(1, {"1 5", "1 5", "1 5"});
  EXPECT_EQ(all.ColumnMean[1], 5.0);
  EXPECT_EQ(all.ColumnDeviation[1], 0.0);
  EXPECT_EQ(all.ColumnMinimum[1], 5.0);
  EXPECT_EQ(all.ColumnMaximum[1], 5.0);
}

TEST(SmfDistance, WorkedExample) {
  TSMFv2_object m = Matrix(8, {"3 2 7 1 ", "3 1 5 4 "});
  // The differences in columns 3, 5 and 7 are 1, -4 and 1: their squares add up to 18 for metric
  // 1, and their absolute values to 6 for metric 2.
  EXPECT_EQ(m.Distance(1, 2, 1, 0, 0.05), std::sqrt(18.0));
  EXPECT_EQ(m.Distance(2, 1, 1, 0, 0.05), std::sqrt(18.0));
  EXPECT_EQ(m.Distance(1, 2, 2, 0, 0.05), 6.0);
  // The product sum is 2 * 1 = 2 and the square sums are 5 and 17, so the similarity is 2 / (5 +
  // 17 - 2) = 0.1. Metric 3 is 1 minus that.
  EXPECT_DOUBLE_EQ(m.TanimotoSimilarity(1, 2, 1), 0.1);
  EXPECT_DOUBLE_EQ(m.Distance(1, 2, 3, 0, 0.05), 0.9);
  // With the fourth argument at 1, the distance is divided by similarity plus the last argument,
  // here 0.1 + 0.05. That term keeps the divisor above zero when two compounds have nothing in
  // common.
  EXPECT_DOUBLE_EQ(m.Distance(1, 2, 1, 1, 0.05), std::sqrt(18.0) / 0.15);
  EXPECT_EQ(m.RawValue(1, 7), 1.0);
  EXPECT_EQ(m.RawValue(1, 5), 0.0);
  EXPECT_EQ(m.RawValue(9, 3), 0.0);
  // The division by similarity is refused for metric 2.
  EXPECT_THROW(m.Distance(1, 2, 2, 1, 0.05), std::invalid_argument);
}

TEST(SmfDistance, EmptyAndIdenticalCompounds) {
  TSMFv2_object m = Matrix(4, {"", "", "1 3 4 4 ", "1 3 4 4 ", "2 0 "});
  EXPECT_EQ(m.Distance(1, 2, 1, 0, 0.05), 0.0);
  EXPECT_EQ(m.Distance(1, 2, 2, 0, 0.05), 0.0);
  // 0/0 would be no number: two compounds without counts are alike.
  EXPECT_EQ(m.TanimotoSimilarity(1, 2, 1), 1.0);
  EXPECT_EQ(m.Distance(1, 2, 3, 0, 0.05), 0.0);
  EXPECT_EQ(m.Distance(1, 2, 1, 1, 0.05), 0.0);
  EXPECT_EQ(m.TanimotoSimilarity(1, 5, 1), 1.0);  // explicit zero count only
  EXPECT_EQ(m.Distance(3, 4, 1, 0, 0.05), 0.0);
  EXPECT_EQ(m.TanimotoSimilarity(3, 4, 1), 1.0);
  // Against an empty compound the distance is the length of the other row, sqrt(9 + 16) = 5, and
  // the similarity is 0 / 25.
  EXPECT_EQ(m.Distance(1, 3, 1, 0, 0.05), 5.0);
  EXPECT_EQ(m.TanimotoSimilarity(1, 3, 1), 0.0);
}

TEST(SmfDistance, ScalingModes) {
  // Column 1: counts 2 and 4 in two of four compounds (mean 1.5, deviation
  // sqrt(1.625), min 2, max 4); column 2: 3 in every compound (deviation 0,
  // min = max).
  const std::vector<std::string> rows = {"1 2 2 3 ", "2 3 ", "1 4 2 3 ", "2 3 "};
  struct Case {
    int mode;
    double column1Of2;  // ScaledValue of 2 in column 1
    double column2Of5;  // of 5 in column 2
  };
  // For the value 2 in column 1, mode 2 subtracts the mean (0.5), mode 3 also divides by the
  // deviation, and modes 4 and 5 map min..max to -1..1 and 0..1, so the minimum gives -1 and 0.
  // Column 2 has no spread, and modes 4 and 5 then return the middle of their range, 0 and 0.5,
  // instead of dividing by zero.
  const Case cases[] = {
      {1, 2.0, 5.0},  {2, 0.5, 2.0}, {3, 0.5 / std::sqrt(1.625), 2.0},  // deviation 0: v - mean
      {4, -1.0, 0.0}, {5, 0.0, 0.5}, {0, 2.0, 5.0},  // before SetScaling: unscaled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TSMFv2_object m = Matrix(2, rows, c.mode);
    EXPECT_DOUBLE_EQ(m.ScaledValue(1, 1, 1, 2.0), c.column1Of2);
    EXPECT_DOUBLE_EQ(m.ScaledValue(1, 2, 1, 5.0), c.column2Of5);
    // With the third argument 0 the passed 99 is ignored and the stored count of compound 3, which
    // is 4, is scaled.
    EXPECT_EQ(m.ScaledValue(3, 1, 0, 99.0), m.ScaledValue(3, 1, 1, 4.0));
    // Compounds 1 and 2: column 1 alone from 1, column 2 as a pair.
    double t1 = m.ScaledValue(1, 1, 1, 2.0);
    // A column missing from one compound adds the other's scaled value alone; the missing count is
    // not scaled as 0. In mode 2 column 1 gives 0.5, not 0.5 - (-1.5) = 2.
    double pair = m.ScaledValue(1, 2, 1, 3.0) - m.ScaledValue(2, 2, 1, 3.0);
    EXPECT_DOUBLE_EQ(m.Distance(1, 2, 1, 0, 0.05), std::sqrt(t1 * t1 + pair * pair));
    EXPECT_DOUBLE_EQ(m.Distance(1, 2, 2, 0, 0.05), std::fabs(t1) + std::fabs(pair));
  }
}

TEST(SmfDistance, FastEuclideanMatchesTheRunningSumToTheBit) {
  // Reference: the merge written out step by step, one rounding per addition.
  auto reference = [](std::span<const SparseCell> a, std::span<const SparseCell> b) {
    double sum = 0.0;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
      double t;
      if (i >= a.size()) {
        t = b[j++].Count;
      } else if (j >= b.size()) {
        t = a[i++].Count;
      } else if (a[i].Column == b[j].Column) {
        // Converting before subtracting rules out integer overflow for counts that lie far apart.
        t = static_cast<double>(a[i++].Count) - static_cast<double>(b[j++].Count);
      } else if (a[i].Column < b[j].Column) {
        t = a[i++].Count;
      } else {
        t = b[j++].Count;
      }
      // The volatile store rounds the running sum to a double at each step, so it cannot be
      // carried on in a wider register and end in other bits.
      volatile double stored = sum + t * t;
      sum = stored;
    }
    return std::sqrt(sum);
  };
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> count(-3, 2000000000);
  // Odd trials draw counts up to 2000000000, whose squares exceed what a double holds exactly, so
  // the order of additions shows in the result. Even trials stay within 0..8, where the sums are
  // exact.
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<SparseCell> a, b;
    for (int col = 1; col <= 40; ++col) {
      if (rng() % 3 == 0)
        a.push_back({col, trial % 2 ? count(rng) : static_cast<int>(rng() % 9)});
      if (rng() % 3 == 0)
        b.push_back({col, trial % 2 ? count(rng) : static_cast<int>(rng() % 9)});
    }
    double fast = TSMFv2_object::EuclideanCounts(a, b);
    double ref = reference(a, b);
    // Comparing bytes allows no tolerance and would even tell 0.0 from -0.0.
    ASSERT_EQ(std::memcmp(&fast, &ref, sizeof fast), 0) << "trial " << trial;
    const PackedCellRows packed = Packed({a, b});
    double fromPacked = TSMFv2_object::EuclideanCounts(packed.Row(0), packed.Row(1));
    ASSERT_EQ(std::memcmp(&fromPacked, &ref, sizeof fast), 0) << "packed, trial " << trial;
  }
}

TEST(SmfDistance, DenseRowGivesTheMergedDistanceToTheBit) {
  // Small counts take the integer route, huge ones (squares past 2^51) and
  // scaled matrices the merge; every pair must match Distance() exactly.
  std::mt19937 rng(11);
  // Variant 0 has small counts, variant 1 mixes in huge ones, and variant 2 repeats the small ones
  // under scaling mode 3.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    std::vector<std::string> rows;
    for (int r = 0; r < 60; ++r) {
      std::string line;
      for (int col = 1; col <= 30; ++col) {
        if (rng() % 4 != 0)
          continue;
        long long count = static_cast<long long>(rng() % 7) - 1;
        if (variant == 1 && rng() % 10 == 0)
          count = 2000000000LL - static_cast<long long>(rng() % 99);
        line += std::to_string(col) + " " + std::to_string(count) + " ";
      }
      // Rows 3, 10, 17 and so on repeat the row before them, so distances of exactly 0 also occur
      // between different compounds.
      rows.push_back(r % 7 == 3 ? rows.empty() ? "" : rows.back() : line);
    }
    TSMFv2_object m = Matrix(30, rows, variant == 2 ? 3 : 1);
    // One object serves all 60 rows in turn, so anything SetRow left behind from the previous
    // compound would show up in the next one's distances.
    SmfDistanceRow row(m);
    for (int i = 1; i <= 60; ++i) {
      row.SetRow(i);
      for (int j = 1; j <= 60; ++j) {
        double fast = row.To(j);
        double merged = m.Distance(i, j, 1, 0, 0.05);
        ASSERT_EQ(std::memcmp(&fast, &merged, sizeof fast), 0) << i << " " << j;
      }
    }
  }
}

}  // namespace
}  // namespace korvane
