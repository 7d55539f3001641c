#include "fragments/IoSMFReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include "collections/tInteger.h"
#include "collections/tStringHash.h"
#include "core/FilePaths.h"
#include "core/ThreadCount.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/SplitTokens.h"
#include "core/TextFileWriter.h"
#include "core/WorkFolder.h"
#include "fragments/NameIndex.h"

namespace korvane {

namespace {

constexpr std::string_view kEndOfBlock = "$$$$";
constexpr std::uint64_t kBlockSize = 128;

void AppendNumber(std::string& out, std::int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

// Text right-aligned in a field of at least `width` characters.
void AppendRight(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width)
    out.append(width - text.size(), ' ');
  out.append(text);
}

// Position in the fragment-list file as 100 * P / S with both counted in
// whole blocks of 128 bytes, the reader's position advancing a block at a
// time; a file shorter than one block counts as done.
int ReadPercent(const TextFileReader& reader) {
  const std::uint64_t size = reader.Size() / kBlockSize;
  if (size == 0)
    return 100;
  const std::uint64_t position = (reader.Offset() + kBlockSize - 1) / kBlockSize;
  const auto percent =
      RoundHalfEven(100.0 * static_cast<double>(position) / static_cast<double>(size));
  return static_cast<int>(std::min<std::int64_t>(percent, 100));
}

//     1.                           C-C
// nnnnnn.tttttttttttttttttttttttttttttt  (both fields minimum widths)
void AppendNameLine(std::string& text, std::int32_t column, std::string_view name) {
  char number[24];
  auto [end, ec] = std::to_chars(number, number + sizeof number, column);
  AppendRight(text, std::string_view(number, static_cast<std::size_t>(end - number)), 6);
  text += '.';
  AppendRight(text, name, 30);
}

// The lines above the matrix: title, "N D", the name lines, an empty line,
// the MATRIX line.
void WriteHeader(TextFileWriter& smf, const std::string& Title, std::int32_t Compounds,
                 const std::vector<std::string>& FragmentNames) {
  const auto columns = static_cast<std::int32_t>(FragmentNames.size());
  std::string text;
  text.reserve(64 + static_cast<std::size_t>(columns) * 40);
  text += Title;
  text += "\r\n";
  AppendNumber(text, Compounds);
  text += ' ';
  AppendNumber(text, columns);
  text += "\r\nSet of Fragments.\r\n";
  for (std::int32_t p = 0; p < columns; ++p) {
    AppendNameLine(text, p + 1, FragmentNames[static_cast<std::size_t>(p)]);
    text += "\r\n";
    if (text.size() > (1u << 20)) {
      smf.Write(text);
      text.clear();
    }
  }
  text += "\r\nMATRIX: Compound(Line) x Number_of_Fragment(Column).\r\n";
  smf.Write(text);
}

// One row's columns and counts, handed out in ascending column order with
// the counts of a column added up. A row holds a few dozen of tens of
// thousands of columns: a two-level bitmap over the columns orders them in
// work of the row's own size, where a comparison sort of every row was the
// larger part of making the matrix.
class ColumnCollector {
 public:
  explicit ColumnCollector(std::int32_t columns)
      : low_(static_cast<std::size_t>(columns) / 64 + 1, 0),
        high_(low_.size() / 64 + 1, 0),
        sum_(static_cast<std::size_t>(columns) + 1, 0) {}

  // column in 1..columns.
  void Add(std::int32_t column, std::int32_t count) {
    const auto c = static_cast<std::size_t>(column);
    std::uint64_t& word = low_[c / 64];
    const std::uint64_t bit = std::uint64_t{1} << (c % 64);
    if ((word & bit) == 0) {
      if (word == 0) {
        std::uint64_t& group = high_[c / 64 / 64];
        if (group == 0)
          groups_.push_back(static_cast<std::uint32_t>(c / 64 / 64));
        group |= std::uint64_t{1} << (c / 64 % 64);
      }
      word |= bit;
      sum_[c] = count;
    } else {
      sum_[c] += count;
    }
  }

