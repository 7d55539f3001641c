#pragma once
// The fragment vocabulary two sets of records are compared in: a collection's
// columns, to which the fragments of new records are mapped by their texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "descriptors/PackedCellRows.h"
#include "descriptors/TSMFv2_object.h"

namespace korvane {

// Columns 1..Count(), each a fragment text. Texts are compared as the SMF
// vocabulary of the level compares them: without letter case for records
// read as written ("CA(O'O')" and "Ca(O'O')" are one column there), exactly
// for the structure and parent levels (where "CO" is not "Co").
class FragmentColumns {
 public:
  explicit FragmentColumns(bool caseSensitive = true) : caseSensitive_(caseSensitive) {}

  std::int32_t Count() const { return static_cast<std::int32_t>(names_.size()); }
  bool CaseSensitive() const { return caseSensitive_; }
  // The text of column k (1-based).
  const std::string& Name(std::int32_t k) const { return names_[static_cast<std::size_t>(k - 1)]; }

  // The column of `name`, added at the end when it is new.
  std::int32_t ColumnOf(const std::string& name);
  // The column of `name`, or 0 when there is none.
  std::int32_t Find(std::string_view name) const;

  // The rows of `matrix` in these columns: its names are looked up (new ones
  // added), each row re-sorted by the new columns. Row r of the result is
  // compound r + 1 of the matrix.
  PackedCellRows Adopt(const TSMFv2_object& matrix);

  // The record key of a row in these columns: 32 hex digits of a hash of its
  // texts (as compared here) with their counts, in byte order of the texts,
  // so two rows have one key exactly when their counts are equal, whatever
  // the columns' order. (For one row: it orders the whole vocabulary.)
  std::string KeyOf(PackedRow row) const;
  // The same for many rows: `order` is ByteOrder() of these columns, made
  // once, so that a row's texts are put in order by their ranks.
  std::string KeyOf(PackedRow row, const std::vector<std::int32_t>& order) const;
  // Each column's rank (index k - 1) in the byte order of its compared text.
  std::vector<std::int32_t> ByteOrder() const;

 private:
  std::string Compared(std::string_view name) const;

  bool caseSensitive_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, std::int32_t> byName_;
};

}  // namespace korvane
