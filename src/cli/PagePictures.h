#pragma once
// The drawings of report's pages: RDKit's SVG, embedded in the page.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/PageParts.h"

namespace korvane::cli {

// What draws a MOL block for a page (ReviewPageOptions::picture,
// AgainstPageOptions::picture): fresh 2D coordinates with `layout2d`, the
// file's otherwise; the drawing is the <img> source itself, so the page
// fetches nothing. The drawer lives as long as the function.
std::function<ReviewPicture(const std::vector<std::string>& lines, int width, int height)>
PagePictures(bool layout2d);

}  // namespace korvane::cli
