#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProgressSink.h"
#include "core/TextFileReader.h"
#include "descriptors/SparseCell.h"
#include "fragments/IoSMF.h"

namespace korvane {

// Turns a fragment-list file (each compound's fragment lines, closed by a
// "$$$$" line) into an SMF file: one column per fragment name, one matrix
// line per compound with the counts of the names it holds.
class IoSMFReader : public IoSMF {
 public:
  IoSMFReader() = default;
  ~IoSMFReader() override;
  IoSMFReader(const IoSMFReader&) = delete;
  IoSMFReader& operator=(const IoSMFReader&) = delete;

  // Writes SmfFileName from TmpFileName with the columns of FragmentNames (in
  // that order) and Title as line 1. Compounds is the count written on line 2;
  // 0 counts the blocks of the fragment-list file. With Rebuild false an
  // existing SMF file is opened as it is. The file is written under a
  // temporary name and renamed when complete, so a failed build leaves the
  // previous file in place. On return SmfText() is open on the SMF file.
  // Progress may be null; a cancel request stops the build (ECancelled).
  void BuildSmfFile(const std::string& TmpFileName, const std::string& SmfFileName,
                    const std::vector<std::string>& FragmentNames, std::int32_t Compounds,
                    bool Rebuild, ProgressSink* Progress, const std::string& Title);

  // One distinct exact fragment text of a compound and how many of the
  // compound's lines it is: a cell whose Column holds the text's number in
  // Texts (0, 1, ...) until RowsFromCounts makes it an SMF column. Being
  // cells already, the counts become the matrix where they lie.
  using TextCount = SparseCell;

  // BuildSmfFile (Rebuild true) from counts kept in memory instead of a
  // fragment-list file: compound k (0-based) holds Pairs[RowEnds[k-1] ..
  // RowEnds[k]) (from 0 for the first), one row per compound, so Compounds
  // must be RowEnds.size(). Texts gives each text number's exact text; a
  // text's column is the one the fragment-list file route gives it, so the
  // file written is the same byte for byte.
  void BuildSmfFromCounts(const std::vector<std::string_view>& Texts,
                          const std::vector<std::uint64_t>& RowEnds,
                          const std::vector<TextCount>& Pairs, const std::string& SmfFileName,
                          const std::vector<std::string>& FragmentNames, ProgressSink* Progress,
                          const std::string& Title);

  // The matrix lines of an SMF file as cells: row k (1-based) holds
  // Cells[RowEnds[k - 2] .. RowEnds[k - 1]) (from 0 for the first), each
  // column once, columns ascending.
  struct SmfRows {
    std::vector<SparseCell> Cells;
    std::vector<std::uint64_t> RowEnds;

    std::span<const SparseCell> Row(std::int32_t k) const {
      const std::uint64_t begin = k > 1 ? RowEnds[static_cast<std::size_t>(k) - 2] : 0;
      return {Cells.data() + begin, RowEnds[static_cast<std::size_t>(k) - 1] - begin};
    }
  };

  // The matrix lines BuildSmfFromCounts writes, not yet written; the cells
  // take the room of Pairs (move it in to spare a copy). Progress (may be
  // null) is only asked whether to stop.
  static SmfRows RowsFromCounts(const std::vector<std::string_view>& Texts,
                                const std::vector<std::uint64_t>& RowEnds,
                                std::vector<TextCount> Pairs,
                                const std::vector<std::string>& FragmentNames,
                                ProgressSink* Progress);

  // Writes an SMF file (under a temporary name, renamed when complete) whose
  // matrix line k lists the cells Row(k) gives, k = 1..Compounds.
  void WriteSmfRows(const std::string& SmfFileName, const std::string& Title,
                    const std::vector<std::string>& FragmentNames, std::int32_t Compounds,
                    const std::function<std::span<const SparseCell>(std::int32_t)>& Row,
                    ProgressSink* Progress);

  // The name line of a column as the SMF file holds it (no line end).
  static std::string NameLine(std::int32_t column, std::string_view name);

  void CloseSmf();

  // Orders the (column, count) pairs of a matrix line by column; every token
  // of the result is followed by one blank.
  static std::string SortPairs(std::string_view line);
  // The tokens of a line by the shared token rule.
  static std::vector<std::string> SplitBlanks(std::string_view line);

  bool IsOpen() const { return SmfText_ != nullptr; }
  TextFileReader* SmfText() { return SmfText_.get(); }
  const std::string& SmfFileName() const { return SmfFileName_; }
  std::int32_t RowCount() const { return RowCount_; }
  std::int32_t ColumnCount() const { return ColumnCount_; }

 private:
  void ReopenWritten(const std::string& SmfFileName);

  std::unique_ptr<TextFileReader> SmfText_;
  std::string SmfFileName_;
  std::int32_t RowCount_ = 0;
  std::int32_t ColumnCount_ = 0;
};

}  // namespace korvane
