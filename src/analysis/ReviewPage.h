#pragma once
// The review pages of report: each group of duplicates of one file as a row
// of drawings.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/KeptGroups.h"
#include "analysis/PageParts.h"
#include "analysis/PairTable.h"
#include "core/ProgressSink.h"
#include "sdf/SdfFile.h"

namespace korvane {

struct ReviewPageOptions {
  std::string title;         // the SD file as the user named it
  std::string propertyName;  // "" when none was chosen
  std::string rule;          // "exact duplicates" or "distance <= 2.5"
  // The clean command that keeps the framed compounds, as the user would
  // type it ("clean --keep-first --by-descriptors --threshold 5").
  std::string keepFirst;
  // Groups drawn, all when negative; the rest are counted.
  std::int32_t maxGroups = -1;
  // Groups on one page; the others go to pages named after the first
  // ("page.html", "page-2.html", ...), linked both ways. A page written to
  // standard output holds every group.
  std::int32_t groupsPerPage = 50;
  int pictureWidth = 260;
  int pictureHeight = 200;
  // The drawing of a MOL block at that size: the page is made here, the
  // drawing by the front end that has a drawer.
  std::function<ReviewPicture(const std::vector<std::string>& molLines, int width, int height)>
      picture;
  // Told of every record that cannot be drawn, with the file's line and the
  // reason ("line 123: compound 7 (title): ..."); the page itself goes on.
  std::function<void(std::int32_t compound, std::int64_t line, const std::string& text)> warning;
};

// `korvane-dupes report`: self-contained HTML pages (pictures embedded, no
// script, no network). The first page opens with an index of every group
// (its compound, size, what keep-first keeps, what the members are to it);
// then each group is a row of drawings with compound number, title,
// property, distance and relation to the compound the group is known by,
// and the compounds clean --keep-first keeps framed. All text is UTF-8 (bytes
// that are not are read as Latin-1), a missing value shows as a dash.
// Written as every output is (temporary name, rename; "-": standard output).
void WriteReviewPage(const std::string& path, SdfFile& sdf, const KeptGroups& groups,
                     const PairTableSource& source, const ReviewPageOptions& options,
                     ProgressSink* progress = nullptr);

}  // namespace korvane
