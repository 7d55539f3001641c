/*
 * Keeps a running total of screen rows over the lines, so that scrolling, painting and mouse hits
 * work in rows and find their line by binary search. Appending measures just the new lines; a new
 * width or font sends every line through Relayout. Plain ASCII is wrapped by summing stored
 * advances, other text by a QTextLayout, and painting takes the same two routes so that drawn rows
 * match counted ones. The blocks, their ends, the line count and the row ends describe the same
 * lines and must change together. MeasureFont has to run before lines are measured.
 */
#include "app/LogView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace korvane {

namespace {

// A few pixels of the width are kept free: the advances summed here ignore
// kerning, which may draw a row a little wider than they add up to.
constexpr int kKerningSlack = 2;

// Wraps a printable-ASCII line as a plain text box does (at blanks, a word
// longer than a row anywhere; blanks at the end of a row hang over its
// edge) and calls `rowStart(offset)` for each row after the first. Returns
// the number of rows.
template <class RowStart>
std::int64_t WrapAscii(const std::string& line, const std::array<double, 128>& advance,
                       double width, RowStart rowStart) {
  const std::size_t n = line.size();
  // An empty line still takes one row.
  std::int64_t rows = 1;
  double x = 0;
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i;
    double word = 0;
    while (j < n && line[j] != ' ')
      word += advance[static_cast<unsigned char>(line[j++])];
    // The test x > 0 keeps a word at the start of a row from leaving an empty row behind. With
    // width 100, x at 80 and a word of 30, 110 is too wide, so the word opens a new row.
    if (word > 0 && x > 0 && x + word > width) {
      rowStart(i);
      ++rows;
      x = 0;
    }
    // A word wider than a row is cut between characters: at 10 each and width 35, a new row starts
    // after every third. x keeps the width of the last piece, so the next word can follow it.
    if (word > width) {
      for (std::size_t c = i; c < j; ++c) {
        const double a = advance[static_cast<unsigned char>(line[c])];
        if (x > 0 && x + a > width) {
          rowStart(c);
          ++rows;
          x = 0;
        }
        x += a;
      }
    } else {
      x += word;
    }
    // Blanks are added without a width test, so x may pass the width; it is the next word that
    // then starts a row.
    for (; j < n && line[j] == ' '; ++j)
      x += advance[' '];
    // At least one character was consumed, a blank if the word was empty, so the loop ends.
    i = j;
  }
  return rows;
}

void LayOut(QTextLayout& layout, const QString& text, const QFont& font, int width) {
  layout.setText(text);
  layout.setFont(font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  // The width given to a row decides where the next createLine starts; an invalid line means the
  // text is used up.
  for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
    row.setLineWidth(width);
    row.setPosition(QPointF(0, y));
    y += row.height();
  }
  layout.endLayout();
}

}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
  // With the bar always shown, the viewport does not get narrower, and the lines need no new
  // wrapping, when the log outgrows the view.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::ClickFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  // UpdateScrollBar divides by the row height, so the font is measured first.
  MeasureFont();
  wrapWidth_ = WrapWidth();
  UpdateScrollBar();
}

LogView::~LogView() = default;

bool LogView::PlainAscii(const std::string& line) {
  // Bytes of multibyte UTF-8 fail whether char is signed (negative) or unsigned (above 126). A tab
  // fails too, which leaves its line to QTextLayout.
  return std::all_of(line.begin(), line.end(), [](char c) { return c >= 32 && c < 127; });
}