  // Calls out(column, sum) for each column added, ascending, and empties
  // the collector.
  template <class Out>
  void Drain(Out&& out) {
    std::sort(groups_.begin(), groups_.end());
    for (std::uint32_t g : groups_) {
      for (std::uint64_t words = std::exchange(high_[g], 0); words != 0; words &= words - 1) {
        const std::size_t w =
            std::size_t{g} * 64 + static_cast<std::size_t>(__builtin_ctzll(words));
        for (std::uint64_t bits = std::exchange(low_[w], 0); bits != 0; bits &= bits - 1) {
          const std::size_t c = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
          out(static_cast<std::int32_t>(c), sum_[c]);
        }
      }
    }
    groups_.clear();
  }

 private:
  std::vector<std::uint64_t> low_;   // bit c: column c is in the row
  std::vector<std::uint64_t> high_;  // bit w: low_[w] is not 0
  std::vector<std::int64_t> sum_;
  std::vector<std::uint32_t> groups_;  // the high_ words not 0, as met
};

// Column map: name -> column number 1..D, looked up as names are found (so
// two names the map takes for one key share the later one's column).
void FillColumnMap(tStringHash& columnMap, const std::vector<std::string>& FragmentNames) {
  const auto columns = static_cast<std::int32_t>(FragmentNames.size());
  for (std::int32_t p = 0; p < columns; ++p) {
    columnMap.Put(FragmentNames[static_cast<std::size_t>(p)], std::make_shared<tInteger>(p + 1));
  }
}

}  // namespace

IoSMFReader::~IoSMFReader() {
  CloseSmf();
}

void IoSMFReader::CloseSmf() {
  SmfText_.reset();
}

std::vector<std::string> IoSMFReader::SplitBlanks(std::string_view line) {
  return SplitTokens(line);
}

std::string IoSMFReader::SortPairs(std::string_view line) {
  std::vector<std::string> t = SplitBlanks(line);
  const std::size_t count = t.size();
  std::vector<std::int32_t> value(count);
  for (std::size_t k = 0; k < count; k += 2)
    value[k] = StrToInt(t[k]);
  // Selection sort on the column of each complete pair; an odd last token has
  // no count to travel with, so it stays where it is.
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    std::size_t m = i;
    for (std::size_t j = i; j + 1 < count; j += 2) {
      if (value[j] < value[m])
        m = j;
    }
    if (m != i) {
      std::swap(t[i], t[m]);
      std::swap(t[i + 1], t[m + 1]);
      std::swap(value[i], value[m]);
    }
  }
  std::string out;
  for (const std::string& token : t) {
    out += token;
    out += ' ';
  }
  return out;
}

void IoSMFReader::BuildSmfFile(const std::string& TmpFileName, const std::string& SmfFileName,
                               const std::vector<std::string>& FragmentNames,
                               std::int32_t Compounds, bool Rebuild, ProgressSink* Progress,
                               const std::string& Title) {
  SetFragmentNames(FragmentNames);
  if (!Rebuild && FileExists(SmfFileName)) {
    SmfFileName_ = SmfFileName;
    CloseSmf();
    SmfText_ = std::make_unique<TextFileReader>(SmfFileName);
    return;
  }

  const auto columns = static_cast<std::int32_t>(FragmentNames.size());
  tStringHash columnMap(CaseSensitiveNames, 10);
  FillColumnMap(columnMap, FragmentNames);

  CloseSmf();
  SmfFileName_ = SmfFileName;
  TextFileWriter smf(SmfFileName);
  TextFileReader list(TmpFileName);
  std::string line;
  if (Compounds == 0) {
    while (list.ReadLine(line)) {
      if (line == kEndOfBlock)
        ++Compounds;
      if (Progress)
        Progress->CheckCancel();
    }
  }
  list.Rewind();

  WriteHeader(smf, Title, Compounds, FragmentNames);
  RowCount_ = Compounds;
  ColumnCount_ = columns;

  // Matrix: one line per block of the fragment-list file. Each distinct
  // column of the block is listed once with its count, columns ascending.
  std::vector<std::int32_t> counts(static_cast<std::size_t>(columns) + 1, 0);
  std::vector<std::int32_t> found;
  std::string text;
  // The column map answers each distinct text once; 0 = not a column.
  NameIndex known(FragmentNames.size());
  auto countLine = [&](std::string_view name) {
    auto [column, isNew] = known.Insert(name, 0);
    if (isNew) {
      tObject* value = columnMap.ValueOf(name);
      if (value != nullptr)
        *column = static_cast<tInteger*>(value)->Value;
    }
    if (*column == 0)
      return;  // not counted
    if (counts[static_cast<std::size_t>(*column)]++ == 0)
      found.push_back(*column);
  };

  while (!list.AtEnd()) {
    if (Progress)
      Progress->CheckCancel();
    found.clear();
    bool first = true;
    // A block ends after its "$$$$" line, or at the end of the file.
    while (list.ReadLine(line)) {
      if (line == kEndOfBlock && first)
        break;  // a compound without fragments
      countLine(line);
      first = false;
      if (line == kEndOfBlock)
        break;
    }
    std::sort(found.begin(), found.end());
    text.clear();
    for (std::int32_t column : found) {
      AppendNumber(text, column);
      text += ' ';
      AppendNumber(text, counts[static_cast<std::size_t>(column)]);
      text += ' ';
      counts[static_cast<std::size_t>(column)] = 0;
    }
    smf.WriteLine(text);
    if (Progress)
      Progress->Step(ReadPercent(list));
  }
  smf.Commit();
  ReopenWritten(SmfFileName);
}

