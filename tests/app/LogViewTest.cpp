/*
 * Drives a LogView on its own and checks how it stores, wraps, draws, scrolls and selects lines.
 * Each test gets a fresh view from the fixture with a fixed font, size and colours, since wrapped
 * row counts and click positions depend on them. Drawing is checked by grabbing the viewport as an
 * image and looking for yellow pixels, one text row at a time.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include "app/LogView.h"

namespace korvane {
namespace {

// The log as the window makes it: 443 x 112, 13-pixel DejaVu Sans.
class LogViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    view.setFont(font);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(255, 255, 0));
    view.setPalette(palette);
    view.resize(443, 112);
    view.show();
  }
  LogView view;
};

// Rows of ink: rows of the viewport with at least one yellow pixel.
int InkedRows(const QImage& image) {
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Yellow at more than half strength counts as ink, so a smoothed glyph edge such as (200,
      // 200, 0) passes, while the black background and white pixels do not.
      if (c.red() > 128 && c.green() > 128 && c.blue() < 100) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

TEST_F(LogViewTest, KeepsLinesInOrderAndSplitsTextWithLineBreaks) {
  view.AppendLines({"first", "", "second"});
  // The line break turns one call into two lines, while the empty string above stays a line of its
  // own: three plus two gives five.
  view.AppendLine("third\nfourth");
  EXPECT_EQ(view.Lines(), (std::vector<std::string>{"first", "", "second", "third", "fourth"}));
  EXPECT_EQ(view.ToPlainText(), QString("first\n\nsecond\nthird\nfourth"));
  view.Clear();
  EXPECT_TRUE(view.Lines().empty());
  EXPECT_EQ(view.RowCount(), 0);
  view.AppendLine("again");
  EXPECT_EQ(view.Lines(), std::vector<std::string>{"again"});
}

TEST_F(LogViewTest, LongLinesWrapAtTheWidthAndAreDrawnOnEveryRow) {
  struct Case {
    std::string line;
    int minRows;
    int maxRows;
  };
  const std::string words = "Scientific contact: Dr. Anne Morel (anne.morel@korvane.example.org)";
  const Case cases[] = {
      {"CPD=1234  PROP=58.12  CPD=5678  PROP=58.12", 1, 1},
      {words, 2, 2},
      {words + " " + words + " " + words, 4, 6},
      // One word wider than a row breaks anywhere.
      {std::string(120, 'W'), 3, 6},
      // Not plain ASCII: laid out by Qt's text layout.
      {"Warning: r\xC3\xA9"
       "cord 12 \xE2\x80\x94 " +
           words,
       2, 3},
  };
  for (const Case& c : cases) {
    view.Clear();
    view.AppendLine(c.line);
    EXPECT_GE(view.RowCount(), c.minRows) << c.line;
    EXPECT_LE(view.RowCount(), c.maxRows) << c.line;
    const QImage image = view.viewport()->grab().toImage();
    // Each row has ink; nothing is drawn in the right margin.
    const int h = view.fontMetrics().height();
    // Row r starts 4 pixels plus r font heights down: with a height of 15, row 2 covers 34 to 48.
    // A copy from outside the image has no ink, so all rows must fit in the viewport.
    for (int r = 0; r < view.RowCount(); ++r)
      EXPECT_GT(InkedRows(image.copy(0, 4 + r * h, image.width(), h)), 0) << c.line << " row " << r;
    const QImage margin = image.copy(image.width() - 3, 0, 3, image.height());
    EXPECT_EQ(InkedRows(margin), 0) << c.line;
  }
}

TEST_F(LogViewTest, RowsTakenFollowTheWidth) {
  const std::string words = "Scientific contact: Dr. Anne Morel (anne.morel@korvane.example.org)";
  view.AppendLines({words, "short"});
  const std::int64_t narrow = view.RowCount();
  // At 900 pixels both lines fit on one row each, hence 2. Back at 443 the first count must
  // return, so rows have to follow the current width.
  view.resize(900, 112);
  QApplication::processEvents();
  EXPECT_EQ(view.RowCount(), 2);
  view.resize(443, 112);
  QApplication::processEvents();
  EXPECT_EQ(view.RowCount(), narrow);
}

TEST_F(LogViewTest, AppendShowsTheEnd) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i)
    lines.push_back("line " + std::to_string(i));
  view.AppendLines(lines);
  QScrollBar* bar = view.verticalScrollBar();
  EXPECT_GT(bar->maximum(), 900);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Moved to the top first, so that only the append can bring the bar back to its end.
  bar->setValue(0);
  view.AppendLine("one more");
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LogViewTest, WholeLinesAreSelectedAndCopied) {
  view.AppendLines({"zero", "one", "two", "three"});
  // The click heights below count from the first line. With a row height of 15 they are 26 and 56,
  // inside rows 1 and 3 counted from zero.
  view.verticalScrollBar()->setValue(0);
  EXPECT_FALSE(view.HasSelection());
  QWidget* area = view.viewport();
  const int row = area->fontMetrics().height();
  // Click on the second line, Shift+click on the fourth.
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(20, 4 + row + row / 2));
  QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 4 + 3 * row + row / 2));
  EXPECT_EQ(view.SelectedText(), QString("one\ntwo\nthree"));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString("one\ntwo\nthree"));
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view.SelectedText(), QString("zero\none\ntwo\nthree"));
  view.Clear();
  EXPECT_FALSE(view.HasSelection());
}

}  // namespace
}  // namespace korvane
