/*
 * Writes two tab-separated tables, one row per pair and one row per group member. Optional columns
 * depend on which callbacks the source has set, and header and rows test the same flags, so a new
 * column must be added to both in the same position. Rows gather in a string that is written out
 * whenever it reaches the block size; the remainder has to be written before the commit.
 */
#include "analysis/PairTable.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/TextFileWriter.h"

namespace korvane {

namespace {

// Rows go out in blocks of about a megabyte.
constexpr std::size_t kFlushAt = 1u << 20;

}  // namespace

// Escapes the characters that would break a row or column. The backslash is doubled as well, so a
// real tab, written as a backslash and t, stays distinct from a backslash and t in the text,
// written with two backslashes.
std::string TableField(std::string_view text) {
  std::string field;
  field.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        field += "\\\\";
        break;
      case '\t':
        field += "\\t";
        break;
      case '\r':
        field += "\\r";
        break;
      case '\n':
        field += "\\n";
        break;
      default:
        field += c;
    }
  }
  return field;
}

void WritePairTable(const std::string& path, const PairStore& store, const KeptGroups& groups,
                    const PairTableSource& source, ProgressSink* progress) {
  TextFileWriter out(path);
  const bool property = static_cast<bool>(source.property);
  const bool similarity = static_cast<bool>(source.similarity);
  std::string text = "cpd1\tcpd2\ttitle1\ttitle2\tdistance";
  text += similarity ? "\tsimilarity\tgroup" : "\tgroup";
  const bool relation = static_cast<bool>(source.relation);
  text += property ? "\tproperty1\tproperty2" : "";
  text += relation ? "\trelation\tdetail\n" : "\n";
  const std::int32_t n = store.CompoundCount();
  // A compound of a group of k is in k - 1 rows: its title is read once.
  std::unordered_map<std::int32_t, std::string> titles;
  // The returned reference stays good while other titles are added, because an unordered_map does
  // not move its elements when it grows. The row loop relies on this: it holds the title of a
  // while looking up that of each b.
  auto title = [&](std::int32_t k) -> const std::string& {
    auto [at, added] = titles.try_emplace(k);
    if (added)
      at->second = TableField(source.title(k));
    return at->second;
  };
  for (std::int32_t a = 1; a <= n; ++a) {
    const std::vector<std::int32_t> duplicates = store.DuplicatesOf(a);
    const std::string& titleA = title(a);
    const std::string propertyA = property ? TableField(source.property(a)) : std::string();
    for (std::int32_t b : duplicates) {
      // Puts the smaller number first and avoids a second row: the pair 3 and 8 is written when a
      // is 3 and skipped when a is 8.
      if (b <= a)
        continue;
      // Falls back on the group of b when a has none; if both are 0 the group field is left empty.
      const std::int32_t group = groups.GroupOf(a) != 0 ? groups.GroupOf(a) : groups.GroupOf(b);
      text += std::to_string(a) + '\t' + std::to_string(b) + '\t' + titleA + '\t' + title(b) +
              '\t' + FloatToStr(source.distance(a, b));
      if (similarity)
        text += '\t' + FloatToStr(source.similarity(a, b));
      text += '\t' + (group != 0 ? std::to_string(group) : std::string());
      if (property)
        text += '\t' + propertyA + '\t' + TableField(source.property(b));
      if (relation) {
        // Without a detail callback the field is empty but its tab is still written, which keeps
        // the column count.
        text += '\t' + TableField(source.relation(a, b)) + '\t' +
                (source.detail ? TableField(source.detail(a, b)) : std::string());
      }
      text += '\n';
      // Checked per row and not per compound, since one compound can have many duplicates.
      if (text.size() >= kFlushAt) {
        out.Write(text);
        text.clear();
      }
    }
    if (progress)
      progress->Step(ProgressPercent(a, n));
  }
  // Also carries the header when no pair was written.
  out.Write(text);
  out.Commit();
}

void WriteGroupTable(const std::string& path, const KeptGroups& groups,
                     const PairTableSource& source, ProgressSink* progress) {
  std::vector<std::int32_t> members;
  members.reserve(static_cast<std::size_t>(groups.GroupedCount()));
  for (const std::vector<std::int32_t>& group : groups.Groups())
    members.insert(members.end(), group.begin(), group.end());
  TextFileWriter out(path);
  const bool relation = static_cast<bool>(source.relation);
  // Distances to the group are written only for clusters; otherwise a similarity callback is
  // ignored here too.
  const bool distance = groups.AreClusters();
  const bool similarity = distance && static_cast<bool>(source.similarity);
  std::string text = std::string("group\tcpd\ttitle\tkept") + (distance ? "\tdistance" : "") +
                     (similarity ? "\tsimilarity" : "") +
                     (relation ? "\trelation\tdetail\n" : "\n");
  std::size_t done = 0;
  for (std::int32_t k : members) {
    const std::int32_t group = groups.GroupOf(k);
    text += std::to_string(group) + '\t' + std::to_string(k) + '\t' + TableField(source.title(k)) +
            (groups.Kept(k) ? "\t1" : "\t0");
    // Clusters by similarity keep the distance's own value beside it.
    if (similarity) {
      // The group number doubles as the compound number of the member the others are measured
      // against. That member gets 0 and 1 directly, without asking the source.
      text += '\t' + FloatToStr(k == group ? 0.0 : source.distance(group, k)) + '\t' +
              FloatToStr(k == group ? 1.0 : source.similarity(group, k));
    } else if (distance) {
      text += '\t' + FloatToStr(groups.DistanceToGroup(k));
    }
    if (relation) {
      text += '\t';
      if (k != group) {
        text += TableField(source.relation(group, k)) + '\t' +
                (source.detail ? TableField(source.detail(group, k)) : std::string());
      } else {
        // Together with the tab above this gives the group's own compound two empty fields,
        // relation and detail.
        text += '\t';
      }
    }
    text += '\n';
    if (text.size() >= kFlushAt) {
      out.Write(text);
      text.clear();
    }
    if (progress)
      progress->Step(ProgressPercent(static_cast<std::int32_t>(++done),
                                     static_cast<std::int32_t>(members.size())));
  }
  out.Write(text);
  out.Commit();
}

}  // namespace korvane
