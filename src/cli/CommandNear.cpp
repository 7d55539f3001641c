#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliProgress.h"
#include "cli/Commands.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/SameFile.h"
#include "core/TextFileReader.h"
#include "core/TextFileWriter.h"
#include "pairs/DuplicateRule.h"

namespace korvane::cli {

namespace {

constexpr const char* kNearUsage =
    "usage: korvane-dupes near <vectors> [<vectors>] --threshold <t> [--out <file>]\n"
    "  Prints the pairs of records whose count vectors are at Euclidean distance\n"
    "  <= t, one per line, tab-separated: id1 id2 distance (the distance as find's\n"
    "  tables write it). With one file, the pairs within it (id1 before id2 in\n"
    "  the file); with two, each record of the first with each of the second.\n"
    "  <vectors>    rows id<TAB>norm<TAB>vector, the vector as keys --vectors\n"
    "               writes it (- reads standard input)\n"
    "  --threshold  the largest distance of a pair, as find --threshold\n"
    "  --out        the pairs' file (default: - for standard output)\n";

struct Row {
  std::string id;
  double norm = 0.0;
  std::int64_t squares = 0;
  std::int64_t sum = 0;
  std::vector<std::pair<std::uint64_t, std::int32_t>> cells;
};

std::vector<Row> ReadRows(const std::string& given) {
  const bool standardInput = given == "-";
  const std::string path = standardInput ? "<stdin>" : given;
  TextFileReader file(standardInput ? "/dev/stdin" : given);
  std::vector<Row> rows;
  std::string line;
  while (file.ReadLine(line)) {
    if (line.empty())
      continue;
    auto fail = [&](const std::string& what) {
      throw EInputError(path, file.LineNumber(), "expected id<TAB>norm<TAB>vector: " + what);
    };
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos)
      fail("fewer than three fields");
    Row& row = rows.emplace_back();
    row.id = line.substr(0, tab1);
    const std::string_view vector = std::string_view(line).substr(tab2 + 1);
    std::uint64_t previous = 0;
    for (std::size_t at = 0; at < vector.size();) {
      std::size_t comma = vector.find(',', at);
      if (comma == std::string_view::npos)
        comma = vector.size();
      const std::string_view cell = vector.substr(at, comma - at);
      const std::size_t colon = cell.find(':');
      if (colon != 16)
        fail("a cell is not <16 hex digits>:<count>: '" + std::string(cell) + "'");
      std::uint64_t column = 0;
      for (char c : cell.substr(0, 16)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
          fail("a column is not lower-case hex: '" + std::string(cell) + "'");
        column = column << 4 | static_cast<std::uint64_t>(digit);
      }
      const std::optional<std::int32_t> count = TryStrToInt(cell.substr(colon + 1));
      if (!count || *count <= 0)
        fail("a count is not a whole number from 1: '" + std::string(cell) + "'");
      if (!row.cells.empty() && column <= previous)
        fail("the columns do not ascend");
      previous = column;
      row.cells.emplace_back(column, *count);
      row.squares += static_cast<std::int64_t>(*count) * *count;
      row.sum += *count;
      at = comma + 1;
    }
    row.norm = std::sqrt(static_cast<double>(row.squares));
  }
  return rows;
}

// The squared Euclidean distance, exact in integers. find sums the same
// squared differences as doubles in its column order; below 2^53 every
// partial sum is an exact integer whatever the order, so the square root of
// this sum is find's distance to the bit.
std::int64_t SquaredDistance(const Row& a, const Row& b) {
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
  for (; i < a.cells.size(); ++i)
    sum += static_cast<std::int64_t>(a.cells[i].second) * a.cells[i].second;
  for (; j < b.cells.size(); ++j)
    sum += static_cast<std::int64_t>(b.cells[j].second) * b.cells[j].second;
  return sum;
}

int Near(const std::vector<std::string>& inputs, double threshold, const std::string& outPath) {
  if (inputs.size() > 1 && inputs[0] == "-" && inputs[1] == "-")
    throw CliUsageError("standard input can be only one of the two <vectors>");
  RefuseOverwritingInput(outPath, inputs);
  const std::vector<Row> first = ReadRows(inputs[0]);
  std::optional<std::vector<Row>> second;
  if (inputs.size() > 1)
    second = ReadRows(inputs[1]);
  const std::vector<Row>& other = second ? *second : first;
  const DuplicateRule rule{true, threshold};
  // |norm(a) - norm(b)| <= distance(a, b): a pair whose norms differ by
  // clearly more than t is no pair. The margin covers the rounding of two
  // square roots.
  const double reach = threshold * (1.0 + 1e-9) + 1e-9;
  // The squared distance of two count vectors is at least the sum of the
  // absolute differences, so at least the difference of their sums and of
  // their numbers of columns: most rows are ruled out by these alone.
  const double squaredReach = reach * reach;
  TextFileWriter out(outPath);
  std::string text;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const Row& a = first[i];
    for (std::size_t j = second ? 0 : i + 1; j < other.size(); ++j) {
      const Row& b = other[j];
      if (std::fabs(a.norm - b.norm) > reach)
        continue;
      if (static_cast<double>(std::llabs(a.sum - b.sum)) > squaredReach)
        continue;
      const auto columns =
          static_cast<std::int64_t>(a.cells.size()) - static_cast<std::int64_t>(b.cells.size());
      if (static_cast<double>(std::llabs(columns)) > squaredReach)
        continue;
      const double distance = std::sqrt(static_cast<double>(SquaredDistance(a, b)));
      if (!rule.Matches(distance))
        continue;
      text += a.id;
      text += '\t';
      text += b.id;
      text += '\t';
      text += FloatToStr(distance);
      text += '\n';
      if (text.size() >= (1u << 20)) {
        out.Write(text);
        text.clear();
      }
    }
  }
  out.Write(text);
  out.Commit();
  return 0;
}

}  // namespace

int RunNear(const std::vector<std::string>& args) {
  return RunReportingErrors("near", kNearUsage, [&] {
    const CliArgs a(args, {"--threshold", "--out"});
    if (a.Help()) {
      std::fputs(kNearUsage, stdout);
      return 0;
    }
    if (a.Positional().empty() || a.Positional().size() > 2)
      throw CliUsageError("expected one or two <vectors> files");
    const std::optional<std::string> t = a.Value("--threshold");
    if (!t)
      throw CliUsageError("--threshold <t> is needed");
    double threshold = 0.0;
    try {
      threshold = StrToFloat(*t);
    } catch (const EConvertError& e) {
      throw CliUsageError(std::string("--threshold: ") + e.what());
    }
    return Near(a.Positional(), threshold, a.Value("--out").value_or("-"));
  });
}

}  // namespace korvane::cli
