/*
 * Parses tab-separated count vectors into rows and measures the squared distance between two of
 * them. The reader rejects columns that do not strictly ascend, and the distance depends on that
 * order, since it walks both rows side by side.
 */
#include "descriptors/CountVectorRows.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/TextFileReader.h"

namespace korvane {

std::vector<CountVectorRow> ReadCountVectorRows(const std::string& given) {
  const bool standardInput = given == "-";
  const std::string path = standardInput ? "<stdin>" : given;
  TextFileReader file(standardInput ? "/dev/stdin" : given);
  std::vector<CountVectorRow> rows;
  std::string line;
  while (file.ReadLine(line)) {
    if (line.empty())
      continue;
    // Throws on every call, so the code after a failed check can rely on the condition it tested.
    auto fail = [&](const std::string& what) {
      throw EInputError(path, file.LineNumber(), "expected id<TAB>norm<TAB>vector: " + what);
    };
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos)
      fail("fewer than three fields");
    CountVectorRow& row = rows.emplace_back();
    row.id = line.substr(0, tab1);
    const std::string_view vector = std::string_view(line).substr(tab2 + 1);
    row.cells.reserve(static_cast<std::size_t>(std::count(vector.begin(), vector.end(), ',')) + 1);
    std::uint64_t previous = 0;
    // An empty vector field skips this loop and gives a row without cells, with norm 0.
    for (std::size_t at = 0; at < vector.size();) {
      std::size_t comma = vector.find(',', at);
      if (comma == std::string_view::npos)
        comma = vector.size();
      const std::string_view cell = vector.substr(at, comma - at);
      const std::size_t colon = cell.find(':');
      // Sixteen hex digits fill the 64-bit column exactly; a cell without a colon fails here too,
      // as npos is not 16.
      if (colon != 16)
        fail("a cell is not <16 hex digits>:<count>: '" + std::string(cell) + "'");
      std::uint64_t column = 0;
      for (char c : cell.substr(0, 16)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
          fail("a column is not lower-case hex: '" + std::string(cell) + "'");
        // Each digit shifts the earlier ones up four bits: a column ending in "1f" ends in 1 * 16
        // + 15 = 31.
        column = column << 4 | static_cast<std::uint64_t>(digit);
      }
      const std::optional<std::int32_t> count = TryStrToInt(cell.substr(colon + 1));
      if (!count || *count <= 0)
        fail("a count is not a whole number from 1: '" + std::string(cell) + "'");
      // The first cell is exempt because column 0 is valid and would not exceed the initial
      // `previous`. Equal columns are refused as well.
      if (!row.cells.empty() && column <= previous)
        fail("the columns do not ascend");
      previous = column;
      row.cells.emplace_back(column, *count);
      // Widened before multiplying: a count of 50000 squares to 2500000000, beyond 32 bits signed.
      row.squares += static_cast<std::int64_t>(*count) * *count;
      row.sum += *count;
      at = comma + 1;
    }
    row.norm = std::sqrt(static_cast<double>(row.squares));
  }
  return rows;
}

// A column found in only one row counts as zero in the other, so its whole count is squared. For
// {A:3, B:1} and {A:1, C:2} the sum is 4 + 1 + 4 = 9.
std::int64_t SquaredDistance(const CountVectorRow& a, const CountVectorRow& b) {
  std::int64_t sum = 0;
  std::size_t i = 0, j = 0;
  while (i < a.cells.size() && j < b.cells.size()) {
    if (a.cells[i].first == b.cells[j].first) {
      const std::int64_t d = static_cast<std::int64_t>(a.cells[i].second) - b.cells[j].second;
      sum += d * d;
      ++i;
      ++j;
    } else if (a.cells[i].first < b.cells[j].first) {
      sum += static_cast<std::int64_t>(a.cells[i].second) * a.cells[i].second;
      ++i;
    } else {
      sum += static_cast<std::int64_t>(b.cells[j].second) * b.cells[j].second;
      ++j;
    }
  }
  // At most one of these two loops still has cells to add.
  for (; i < a.cells.size(); ++i)
    sum += static_cast<std::int64_t>(a.cells[i].second) * a.cells[i].second;
  for (; j < b.cells.size(); ++j)
    sum += static_cast<std::int64_t>(b.cells[j].second) * b.cells[j].second;
  return sum;
}

}  // namespace korvane