IoSMFReader::TextColumns IoSMFReader::ColumnsOfTexts(
    const std::vector<std::string_view>& Texts, const std::vector<std::string>& FragmentNames,
    bool caseSensitive) {
  tStringHash columnMap(caseSensitive, 10);
  FillColumnMap(columnMap, FragmentNames);
  TextColumns columns;
  columns.Columns = static_cast<std::int32_t>(FragmentNames.size());
  // Each text's column, 0 = not a column (as in the file route).
  columns.ColumnOf.assign(Texts.size(), 0);
  for (std::size_t t = 0; t < Texts.size(); ++t) {
    if (tObject* value = columnMap.ValueOf(Texts[t]))
      columns.ColumnOf[t] = static_cast<tInteger*>(value)->Value;
  }
  // The file route also looks up each non-empty block's closing line.
  if (tObject* value = columnMap.ValueOf(kEndOfBlock))
    columns.ClosingColumn = static_cast<tInteger*>(value)->Value;
  return columns;
}

PackedCellRows IoSMFReader::RowsFromCounts(const std::vector<std::string_view>& Texts,
                                           PackedCellRows TextRows,
                                           const std::vector<std::string>& FragmentNames,
                                           ProgressSink* Progress) {
  return RowsFromCounts(ColumnsOfTexts(Texts, FragmentNames), std::move(TextRows), Progress);
}

PackedCellRows IoSMFReader::RowsFromCounts(const TextColumns& Columns, PackedCellRows TextRows,
                                           ProgressSink* Progress) {
  if (TextRows.Count() > static_cast<std::int64_t>(INT32_MAX))
    throw std::invalid_argument("BuildSmfFromCounts: rows out of range");
  const std::vector<std::int32_t>& columnOf = Columns.ColumnOf;
  const std::int32_t closingColumn = Columns.ClosingColumn;
  const auto compounds = static_cast<std::int32_t>(TextRows.Count());

  // Rows from..to (0-based, to excluded) appended to `out`; the text rows
  // behind are freed every few thousand rows.
  auto makeRows = [&](std::int32_t from, std::int32_t to, PackedCellRows& out,
                      ProgressSink* progress) {
    ColumnCollector row(Columns.Columns);
    std::vector<SparseCell> cells;
    for (std::int32_t k = from; k < to; ++k) {
      const PackedRow texts = TextRows.Row(k);
      for (const SparseCell& c : texts) {
        const auto text = static_cast<std::size_t>(c.Column - kTextColumnOffset);
        if (text >= columnOf.size())
          throw std::invalid_argument("BuildSmfFromCounts: text number out of range");
        const std::int32_t column = columnOf[text];
        if (column != 0)
          row.Add(column, c.Count);
      }
      if (closingColumn != 0 && !texts.empty())
        row.Add(closingColumn, 1);
      cells.clear();
      row.Drain([&](std::int32_t column, std::int64_t count) {
        cells.push_back({column, static_cast<std::int32_t>(count)});
      });
      out.Append(cells);
      if ((k & 4095) == 4095) {
        TextRows.ReleaseRows(from, k + 1);
        if (progress)
          progress->CheckCancel();
      }
    }
  };

  // With many rows the second half is made on a thread of its own and moved
  // behind the first.
  constexpr std::int32_t kRowsForTwoThreads = 20000;
  const std::int32_t middle =
      compounds < kRowsForTwoThreads || ThreadCount() < 2 ? compounds
                                                                                : compounds / 2;
  PackedCellRows first, second;
  std::exception_ptr secondError;
  std::thread helper;
  if (middle < compounds) {
    helper = std::thread([&] {
      try {
        makeRows(middle, compounds, second, nullptr);
      } catch (...) {
        secondError = std::current_exception();
      }
    });
  }
  try {
    makeRows(0, middle, first, Progress);
  } catch (...) {
    if (helper.joinable())
      helper.join();
    throw;
  }
  if (helper.joinable())
    helper.join();
  if (secondError)
    std::rethrow_exception(secondError);
  first.Concatenate(std::move(second));
  return first;
}

