/*
 * Turns each row into an SD record in batches, so parsing runs on several threads while the output
 * keeps file order. Each pass reads up to 4096 rows in the wanted byte range, gathers the distinct
 * SMILES the cache lacks, makes their MOL blocks in parallel, and then writes the records one by
 * one. Only after that are the new blocks moved into the cache, because the records still point at
 * them. The returned TableRows ties each record number to its source bytes and its line in the SD
 * text.
 */
#include "rdkit/SmilesTable.h"

#include <GraphMol/Conformer.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include <memory>
#include <unordered_map>

#include "core/ChunkedWork.h"
#include "core/EInputError.h"
#include "core/Rounding.h"
#include "core/ThreadCount.h"
#include "core/TextFileWriter.h"
#include "sdf/ColumnNames.h"
#include "sdf/DelimitedRows.h"

namespace korvane {

namespace {

// Block text held for repeated SMILES; past this no more is added.
constexpr std::size_t kCacheBytes = std::size_t{128} << 20;
// Rows read before their new SMILES are made into blocks, in parallel.
constexpr std::size_t kBatchRows = 4096;

// The end index stops at the start index, so a cell of nothing but white space gives an empty
// string.
std::string Trimmed(const std::string& s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n'))
    ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n'))
    --b;
  return s.substr(a, b - a);
}

// A cell as one SD line: its line breaks become blanks.
std::string OneLine(const std::string& s) {
  // A line break left inside a value could put a blank line or "$$$$" into the record and end the
  // item or the record early. Trimming first drops the outer breaks; the inner ones are replaced
  // one for one, so "a\r\nb" becomes "a", two blanks, "b".
  std::string line = Trimmed(s);
  for (char& c : line) {
    if (c == '\r' || c == '\n')
      c = ' ';
  }
  return line;
}

// Decides whether BlockOf needs real coordinates. It must run after assignStereochemistry, which
// clears the chiral tags of atoms that are not stereo centres: the mark in "C[C@H](C)O" then no
// longer forces a layout.
bool HasStereo(const RDKit::ROMol& mol) {
  for (const RDKit::Atom* atom : mol.atoms()) {
    if (atom->getChiralTag() != RDKit::Atom::CHI_UNSPECIFIED)
      return true;
  }
  for (const RDKit::Bond* bond : mol.bonds()) {
    // STEREONONE and STEREOANY are the lowest values of the enum, so anything above them is a
    // fixed configuration.
    if (bond->getStereo() > RDKit::Bond::STEREOANY)
      return true;
  }
  return false;
}

// The MOL block of a SMILES without its title line ("" and `reason` set
// when RDKit cannot read it).
std::string BlockOf(const std::string& smiles, std::string& reason) {
  std::unique_ptr<RDKit::RWMol> mol;
  try {
    RDKit::SmilesParserParams params;
    // The parser only builds the graph here; sanitizing follows as its own step, and its exception
    // carries the reason into the message below.
    params.sanitize = false;
    mol.reset(RDKit::SmilesToMol(smiles, params));
    if (!mol) {
      reason = "RDKit cannot parse the SMILES \"" + smiles + "\"";
      return {};
    }
    RDKit::MolOps::sanitizeMol(*mol);
    RDKit::MolOps::assignStereochemistry(*mol, true, true);
    // Wedges need coordinates; a block without stereo needs none, and
    // laying one out is most of the cost.
    if (!HasStereo(*mol)) {
      // RDKit's writer lays out a molecule that has no conformer, so one with all atoms at zero
      // avoids that work. The molecule takes ownership of it.
      auto* zero = new RDKit::Conformer(mol->getNumAtoms());
      zero->set3D(false);
      mol->addConformer(zero, true);
    }
    std::string block = RDKit::MolToMolBlock(*mol);
    const std::size_t nl = block.find('\n');
    // The text keeps its leading line break, so a caller gets a complete block by putting a title
    // directly in front of it.
    return nl == std::string::npos ? std::string() : block.substr(nl);
  } catch (const std::exception& e) {
    reason = "RDKit cannot read the SMILES \"" + smiles + "\": " + OneLine(e.what());
    return {};
  }
}

std::string ColumnList(const std::vector<std::string>& header) {
  std::string list;
  for (const std::string& name : header)
    list += (list.empty() ? "" : ", ") + name;
  return list;
}

// Counts line feeds, which equals the number of lines because each record ends with one.
std::int64_t CountLines(std::string_view text) {
  std::int64_t n = 0;
  for (char c : text)
    n += c == '\n';
  return n;
}

}  // namespace

TableRows SmilesTable::WriteSdf(const std::string& readPath, const std::string& shownPath,
                                InputFormat format, const Options& options,
                                const std::string& sdPath, ProgressSink* progress) {
  RDLog::LogStateSetter quiet;
  TableRows rows;
  // The row offsets are byte positions in this very file, which WriteCleanedTable opens again to
  // cut rows out.
  rows.SourcePath = readPath;
  rows.Format = format;
  DelimitedRows in(readPath, format);
  TextFileWriter out(sdPath);
  // A SMILES file keeps these defaults, structure first and title second; a table replaces both
  // from its header row.
  int smilesColumn = 0;
  int titleColumn = 1;
  std::vector<std::string> header;
  const bool table = format.kind == InputFormat::Kind::Table;
  bool first = true;
  bool ended = false;
  const int threads = ThreadCount();
  std::unordered_map<std::string, std::string> cache;
  std::size_t cacheBytes = 0;
  std::vector<DelimitedRows::Row> batch(kBatchRows);
  std::string record;
  std::int64_t sdLines = 0;
  while (!ended) {
    // A batch of rows; their new SMILES are made into blocks on every core,
    // then the records are written in file order.
    std::size_t count = 0;
    while (count < batch.size()) {
      DelimitedRows::Row& row = batch[count];
      if (!in.Next(row)) {
        ended = true;
        break;
      }
      if (first) {
        first = false;
        if (table) {
          header = row.Cells;
          for (std::string& name : header)
            name = OneLine(name);
          smilesColumn = ColumnNames::FindSmiles(header, options.SmilesColumn);
          if (smilesColumn < 0) {
            throw EInputError(shownPath, row.Line,
                              options.SmilesColumn.empty()
                                  ? "the header row names no SMILES column (columns: " +
                                        ColumnList(header) + "); name it with --smiles-column"
                                  : "the header row has no column \"" + options.SmilesColumn +
                                        "\" (columns: " + ColumnList(header) + ")");
          }
          titleColumn = ColumnNames::FindTitle(header, options.TitleColumn, smilesColumn);
          // A title column asked for by name must exist. One merely not found stays at -1, and the
          // records then get empty titles.
          if (titleColumn < 0 && !options.TitleColumn.empty()) {
            throw EInputError(shownPath, row.Line,
                              "the header row has no column \"" + options.TitleColumn +
                                  "\" (columns: " + ColumnList(header) + ")");
          }
          continue;
        }
        // A SMILES file may start with a header line ("SMILES Name").
        if (!InputFormat::LooksLikeSmiles(row.Cells[0]) &&
            ColumnNames::Plain(row.Cells[0]).find("smiles") != std::string::npos)
          continue;
      }
      // The row's start alone decides. With ranges [0, 1000) and [1000, 2000), a row from byte 990
      // to 1020 belongs to the first only, so neighbouring tasks neither lose nor repeat it. A row
      // passed over does not raise the count, so the next one read reuses its slot.
      if (row.Offset < options.RowsFrom || row.Offset >= options.RowsTo)
        continue;
      ++count;
    }
    const auto cell = [&](const DelimitedRows::Row& row, int column) -> std::string {
      // A missing column (-1) and a row shorter than the header both read as an empty cell.
      return column >= 0 && static_cast<std::size_t>(column) < row.Cells.size()
                 ? row.Cells[static_cast<std::size_t>(column)]
                 : std::string();
    };
    std::vector<std::string> smiles(count);
    std::unordered_map<std::string, std::size_t> newIndex;
    std::vector<const std::string*> todo;
    for (std::size_t i = 0; i < count; ++i) {
      smiles[i] = Trimmed(cell(batch[i], smilesColumn));
      // The emplace succeeds only for the first copy in the batch: "CCO", "CCN", "CCO" puts two
      // texts in the list, and the third row later finds index 0. The pointers stay valid because
      // the vector of SMILES is not resized.
      if (!cache.count(smiles[i]) && newIndex.emplace(smiles[i], todo.size()).second)
        todo.push_back(&smiles[i]);
    }
    // Both vectors have their full size before the threads start, and each index is written by one
    // call only, so no lock is needed.
    std::vector<std::string> made(todo.size());
    std::vector<std::string> reasons(todo.size());
    RunChunked(
        static_cast<std::int64_t>(todo.size()), 16, threads, [](int) { return 0; },
        [&](int, std::int64_t begin, std::int64_t end) {
          for (std::int64_t t = begin; t < end; ++t) {
            const auto k = static_cast<std::size_t>(t);
            made[k] = BlockOf(*todo[k], reasons[k]);
          }
        },
        [&](std::int64_t, std::int64_t) {
          if (progress)
            progress->CheckCancel();
        });

    for (std::size_t i = 0; i < count; ++i) {
      const DelimitedRows::Row& row = batch[i];
      // Numbers count the records of this call, so a task with a later byte range starts at 1
      // again.
      const std::int32_t number = rows.Count() + 1;
      const std::string title = OneLine(cell(row, titleColumn));
      const std::string* block = nullptr;
      std::string reason;
      // The cache has not changed since the batch was gathered, so a text not found here must be
      // in the index of new ones. It holds readable blocks only, hence no reason to look up.
      if (auto known = cache.find(smiles[i]); known != cache.end()) {
        block = &known->second;
      } else {
        const std::size_t k = newIndex.at(smiles[i]);
        reason = reasons[k];
        if (reason.empty())
          block = &made[k];
      }
      // Failures are looked at in row order, so the first bad row of the file is reported
      // whichever thread met it.
      if (!reason.empty() && !options.SkipBad) {
        EInputError error(shownPath, row.Line,
                          "compound " + std::to_string(number) + ": " + reason, reason);
        error.SetRecord(number, title);
        throw error;
      }
      record = title;
      if (block) {
        record += *block;
      } else {
        // No "M  END": every reader takes it for the bad record it is.
        record += "\n";
        rows.Bad.push_back({number, row.Line, title, reason});
      }
      if (table) {
        // The SMILES column is left out because the block stands for it; the title column is
        // written as an item too. Cells beyond the header's width are dropped.
        for (std::size_t c = 0; c < header.size(); ++c) {
          if (static_cast<int>(c) == smilesColumn)
            continue;
          record += ">  <" + header[c] + ">\n";
          const std::string value = OneLine(cell(row, static_cast<int>(c)));
          // A blank line ends a data item, so an empty value writes only that closing line.
          if (!value.empty())
            record += value + "\n";
          record += "\n";
        }
      }
      record += "$$$$\n";
      rows.Add(row.Offset, row.End, row.Line, sdLines + 1);
      sdLines += CountLines(record);
      out.Write(record);
    }
    // The blocks made are kept for later copies while the cache has room;
    // once full, the ones it holds stay (no churn on a file of many
    // structures).
    for (std::size_t k = 0; k < todo.size(); ++k) {
      // Unreadable texts are not kept, so one that returns in a later batch is parsed again.
      if (!reasons[k].empty() || cacheBytes + made[k].size() > kCacheBytes)
        continue;
      // The size has to be added before the next line moves the block away.
      cacheBytes += todo[k]->size() + made[k].size();
      cache.emplace(*todo[k], std::move(made[k]));
    }
    // Counting in units of 1024 bytes, the extra one keeps the total above zero for a file smaller
    // than that.
    if (progress)
      progress->Step(ProgressPercent(static_cast<std::int64_t>(in.Offset() >> 10),
                                     static_cast<std::int64_t>(in.Size() >> 10) + 1));
  }
  // The flag is still set only when not a single row was read.
  if (table && first)
    throw EInputError(shownPath, 0, "the file has no header row: it is empty");
  out.Commit();
  if (progress)
    progress->ResetPercent();
  return rows;
}

}  // namespace korvane
