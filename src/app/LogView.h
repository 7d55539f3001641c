#pragma once

#include <QAbstractScrollArea>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace korvane {

// The window's message log: lines of text appended at the end, wrapped at
// the view's width, with a vertical scroll bar. A text document lays out
// every line it is given, which takes seconds for the few hundred thousand
// pair lines of a large automatic search; this view keeps the lines as they
// are and works out only how many screen rows each takes (from the advance
// of each character, for plain ASCII), so appending costs little more than
// storing the lines, and only the lines on screen are drawn.
//
// Whole lines are selected with the mouse (click, drag, Shift+click) or
// with Select All, and copied with the copy key or the context menu.
class LogView : public QAbstractScrollArea {
  Q_OBJECT
  Q_PROPERTY(qlonglong lineCount READ LineCountProperty)

 public:
  explicit LogView(QWidget* parent = nullptr);
  ~LogView() override;

  // Lines kept by the caller too (the pair lines of a search): the log
  // shows them without a copy of its own.
  using SharedLines = std::shared_ptr<const std::vector<std::string>>;
  void AppendShared(SharedLines lines);
  void AppendLines(std::vector<std::string> lines);
  void AppendLine(std::string line);
  void Clear();

  std::size_t LineCount() const { return lineCount_; }
  const std::string& Line(std::size_t i) const;
  std::vector<std::string> Lines() const;
  // The lines joined by '\n', as a plain text box would give them.
  QString ToPlainText() const;

  // Selection, in whole lines.
  void SelectAll();
  bool HasSelection() const { return lineCount_ > 0 && anchor_ != kNone; }
  QString SelectedText() const;
  void Copy() const;

  // Screen rows taken by all lines at the present width (for tests).
  std::int64_t RowCount() const { return rowEnds_.empty() ? 0 : rowEnds_.back(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Between the frame and the text, as a plain text box leaves it.
  static constexpr int kMargin = 4;

  qlonglong LineCountProperty() const { return static_cast<qlonglong>(lineCount_); }
  // Where each screen row of `line` starts (byte offsets; the first is 0).
  // Plain ASCII lines are wrapped here, others by a QTextLayout.
  std::vector<std::size_t> RowStarts(const std::string& line) const;
  std::int64_t RowsOf(const std::string& line) const;
  static bool PlainAscii(const std::string& line);
  void MeasureFont();
  // Counts the rows of every line again (the width or the font changed).
  void Relayout();
  void UpdateScrollBar();
  void ScrollToEnd();
  int VisibleRows() const;
  int WrapWidth() const;
  std::size_t LineAtRow(std::int64_t row) const;
  std::size_t LineAt(int y) const;

  // The lines in blocks as they were appended; blockEnds_[b]: lines in
  // blocks 0..b together.
  std::vector<SharedLines> blocks_;
  std::vector<std::size_t> blockEnds_;
  std::size_t lineCount_ = 0;
  // rowEnds_[i]: rows taken by lines 0..i together.
  std::vector<std::int64_t> rowEnds_;
  std::array<double, 128> advance_{};
  double widestAdvance_ = 0;
  double rowHeight_ = 1;
  double ascent_ = 0;
  int wrapWidth_ = -1;
  // Selected lines: from anchor_ to cursor_, either way round.
  std::size_t anchor_ = kNone;
  std::size_t cursor_ = kNone;
};

}  // namespace korvane
