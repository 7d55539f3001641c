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
#include "descriptors/PackedCellRows.h"
#include "descriptors/PackedRow.h"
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
  // Whether BuildSmfFile tells column names apart by letter case (the
  // structure and parent levels) or compares them as the vocabulary does.
  bool CaseSensitiveNames = false;

  void BuildSmfFile(const std::string& TmpFileName, const std::string& SmfFileName,
                    const std::vector<std::string>& FragmentNames, std::int32_t Compounds,
                    bool Rebuild, ProgressSink* Progress, const std::string& Title);

  // The counts of one compound's distinct exact fragment texts, kept as a
  // row of PackedCellRows: a cell's Column is the text's number in Texts
  // plus 1, its Count how many of the compound's lines the text is. Texts
  // that stand for one column (case variants) add up there.
  static constexpr std::int32_t kTextColumnOffset = 1;

  // BuildSmfFile (Rebuild true) from counts kept in memory instead of a
  // fragment-list file: row k (0-based) of TextRows holds compound k + 1's
  // texts, so Compounds is TextRows.Count(). Texts gives each text number's
  // exact text; a text's column is the one the fragment-list file route gives
  // it, so the file written is the same byte for byte.
  void BuildSmfFromCounts(const std::vector<std::string_view>& Texts,
                          const PackedCellRows& TextRows, const std::string& SmfFileName,
                          const std::vector<std::string>& FragmentNames, ProgressSink* Progress,
                          const std::string& Title);

  // The matrix lines BuildSmfFromCounts writes, not yet written: row k
  // (0-based) is compound k + 1's. The text rows are freed as they are
  // used, so the two are never held whole at once. Progress (may be null) is
  // only asked whether to stop.
  static PackedCellRows RowsFromCounts(const std::vector<std::string_view>& Texts,
                                       PackedCellRows TextRows,
                                       const std::vector<std::string>& FragmentNames,
                                       ProgressSink* Progress);

  // RowsFromCounts in two steps, so that the texts and the names can be
  // let go before the rows are made: each text's column (0: none), and the
  // column of the closing line every non-empty block adds.
  struct TextColumns {
    std::vector<std::int32_t> ColumnOf;
    std::int32_t ClosingColumn = 0;
    std::int32_t Columns = 0;
  };
  static TextColumns ColumnsOfTexts(const std::vector<std::string_view>& Texts,
                                    const std::vector<std::string>& FragmentNames,
                                    bool caseSensitive = false);
  static PackedCellRows RowsFromCounts(const TextColumns& Columns, PackedCellRows TextRows,
                                       ProgressSink* Progress);

  // Writes an SMF file (under a temporary name, renamed when complete) whose
  // matrix line k lists the cells Row(k) gives, k = 1..Compounds.
  void WriteSmfRows(const std::string& SmfFileName, const std::string& Title,
                    const std::vector<std::string>& FragmentNames, std::int32_t Compounds,
                    const std::function<PackedRow(std::int32_t)>& Row, ProgressSink* Progress);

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
