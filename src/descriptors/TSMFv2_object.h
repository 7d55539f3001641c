#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "descriptors/PackedCellRows.h"
#include "descriptors/PackedRow.h"
#include "descriptors/SparseCell.h"

namespace korvane {

// One SMF file in memory: for every compound, the counts of the descriptors
// its matrix line lists, in ascending column order (as read) and packed
// (PackedCellRows), so a pairwise distance is one merge of two short sorted
// runs and a million compounds fit in a few hundred megabytes.
//
// Only sparse integer counts (kind 1) are held; no file layout exists for the
// dense real-valued kinds, so `DescriptorKind` stays 1.
class TSMFv2_object {
 public:
  TSMFv2_object() = default;

  // Line 1 of the file.
  std::string Title;
  // Index k holds the name of descriptor k; index 0 is not used.
  std::vector<std::string> DescriptorNames;
  // The SMF path with its extension replaced by ".SDF".
  std::string SdfFileName;
  // 0 until SetScaling; read by ScaledValue.
  std::int32_t ScalingMode = 0;
  // When true every listed count is read as 1 (set before LoadFromFile).
  bool PresenceOnly = false;
  // 1 = sparse integer counts only.
  std::uint8_t DescriptorKind = 1;
  // Per-descriptor statistics, index 1..DescriptorCount(); filled by
  // ComputeColumnStatistics.
  std::vector<double> ColumnMinimum;
  std::vector<double> ColumnMaximum;
  std::vector<double> ColumnMean;
  std::vector<double> ColumnDeviation;

  // Reads an SMF file. Errors raise EInputError naming the file and line, with
  // the message users know ("'x' is not a valid integer value", "List index
  // out of bounds (3)") or one saying what is wrong; what was read before the
  // error stays in the object.
  void LoadFromFile(const std::string& path);

  // N and D from the counts line; sizes the arrays. Counts above `limit` are
  // refused before anything is allocated.
  void ParseCounts(std::string_view line, std::int64_t limit = kDefaultCountLimit);
  // The cells of compound r from its matrix line: column/count pairs, the
  // pair count being half the token count rounded half to even.
  void ParseRow(std::int32_t r, std::string_view line);
  // The descriptor name LoadFromFile takes from a name line.
  static std::string NameOfLine(std::string_view line);
  // All matrix lines at once, as cells already in number form: compound r
  // (1-based) gets rows.Row(r - 1), which must be the pairs its matrix line
  // would list. The checks and sums are those of ParseRow, so the object ends
  // up as loading the lines would leave it. Call after ParseCounts;
  // rows.Count() must be the compound count.
  void AdoptRows(PackedCellRows rows);

  std::int32_t CompoundCount() const { return nCompounds_; }
  // By DescriptorKind: 1 -> sparse, 2 -> dense, 3 -> both.
  std::int32_t DescriptorCount() const;
  std::int32_t SparseCount() const { return nSparse_; }

  // Smallest / largest stored count of descriptor k; 0.0 for a descriptor
  // without any cell (or outside 1..D).
  double ColumnMin(std::int32_t k) const;
  double ColumnMax(std::int32_t k) const;
  void ComputeColumnStatistics();
  void SetScaling(std::int32_t mode) { ScalingMode = mode; }

  // Stored count of descriptor k in compound r (the last cell wins), 0.0 when
  // it has none.
  double RawValue(std::int32_t r, std::int32_t k) const;
  // The value scaled by ScalingMode (modes 1 to 5; any other mode leaves it
  // unscaled). useGiven = 1 scales `given`, otherwise RawValue(r, k).
  double ScaledValue(std::int32_t r, std::int32_t k, std::uint8_t useGiven, double given) const;
  // Metric 1/Weighted 0 Euclidean, 2/0 Manhattan, 1/1 Euclidean weighted by
  // 1 / (Tanimoto + offset), 3/0 one minus Tanimoto. Other combinations throw
  // std::invalid_argument.
  double Distance(std::int32_t a, std::int32_t b, std::int32_t metric, std::int32_t weighted,
                  double offset) const;
  // Tanimoto coefficient of the stored counts (mode 1 is the only one); two
  // compounds without any non-zero count are alike: 1.
  double TanimotoSimilarity(std::int32_t a, std::int32_t b, std::int32_t mode = 1) const;

  // The cells of compound r in ascending column order; empty outside 1..N.
  PackedRow RowCells(std::int32_t r) const {
    if (r < 1 || r > nCompounds_)
      return {};
    return rows_.Row(r - 1);
  }
  std::int64_t CellCount() const { return rows_.CellCount(); }

  // Sum of the squared counts of compound r, exact, or -1 when it reaches
  // kExactSquareLimit (then sums of two rows might not be exact in a double).
  // 0 outside 1..N.
  std::int64_t RowSquareSum(std::int32_t r) const {
    if (r < 1 || r > nCompounds_)
      return 0;
    return rowSquares_[r];
  }
  static constexpr std::int64_t kExactSquareLimit = std::int64_t{1} << 51;

  // The Euclidean distance between two count vectors given by their cells in
  // ascending column order: a descriptor in one only adds its count squared,
  // one in both the squared difference; the running sum is an 8-byte real
  // after every addition, in merge order. Every unscaled SMF distance (the
  // analysis loop, the large-set duplicate finder) goes through here, so they
  // agree to the bit.
  template <class RowA, class RowB>
  static double EuclideanCounts(const RowA& a, const RowB& b) {
    auto pa = a.begin();
    auto pb = b.begin();
    const auto ea = a.end();
    const auto eb = b.end();
    double sum = 0.0;
    // Branch-free step: the columns decide which side advances and which
    // counts enter the difference; a column in one row only meets a 0.
    while (pa != ea && pb != eb) {
      const SparseCell ca = *pa, cb = *pb;
      const bool takeA = ca.Column <= cb.Column, takeB = cb.Column <= ca.Column;
      // Masks instead of conditionals; the integer difference of two int32
      // counts is exact, as is its conversion.
      const std::int64_t va =
          static_cast<std::int64_t>(ca.Count) & -static_cast<std::int64_t>(takeA);
      const std::int64_t vb =
          static_cast<std::int64_t>(cb.Count) & -static_cast<std::int64_t>(takeB);
      const double d = static_cast<double>(va - vb);
      sum += d * d;
      if (takeA)
        ++pa;
      if (takeB)
        ++pb;
    }
    for (; pa != ea; ++pa) {
      const double v = (*pa).Count;
      sum += v * v;
    }
    for (; pb != eb; ++pb) {
      const double v = (*pb).Count;
      sum += v * v;
    }
    return std::sqrt(sum);
  }

  static constexpr std::int64_t kDefaultCountLimit = 100'000'000;

 private:
  void CheckColumn(std::int32_t column, std::int32_t previous) const;
  static void AddSquare(std::int64_t& squares, std::int32_t count);
  double Scale(std::int32_t k, double v) const;
  double ScaledEuclideanSum(std::int32_t a, std::int32_t b) const;

  std::int32_t nCompounds_ = 0;
  std::int32_t nSparse_ = 0;
  std::int32_t nTotal_ = 0;
  std::int32_t nDense_ = 0;

  // Compound r's cells are rows_.Row(r - 1).
  PackedCellRows rows_;
  std::vector<std::int64_t> rowSquares_;
  // The line ParseRow is reading.
  std::vector<SparseCell> parsed_;
};

}  // namespace korvane