void LogView::MeasureFont() {
  const QFontMetricsF metrics(font());
  widestAdvance_ = 0;
  for (int c = 32; c < 127; ++c) {
    advance_[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(QChar(c));
    widestAdvance_ = std::max(widestAdvance_, advance_[static_cast<std::size_t>(c)]);
  }
  // A row is as high as a text layout makes a line of this font (a
  // fraction of a pixel more than the whole pixels), so the rows stand where
  // a plain text box puts them.
  QTextLayout sample(QStringLiteral("X"), font());
  sample.beginLayout();
  const QTextLine line = sample.createLine();
  sample.endLayout();
  // VisibleRows and LineAt divide by this height, so it must not be zero.
  rowHeight_ = std::max(1.0, line.height());
  ascent_ = line.ascent();
}

int LogView::WrapWidth() const {
  // A viewport 300 wide leaves 300 - 8 - 2 = 290 for text.
  return std::max(1, viewport()->width() - 2 * kMargin - kKerningSlack);
}

int LogView::VisibleRows() const {
  // A partly visible row is not counted, so the last row can be scrolled fully into view: height
  // 100 and rows of 15 give 92 / 15, that is 6.
  return std::max(1, static_cast<int>((viewport()->height() - 2 * kMargin) / rowHeight_));
}

std::int64_t LogView::RowsOf(const std::string& line) const {
  // Length times the widest advance is an upper bound for ASCII, so a short line is settled
  // without adding up its characters: 20 characters of at most 8 need no more than 160.
  if (static_cast<double>(line.size()) * widestAdvance_ <= wrapWidth_ && PlainAscii(line))
    return 1;
  if (PlainAscii(line))
    return WrapAscii(line, advance_, wrapWidth_, [](std::size_t) {});
  QTextLayout layout;
  LayOut(layout, QString::fromStdString(line), font(), wrapWidth_);
  // Each line must take a row: with two equal neighbours in rowEnds_, LineAtRow could not return
  // the second.
  return std::max(1, layout.lineCount());
}

std::vector<std::size_t> LogView::RowStarts(const std::string& line) const {
  std::vector<std::size_t> starts{0};
  // The line must be plain ASCII, since advance_ has 128 entries. The wrapping is the one RowsOf
  // counts with, so there are as many starts as counted rows.
  WrapAscii(line, advance_, wrapWidth_, [&](std::size_t at) { starts.push_back(at); });
  return starts;
}

void LogView::Relayout() {
  wrapWidth_ = WrapWidth();
  std::int64_t total = 0;
  std::size_t i = 0;
  for (const SharedLines& block : blocks_) {
    for (const std::string& line : *block) {
      total += RowsOf(line);
      // Overwrites in place, which relies on rowEnds_ already having one entry per line.
      rowEnds_[i++] = total;
    }
  }
  UpdateScrollBar();
  viewport()->update();
}

void LogView::UpdateScrollBar() {
  const std::int64_t hidden = std::max<std::int64_t>(0, RowCount() - VisibleRows());
  QScrollBar* bar = verticalScrollBar();
  bar->setSingleStep(1);
  bar->setPageStep(VisibleRows());
  // The value is the first row shown: 100 rows with 6 visible give 0 to 94. QScrollBar holds an
  // int, hence the cap.
  bar->setRange(0, static_cast<int>(std::min<std::int64_t>(hidden, INT_MAX)));
}

void LogView::ScrollToEnd() {
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogView::AppendLines(std::vector<std::string> lines) {
  AppendShared(std::make_shared<const std::vector<std::string>>(std::move(lines)));
}

void LogView::AppendShared(SharedLines lines) {
  if (!lines || lines->empty())
    return;
  // A text with line breaks is several lines, as in a text box.
  if (std::any_of(lines->begin(), lines->end(),
                  [](const std::string& line) { return line.find('\n') != std::string::npos; })) {
    // The block is const and may be shared with the caller, so the pieces go into a new one.
    // "a\n\nb" gives "a", "" and "b", and a break at the end gives a last empty line.
    std::vector<std::string> split;
    for (const std::string& line : *lines) {
      std::size_t from = 0;
      for (std::size_t at; (at = line.find('\n', from)) != std::string::npos; from = at + 1)
        split.push_back(line.substr(from, at - from));
      split.push_back(line.substr(from));
    }
    lines = std::make_shared<const std::vector<std::string>>(std::move(split));
  }
  // Continues from the previous total, so earlier lines are not measured again.
  std::int64_t total = RowCount();
  rowEnds_.reserve(rowEnds_.size() + lines->size());
  for (const std::string& line : *lines) {
    total += RowsOf(line);
    rowEnds_.push_back(total);
  }
  // Read the size before the move below empties the pointer. Blocks of 3 and 2 lines leave 3 and 5
  // in blockEnds_.
  lineCount_ += lines->size();
  blocks_.push_back(std::move(lines));
  blockEnds_.push_back(lineCount_);
  UpdateScrollBar();
  // Comes after UpdateScrollBar, or it would stop at the old maximum.
  ScrollToEnd();
  viewport()->update();
}

const std::string& LogView::Line(std::size_t i) const {
  const auto block = std::upper_bound(blockEnds_.begin(), blockEnds_.end(), i) - blockEnds_.begin();
  const std::size_t first = block == 0 ? 0 : blockEnds_[static_cast<std::size_t>(block) - 1];
  return (*blocks_[static_cast<std::size_t>(block)])[i - first];
}

std::vector<std::string> LogView::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(lineCount_);
  for (const SharedLines& block : blocks_)
    lines.insert(lines.end(), block->begin(), block->end());
  return lines;
}

void LogView::AppendLine(std::string line) {
  std::vector<std::string> one;
  one.push_back(std::move(line));
  AppendLines(std::move(one));
}

void LogView::Clear() {
  // Swapped out rather than cleared, so the memory of a large log goes back.
  std::vector<SharedLines>().swap(blocks_);
  std::vector<std::size_t>().swap(blockEnds_);
  lineCount_ = 0;
  std::vector<std::int64_t>().swap(rowEnds_);
  // The selection is kept as line numbers, which mean nothing once the lines are gone.
  anchor_ = cursor_ = kNone;
  UpdateScrollBar();
  viewport()->update();
}

QString LogView::ToPlainText() const {
  QString text;
  for (std::size_t i = 0; i < lineCount_; ++i) {
    if (i > 0)
      text += QLatin1Char('\n');
    text += QString::fromStdString(Line(i));
  }
  return text;
}

void LogView::SelectAll() {
  // Without lines, lineCount_ - 1 would wrap round to kNone.
  if (lineCount_ == 0)
    return;
  anchor_ = 0;
  cursor_ = lineCount_ - 1;
  viewport()->update();
}

QString LogView::SelectedText() const {
  if (!HasSelection())
    return {};
  // The cursor may lie above the anchor after an upward drag, so the two are put in order.
  const std::size_t from = std::min(anchor_, cursor_);
  const std::size_t to = std::min(std::max(anchor_, cursor_), lineCount_ - 1);
  QString text;
  for (std::size_t i = from; i <= to; ++i) {
    if (i > from)
      text += QLatin1Char('\n');
    text += QString::fromStdString(Line(i));
  }
  return text;
}

void LogView::Copy() const {
  if (HasSelection())
    QGuiApplication::clipboard()->setText(SelectedText());
}

std::size_t LogView::LineAtRow(std::int64_t row) const {
  const auto it = std::upper_bound(rowEnds_.begin(), rowEnds_.end(), row);
  if (it == rowEnds_.end())
    return lineCount_ == 0 ? kNone : lineCount_ - 1;
  return static_cast<std::size_t>(it - rowEnds_.begin());
}

std::size_t LogView::LineAt(int y) const {
  if (lineCount_ == 0)
    return kNone;
  const int offset = y - kMargin;
  // The cast rounds towards zero, so a y just above the text would count as the first visible row;
  // it is given the row before instead.
  const std::int64_t row = verticalScrollBar()->value() +
                           (offset < 0 ? -1 : static_cast<std::int64_t>(offset / rowHeight_));
  return LineAtRow(std::max<std::int64_t>(0, row));
}

void LogView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  if (lineCount_ == 0)
    return;
  const std::int64_t first = verticalScrollBar()->value();
  std::size_t line = LineAtRow(first);
  std::int64_t lineRow = line == 0 ? 0 : rowEnds_[line - 1];
  // The top row may lie inside a wrapped line, which then starts above the view: if the line
  // begins at row 10 and row 12 is first, rows of 15 give y = 4 - 30 = -26.
  double y = kMargin - static_cast<double>(first - lineRow) * rowHeight_;
  const int bottom = viewport()->height();
  const std::size_t selFrom = HasSelection() ? std::min(anchor_, cursor_) : kNone;
  const std::size_t selTo = HasSelection() ? std::max(anchor_, cursor_) : kNone;
  const QColor text = palette().color(QPalette::Text);
  const QColor highlightedText = palette().color(QPalette::HighlightedText);
  const QColor highlight = palette().color(QPalette::Highlight);
  for (; line < lineCount_ && y < bottom; ++line) {
    const std::int64_t rows = rowEnds_[line] - lineRow;
    const double height = static_cast<double>(rows) * rowHeight_;
    const bool selected = selFrom != kNone && line >= selFrom && line <= selTo;
    if (selected)
      painter.fillRect(QRectF(0, y, viewport()->width(), height), highlight);
    painter.setPen(selected ? highlightedText : text);
    const std::string& s = Line(line);
    if (PlainAscii(s)) {
      const std::vector<std::size_t> starts =
          rows == 1 ? std::vector<std::size_t>{0} : RowStarts(s);
      for (std::size_t r = 0; r < starts.size(); ++r) {
        const std::size_t from = starts[r];
        const std::size_t to = r + 1 < starts.size() ? starts[r + 1] : s.size();
        painter.drawText(QPointF(kMargin, y + static_cast<double>(r) * rowHeight_ + ascent_),
                         QString::fromLatin1(s.data() + from, static_cast<qsizetype>(to - from)));
      }
    } else {
      QTextLayout layout;
      LayOut(layout, QString::fromStdString(s), font(), wrapWidth_);
      layout.draw(&painter, QPointF(kMargin, y));
    }
    y += height;
    lineRow = rowEnds_[line];
  }
}

void LogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A change of height alone leaves the wrapping as it is; just the bar's page and range depend on
  // it.
  if (WrapWidth() != wrapWidth_)
    Relayout();
  else
    UpdateScrollBar();
}

void LogView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    MeasureFont();
    Relayout();
  }
}

void LogView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const std::size_t line = LineAt(event->position().toPoint().y());
  if (line == kNone)
    return;
  // Shift keeps the old anchor and so extends the selection; with no anchor yet it acts as a plain
  // click.
  if (!(event->modifiers() & Qt::ShiftModifier) || anchor_ == kNone)
    anchor_ = line;
  cursor_ = line;
  viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || anchor_ == kNone)
    return;
  const int y = event->position().toPoint().y();
  // Dragging past an edge scrolls a row at a time.
  if (y < 0)
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (y >= viewport()->height())
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Clamped after scrolling, so a drag outside the view selects up to the line now at that edge.
  const std::size_t line = LineAt(std::clamp(y, 0, viewport()->height() - 1));
  if (line != kNone && line != cursor_) {
    cursor_ = line;
    viewport()->update();
  }
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends the second press of a quick pair as a double click, so it is handled as a press.
  mousePressEvent(event);
}

void LogView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    Copy();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    SelectAll();
    return;
  }
  if (event == QKeySequence::MoveToStartOfDocument || event->key() == Qt::Key_Home) {
    verticalScrollBar()->setValue(0);
    return;
  }
  if (event == QKeySequence::MoveToEndOfDocument || event->key() == Qt::Key_End) {
    ScrollToEnd();
    return;
  }
  // The base class turns arrow and page keys into scroll bar steps, which UpdateScrollBar sets in
  // rows.
  QAbstractScrollArea::keyPressEvent(event);
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("&Copy"), this, &LogView::Copy);
  // The menu and its actions last only for this call; outside it, keyPressEvent handles the keys.
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(HasSelection());
  menu.addSeparator();
  QAction* all = menu.addAction(tr("Select All"), this, &LogView::SelectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(lineCount_ > 0);
  menu.exec(event->globalPos());
}

}  // namespace korvane
