#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ProgressSink.h"
#include "pairs/DuplicateGroups.h"
#include "analysis/PairTable.h"
#include "sdf/SdfFile.h"

namespace korvane {

struct ReviewPageOptions {
  std::string title;             // the SD file as the user named it
  std::string propertyName;      // "" when none was chosen
  std::string rule;              // "exact duplicates" or "distance <= 2.5"
  std::int32_t maxGroups = 200;  // groups drawn; the rest are counted
  bool layout2d = true;          // RDKit's 2D layout, no hydrogens on carbon
  int pictureWidth = 260;
  int pictureHeight = 200;
  // The drawing of a MOL block at that size, as the src of an <img> (a data
  // URI): the page is made here, the drawing by the front end that has a
  // painter.
  std::function<std::string(const std::vector<std::string>& molLines, int width, int height)>
      picture;
};

// `korvane-dupes report`: one self-contained HTML page (pictures embedded as
// PNG data, no script, no network) that shows each group of duplicates as a
// row of drawings with the compound number, title, property, distance to the
// group's first compound and, when relations were made, what it is to that
// compound (same, stereoisomers, ...), groups in order. Written as every output is
// (temporary name, rename; "-": standard output).
void WriteReviewPage(const std::string& path, SdfFile& sdf, const DuplicateGroups& groups,
                     const PairTableSource& source, const ReviewPageOptions& options,
                     ProgressSink* progress = nullptr);

// Text for HTML: & < > " escaped.
std::string HtmlText(std::string_view text);

}  // namespace korvane
