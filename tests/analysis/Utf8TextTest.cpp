// Text for the review page: valid UTF-8 whatever the file held.
#include <gtest/gtest.h>

#include "analysis/ReviewPage.h"
#include "analysis/Utf8Text.h"

namespace korvane {
namespace {

TEST(Utf8Text, ValidUtf8PassesAndOtherBytesReadAsLatin1) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},                      // UTF-8 stays
      {"caf\xe9", "caf\xc3\xa9"},                          // Latin-1 e acute
      {"\xe9\xc3\xa9", "\xc3\xa9\xc3\xa9"},                // both in one title
      {"\xc3", "\xc3\x83"},                                // a cut sequence
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},        // a surrogate is no UTF-8
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},            // four bytes
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                    // overlong
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8Text(c.in), c.out) << c.in;
}

TEST(HtmlText, EscapesMarkupAndControlCharacters) {
  EXPECT_EQ(HtmlText("<b>\"a\" & \x1b]0;x\x07</b>\xe9"),
            "&lt;b&gt;&quot;a&quot; &amp; \\x1b]0;x\\x07&lt;/b&gt;\xc3\xa9");
}

TEST(ReviewPagePath, LaterPagesAreNamedAfterTheFirst) {
  EXPECT_EQ(ReviewPagePath("out/page.html", 1), "out/page.html");
  EXPECT_EQ(ReviewPagePath("out/page.html", 3), "out/page-3.html");
  EXPECT_EQ(ReviewPagePath("out.d/page", 2), "out.d/page-2");
  EXPECT_EQ(ReviewPagePath("-", 2), "-");
}

}  // namespace
}  // namespace korvane
