// The drawings of report's pages: RDKit's SVG as a data URI.
#include "cli/PagePictures.h"

#include "rdkit/RdkitSvgDrawing.h"

namespace korvane::cli {

namespace {

// An SVG drawing as the src of an <img>: the text itself with the few
// characters a URI or the page's attribute cannot hold percent-encoded,
// smaller than base64 by a quarter.
std::string SvgDataUri(const std::string& svg) {
  std::string uri = "data:image/svg+xml;charset=utf-8,";
  uri.reserve(uri.size() + svg.size() + svg.size() / 8);
  for (char c : svg) {
    switch (c) {
      case '%':
        uri += "%25";
        break;
      case '#':
        uri += "%23";
        break;
      case '"':
        uri += "%22";
        break;
      case '<':
        uri += "%3C";
        break;
      case '>':
        uri += "%3E";
        break;
      case '&':
        uri += "%26";
        break;
      case '\n':
      case '\r':
        uri += ' ';
        break;
      default:
        uri += c;
    }
  }
  return uri;
}

}  // namespace

std::function<ReviewPicture(const std::vector<std::string>& lines, int width, int height)>
PagePictures(bool layout2d) {
  auto drawer = std::make_shared<const RdkitSvgDrawing>();
  return [drawer, layout2d](const std::vector<std::string>& lines, int width, int height) {
    const RdkitSvgDrawing::Result drawn = drawer->Draw(lines, width, height, layout2d);
    ReviewPicture picture;
    if (drawn.drawn) {
      picture.src = SvgDataUri(drawn.svg);
      picture.note = drawn.problem;
    } else {
      picture.problem = drawn.problem;
      picture.line = drawn.line;
    }
    return picture;
  };
}

}  // namespace korvane::cli
