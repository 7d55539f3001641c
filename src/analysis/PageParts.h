#pragma once
// What the review pages of `report` are made of, with or without a
// collection: the style, the head, the links between pages, the escaping of
// text from the files and the box that holds a drawing, so that both pages
// look and behave alike.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// One drawing for a page, made by the front end.
struct ReviewPicture {
  std::string src;      // for <img src> (a data URI); "" when nothing could be drawn
  std::string note;     // said under the drawing ("drawn as written: ...")
  std::string problem;  // why nothing was drawn
  int line = 0;         // the block's line (from 1) the problem is on; 0: unknown
};

// Text for HTML: UTF-8 (see Utf8Text), & < > " escaped, control characters
// shown as \xNN.
std::string HtmlText(std::string_view text);

// The path of page `page` (from 1) of a review written to `path`.
std::string ReviewPagePath(const std::string& path, std::int32_t page);

// The start of a page up to its <body>: UTF-8, the title (`heading`, plain
// text) and the style, with figures `pictureWidth` pixels wide.
std::string PageHead(const std::string& heading, int pictureWidth);

// The links to every page of `pages`, the previous, the next and the index
// on the first page; "" when there is one page.
std::string PageNavigation(const std::string& path, std::int32_t page, std::int32_t pages);

// The last part of a path: what a link between pages beside each other names.
std::string PageFileName(const std::string& path);

// Two decimals are what a reader compares; the tables keep every digit.
std::string TwoDecimals(double value);

// The drawing of a figure: the <img> (`alt` its text), or the "cannot draw"
// box of the same size.
std::string PictureHtml(const ReviewPicture& picture, const std::string& alt, int width,
                        int height);

// The end of page `page` of `pages`: on the last, how many of what the
// pages show were left out ("3 more groups not shown (--max-groups 25).",
// `one` and `many` naming them) and `emptyText` when there was nothing to
// show; then the links and the closing tags.
std::string PageTail(std::int32_t page, std::int32_t pages, std::size_t left, const char* one,
                     const char* many, std::int32_t maxGroups, const char* emptyText,
                     const std::string& navigation);

}  // namespace korvane
