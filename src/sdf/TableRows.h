#pragma once

// Where each record read from a SMILES file or a table came from: the row's
// bytes and line in the source file, and where the record stands in the SD
// text made of it. A cleaned copy takes the rows' bytes from here; a message
// about a line of the SD text is turned into one about the source's line.

#include <cstdint>
#include <string>
#include <vector>

#include "sdf/InputFormat.h"

namespace korvane {

class TableRows {
 public:
  // A row RDKit could not read (it is a record that takes part in no pair).
  struct BadRow {
    std::int32_t Compound = 0;
    std::int64_t Line = 0;
    std::string Title;
    std::string Reason;
  };

  std::string SourcePath;  // the file read (a decompressed copy, maybe)
  InputFormat Format;

  // Record k (1-based) at index k - 1.
  void Add(std::uint64_t offset, std::uint64_t end, std::int64_t line, std::int64_t sdLine) {
    Offsets_.push_back(offset);
    Ends_.push_back(end);
    Lines_.push_back(line);
    SdLines_.push_back(sdLine);
  }
  std::int32_t Count() const { return static_cast<std::int32_t>(Offsets_.size()); }
  std::uint64_t Offset(std::int32_t n) const { return Offsets_[Index(n)]; }
  std::uint64_t End(std::int32_t n) const { return Ends_[Index(n)]; }
  std::int64_t Line(std::int32_t n) const { return Lines_[Index(n)]; }

  // The source line of the record that holds line `sdLine` of the SD text
  // (0 when no record does).
  std::int64_t SourceLineOf(std::int64_t sdLine) const;

  std::vector<BadRow> Bad;

 private:
  static std::size_t Index(std::int32_t n) { return static_cast<std::size_t>(n - 1); }

  std::vector<std::uint64_t> Offsets_;
  std::vector<std::uint64_t> Ends_;
  std::vector<std::int64_t> Lines_;
  std::vector<std::int64_t> SdLines_;
};

}  // namespace korvane
