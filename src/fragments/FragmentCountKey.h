#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fragments/FragmentList.h"

namespace korvane {

// What a record's fragments say of it without any vocabulary, for finding
// duplicates over many files and machines at once: the distinct fragment
// texts with their counts, each text folded as the vocabulary compares names
// (the 26 ASCII letters without case, every other byte as it is), in byte
// order of the folded texts.
//
//   FragmentCountKey key;
//   key.Make({&sequences, &centred});
//   key.KeyText();     // 32 hex digits: equal exactly when the counts are
//   key.Norm();        // the length of the count vector
//   key.VectorText();  // "column:count,...": columns are hashes of the texts
//
// Exact `find` pairs two records when their SMF rows are the same, and a row
// counts each text in the column the vocabulary gives it. The vocabulary
// compares names without case, but its string hash (kept for the column
// order of earlier SMF files) only finds a case variant that sits in the
// same bucket: two texts that differ only in letter case ("CA(O'O')" and
// "Ca(O'O')") share a column in one file and not in another, depending on
// every name the file holds. This key always folds them together. It can
// thus disagree with `find` on one file only when that file has fragment
// texts differing only in case and the hash kept them apart. None of the
// test fixtures nor the generated bench sets holds such texts, and the
// driver warns when the inputs do (keys --texts lists them per range).
//
// The key is 128 bits of a hash of that canonical list, so unequal counts
// share a key by chance with probability about 2^-128 per pair. Columns of
// the vector are 64-bit hashes of the folded texts; the Euclidean distance
// of two vectors is that of their SMF rows unless two of the texts of a
// pair of records share a column hash (about 2^-64 per pair of texts).
class FragmentCountKey {
 public:
  struct Cell {
    std::uint64_t column;
    std::int32_t count;
  };

  // The record's fragment texts, all lists together. With foldCase false
  // (structures read as chemists read them, where "CO" is not "Co") texts
  // count as they are, and the key agrees with `find` on every file.
  void Make(std::initializer_list<const FragmentList*> lists, bool foldCase = true);

  std::string KeyText() const;
  double Norm() const { return norm_; }
  // "cccccccccccccccc:n,..." with 16 hex digits per column, columns ascending.
  std::string VectorText() const;
  const std::vector<Cell>& Cells() const { return cells_; }
  // Distinct (folded) texts with their counts, in byte order.
  const std::vector<std::pair<std::string, std::int32_t>>& Counts() const { return counts_; }

  // A text as the vocabulary compares it.
  static std::string Folded(std::string_view text);
  // 128 bits of the hash of `bytes`, as two 64-bit halves.
  static void Hash128(std::string_view bytes, std::uint64_t& low, std::uint64_t& high);
  // One text with its count in the bytes a key hashes (texts in byte order):
  // its length, the text and the count, lengths and counts as 4 bytes
  // little-endian, so no two lists of texts give the same bytes.
  static void AppendCanonical(std::string& out, std::string_view text, std::int32_t count);
  // The key of canonical bytes' hash halves: 32 hex digits, high half first.
  static std::string KeyTextOf(std::uint64_t low, std::uint64_t high);

 private:
  std::vector<std::pair<std::string, std::int32_t>> counts_;
  std::vector<Cell> cells_;
  std::uint64_t low_ = 0;
  std::uint64_t high_ = 0;
  double norm_ = 0.0;
};

}  // namespace korvane