void IoSMFReader::WriteSmfRows(const std::string& SmfFileName, const std::string& Title,
                               const std::vector<std::string>& FragmentNames,
                               std::int32_t Compounds,
                               const std::function<PackedRow(std::int32_t)>& Row,
                               ProgressSink* Progress) {
  SetFragmentNames(FragmentNames);
  CloseSmf();
  SmfFileName_ = SmfFileName;
  TextFileWriter smf(SmfFileName);
  WriteHeader(smf, Title, Compounds, FragmentNames);
  RowCount_ = Compounds;
  ColumnCount_ = static_cast<std::int32_t>(FragmentNames.size());

  // Twelve million cells make a file of this kind, so the numbers go
  // straight into a buffer with room for the longest row, written out at
  // about a megabyte.
  constexpr std::size_t kFlushAt = 1u << 20;
  constexpr std::size_t kCellText = 24;  // two 32-bit numbers, signs and blanks
  std::vector<char> text;
  std::size_t used = 0;
  for (std::int32_t k = 1; k <= Compounds; ++k) {
    const PackedRow cells = Row(k);
    const std::size_t need = used + cells.size() * kCellText + 2;
    if (text.size() < need)
      text.resize(std::max(need, kFlushAt + kFlushAt / 2));
    char* at = text.data() + used;
    for (const SparseCell& cell : cells) {
      at = std::to_chars(at, at + 12, cell.Column).ptr;
      *at++ = ' ';
      at = std::to_chars(at, at + 12, cell.Count).ptr;
      *at++ = ' ';
    }
    *at++ = '\r';
    *at++ = '\n';
    used = static_cast<std::size_t>(at - text.data());
    if (used >= kFlushAt) {
      smf.Write(std::string_view(text.data(), used));
      used = 0;
      if (Progress)
        Progress->Step(ProgressPercent(k, Compounds));
    }
  }
  smf.Write(std::string_view(text.data(), used));
  if (Progress)
    Progress->Step(100);
  smf.Commit();
  ReopenWritten(SmfFileName);
}

void IoSMFReader::BuildSmfFromCounts(const std::vector<std::string_view>& Texts,
                                     const PackedCellRows& TextRows, const std::string& SmfFileName,
                                     const std::vector<std::string>& FragmentNames,
                                     ProgressSink* Progress, const std::string& Title) {
  const PackedCellRows rows = RowsFromCounts(Texts, TextRows, FragmentNames, Progress);
  WriteSmfRows(
      SmfFileName, Title, FragmentNames, static_cast<std::int32_t>(rows.Count()),
      [&](std::int32_t k) { return rows.Row(k - 1); }, Progress);
}

void IoSMFReader::ReopenWritten(const std::string& SmfFileName) {
  // A file written to a stream (standard output, a FIFO) cannot be read back.
  if (IsOneTimeStream(SmfFileName))
    SmfText_.reset();
  else
    SmfText_ = std::make_unique<TextFileReader>(SmfFileName);
}

std::string IoSMFReader::NameLine(std::int32_t column, std::string_view name) {
  std::string line;
  AppendNameLine(line, column, name);
  return line;
}

}  // namespace korvane
