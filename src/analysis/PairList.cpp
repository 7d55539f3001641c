/*
 * Turns pairs of compound numbers and property texts into list lines, writes such lines to files,
 * and thins a list to one line per unordered pair. The layout is built in one place and parsed
 * back by the blank-splitting helpers, so a change to the prefixes or their order has to be made
 * on both sides.
 */
#include "analysis/PairList.h"

#include <charconv>
#include <string_view>
#include <unordered_set>

#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/TextFileWriter.h"

namespace korvane {

namespace {

// The items of a list line: runs of blanks separate, no empty item.
std::vector<std::string_view> SplitAtBlanks(std::string_view line, std::size_t wanted) {
  // The items are views into the caller's line, which must outlive them.
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < line.size() && items.size() < wanted) {
    while (i < line.size() && line[i] == ' ')
      ++i;
    // Trailing blanks end up here; without this stop an empty item would be added.
    if (i == line.size())
      break;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ')
      ++i;
    items.push_back(line.substr(start, i - start));
  }
  return items;
}

std::int32_t CompoundOfItem(std::string_view item, std::size_t lineIndex) {
  // The number is written from the fifth character on, after "CPD=".
  if (item.size() < 5) {
    throw EInputError("", static_cast<long long>(lineIndex),
                      "pair line " + std::to_string(lineIndex) + ": '" + std::string(item) +
                          "' does not hold a compound number after \"CPD=\"");
  }
  return StrToInt(item.substr(4));
}

// A text property may hold blanks ("acetic acid"), which push the second
// "CPD=" item past item 3: it is the first item from item 3 on that starts
// with "CPD=" and is followed by a "PROP=" item. Without one, item 3, whose
// reading then says what is wrong.
std::size_t SecondCompoundItem(const std::vector<std::string_view>& items) {
  // In "CPD=3  PROP=acetic acid  CPD=7  PROP=x" index 2 is "acid" and index 3 is "CPD=7" followed
  // by "PROP=x", so 3 is returned. The bound i + 1 keeps the look at the next item in range.
  for (std::size_t i = 2; i + 1 < items.size(); ++i) {
    if (items[i].starts_with("CPD=") && items[i + 1].starts_with("PROP="))
      return i;
  }
  // Valid only because the caller has already refused lines with fewer than three items.
  return 2;
}

}  // namespace

std::string PairLine(std::int32_t compound, const std::string& compoundProperty,
                     std::int32_t duplicate, const std::string& duplicateProperty) {
  std::string line;
  line.reserve(32 + compoundProperty.size() + duplicateProperty.size());
  AppendPairLine(line, compound, compoundProperty, duplicate, duplicateProperty);
  return line;
}

void AppendPairLine(std::string& out, std::int32_t compound, std::string_view compoundProperty,
                    std::int32_t duplicate, std::string_view duplicateProperty) {
  // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
  // of room. No terminator is written; the returned pointer marks the end.
  char number[16];
  out += "CPD=";
  out.append(number, std::to_chars(number, number + sizeof number, compound).ptr);
  out += "  PROP=";
  out += compoundProperty;
  out += "  CPD=";
  out.append(number, std::to_chars(number, number + sizeof number, duplicate).ptr);
  out += "  PROP=";
  out += duplicateProperty;
}

std::string DuplicatesListHeader(const std::string& descriptorPath) {
  return "LIST OF DUPPLICATES FOUND IN " + descriptorPath + " :";
}

void WriteDuplicatesList(const std::string& path, const std::string& descriptorPath,
                         const std::vector<std::string>& lines) {
  TextFileWriter out(path);
  out.WriteLine(DuplicatesListHeader(descriptorPath));
  for (const std::string& line : lines)
    out.WriteLine(line);
  out.Commit();
}

std::vector<std::string> CleanPairLines(const std::vector<std::string>& lines) {
  std::unordered_set<std::uint64_t> kept;
  std::vector<std::string> result;
  // Packs a into the high half and b into the low half. Going through uint32_t first keeps a
  // negative b from spreading its sign bits over a.
  auto key = [](std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
  };
  for (std::size_t j = 0; j < lines.size(); ++j) {
    std::vector<std::string_view> items = SplitAtBlanks(lines[j], lines[j].size());
    if (items.size() < 3) {
      throw EInputError(
          "", static_cast<long long>(j + 1),
          "pair line " + std::to_string(j + 1) +
              " does not have the form \"CPD=<k>  PROP=<text>  CPD=<m>  PROP=<text>\"");
    }
    const std::int32_t a = CompoundOfItem(items[0], j + 1);
    const std::int32_t b = CompoundOfItem(items[SecondCompoundItem(items)], j + 1);
    // The key depends on the order: (5, 9) and (9, 5) differ, so both are looked up while just the
    // order met first is stored.
    if (kept.count(key(a, b)) != 0 || kept.count(key(b, a)) != 0)
      continue;
    kept.insert(key(a, b));
    result.push_back(lines[j]);
  }
  return result;
}

void WriteCleanedList(const std::string& path, const std::vector<std::string>& keptLines) {
  TextFileWriter out(path);
  for (const std::string& line : keptLines)
    out.WriteLine(line);
  out.Commit();
}

}  // namespace korvane
