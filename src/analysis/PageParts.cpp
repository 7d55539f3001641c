// What both review pages are made of: style, head, links, escaping, drawings.
#include "analysis/PageParts.h"

#include <cstdio>

#include "analysis/Utf8Text.h"

namespace korvane {

namespace {

// One style for both pages. A framed figure is what clean keeps on the page
// of one file (green), and what clean --against removes on the page of a
// check against a collection (amber): the new record the collection has.
constexpr const char* kStyle = R"(<style>
body { font-family: "DejaVu Sans", sans-serif; margin: 16px; color: #222; }
h1 { font-size: 20px; margin: 0 0 4px 0; }
p.summary { margin: 0 0 12px 0; color: #555; }
nav { margin: 8px 0; font-size: 13px; }
nav a, nav b { margin-right: 6px; }
table.index { border-collapse: collapse; font-size: 13px; margin-bottom: 12px; }
table.index th, table.index td { border-bottom: 1px solid #ddd; padding: 2px 8px; text-align: left; }
section { border-top: 1px solid #ccc; padding: 8px 0; }
h2 { font-size: 15px; margin: 4px 0 8px 0; }
div.row { display: flex; flex-wrap: wrap; gap: 10px; }
figure { margin: 0; border: 1px solid #ddd; border-radius: 4px; padding: 4px; width: %WIDTH%px; }
figure.kept { border-color: #2a7; box-shadow: 0 0 0 1px #2a7; }
figure.new { background: #f3f7fc; }
figure.present { border-color: #c60; box-shadow: 0 0 0 1px #c60; }
figure img { display: block; }
div.nodraw { display: flex; align-items: center; justify-content: center; background: #f6f6f6;
  color: #a40; font-weight: bold; }
figcaption { font-size: 12px; line-height: 1.35; overflow-wrap: anywhere; }
figcaption b { font-size: 13px; }
span.kept { color: #2a7; font-weight: bold; }
span.present { color: #c60; font-weight: bold; }
span.file { color: #666; }
span.note { color: #a40; }
p.more { color: #a40; font-weight: bold; }
</style>
)";

}  // namespace

// Works byte by byte on text already turned into UTF-8. Quotes are escaped as well as angle
// brackets because the result also goes into double-quoted attributes such as href, alt and src; a
// single quote is left as it is, so attributes must keep to double quotes.
std::string HtmlText(std::string_view text) {
  const std::string utf8 = Utf8Text(text);
  std::string html;
  html.reserve(utf8.size());
  for (char c : utf8) {
    // The range test needs the unsigned value: where char is signed, the bytes of a multi-byte
    // UTF-8 character are negative and would pass as control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      default:
        // Tabs and line breaks count as control characters too, so a tab shows up as \x09 and the
        // text stays on one line.
        if (u < 0x20 || u == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
          html += escaped;
        } else {
          html += c;
        }
    }
  }
  return html;
}

// Page 1 keeps the path as given, and so does "-" for any page, as there is no file name to
// number.
std::string ReviewPagePath(const std::string& path, std::int32_t page) {
  if (page <= 1 || path == "-")
    return path;
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot counts as the start of an extension only after the last slash. Page 2 of
  // "out/review.html" is "out/review-2.html", while "out.d/review" becomes "out.d/review-2" and
  // its directory stays intact.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string suffix = "-" + std::to_string(page);
  return hasExtension ? path.substr(0, dot) + suffix + path.substr(dot) : path + suffix;
}

std::string PageHead(const std::string& heading, int pictureWidth) {
  std::string style = kStyle;
  // The style must contain the placeholder: if it were missing, find would return npos and replace
  // would throw. Just the first occurrence is filled in, and 7 is the placeholder's length, so
  // both change together with the style text.
  style.replace(style.find("%WIDTH%"), 7, std::to_string(pictureWidth));
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         HtmlText(heading) + "</title>\n" + style + "</head>\n<body>\n";
}

// A path without a slash is returned whole; one that ends in a slash gives an empty name.
std::string PageFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PageNavigation(const std::string& path, std::int32_t page, std::int32_t pages) {
  if (pages <= 1)
    return "";
  // Links carry the file name alone, so they keep working when the directory with the pages is
  // moved. ReviewPagePath builds the name, which keeps the links in step with the paths that
  // function gives for the pages.
  auto link = [&](std::int32_t p) { return HtmlText(PageFileName(ReviewPagePath(path, p))); };
  std::string html = "<nav>Page " + std::to_string(page) + " of " + std::to_string(pages) + ": ";
  for (std::int32_t p = 1; p <= pages; ++p) {
    if (p == page)
      html += "<b>" + std::to_string(p) + "</b>";
    else
      html += "<a href=\"" + link(p) + "\">" + std::to_string(p) + "</a>";
  }
  // The first page gets no "previous" and the last no "next": page 2 of 3 has both, page 1 of 3
  // only "next".
  if (page > 1)
    html += " <a href=\"" + link(page - 1) + "\">previous</a>";
  if (page < pages)
    html += " <a href=\"" + link(page + 1) + "\">next</a>";
  // The index is addressed on page 1 from each page, page 1 included, so the row of links ends the
  // same way throughout.
  html += " <a href=\"" + link(1) + "#index\">index</a>";
  return html + "</nav>\n";
}

// Trailing zeros are kept, so 0.5 reads "0.50" and 2 reads "2.00". The decimal sign follows the C
// locale in force.
std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string PictureHtml(const ReviewPicture& picture, const std::string& alt, int width,
                        int height) {
  // An empty `src` selects the box. It takes the same width and height as the image would, so a
  // figure without a drawing does not shift its row. The picture's `note` and `problem` are not
  // written here and remain for the caller.
  if (!picture.src.empty()) {
    return "<img alt=\"" + HtmlText(alt) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" src=\"" + HtmlText(picture.src) + "\">\n";
  }
  return "<div class=\"nodraw\" style=\"width:" + std::to_string(width) +
         "px;height:" + std::to_string(height) + "px\">cannot draw</div>\n";
}

std::string PageTail(std::int32_t page, std::int32_t pages, std::size_t left, const char* one,
                     const char* many, std::int32_t maxGroups, const char* emptyText,
                     const std::string& navigation) {
  std::string html;
  // The omission is told once, on the last page. With `left` 1 and `one` "more group", the text
  // begins "1 more group not shown".
  if (page == pages && left > 0) {
    html += "<p class=\"more\">" +
            HtmlText(std::to_string(left) + " " + (left == 1 ? one : many) +
                     " not shown (--max-groups " + std::to_string(maxGroups) + ").") +
            "</p>\n";
  }
  // Null means no such paragraph. The text goes in as HTML without escaping, as does `navigation`,
  // so both must already be valid markup. It is written on whichever page it is passed for, so the
  // caller decides where it appears.
  if (emptyText)
    html += std::string("<p>") + emptyText + "</p>\n";
  return html + navigation + "</body>\n</html>\n";
}

}  // namespace korvane
