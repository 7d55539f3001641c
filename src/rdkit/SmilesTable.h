#pragma once

// A SMILES file or a table with a SMILES column turned into SD text, so that
// every reader of the system reads its rows as ordinary records: each row
// becomes one record whose MOL block RDKit writes from the SMILES (stereo and
// isotopes as written; 2D coordinates only where the block needs them to
// hold stereo, all zero otherwise), titled with the row's title, with the
// row's other cells as data items. The rows' places in the source are kept
// (TableRows) for the cleaned copy and for messages.
//
// Repeat-heavy files repeat their SMILES: each distinct text is parsed once
// while a bounded cache holds its block.

#include <cstdint>
#include <string>

#include "core/ProgressSink.h"
#include "sdf/InputFormat.h"
#include "sdf/TableRows.h"

namespace korvane {

class SmilesTable {
 public:
  struct Options {
    std::string SmilesColumn;  // "": found by name (ColumnNames)
    std::string TitleColumn;   // "": found by name
    // A row RDKit cannot read becomes a record without the end of its MOL
    // block (the readers' bad record) and is listed in TableRows::Bad;
    // otherwise it stops the conversion.
    bool SkipBad = false;
    // Only the rows that start in [RowsFrom, RowsTo) become records (the
    // header row is read all the same): a cluster's task converts its own
    // byte range, not the whole file.
    std::uint64_t RowsFrom = 0;
    std::uint64_t RowsTo = UINT64_MAX;
  };

  // Writes the SD text of `readPath` (of `format`, not Sdf) to `sdPath`.
  // `shownPath` names the file in errors. Throws EInputError naming the file
  // and the line: no SMILES column (or none of the given name), a row RDKit
  // cannot read (unless SkipBad), a quoted cell the file ends inside.
  static TableRows WriteSdf(const std::string& readPath, const std::string& shownPath,
                            InputFormat format, const Options& options, const std::string& sdPath,
                            ProgressSink* progress = nullptr);
};

}  // namespace korvane
