#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "depiction/TMolDrawing.h"

namespace korvane {

// The window's structure view: holds one molecule read from a MOL block and
// paints it as a 2D drawing. Every paint renders a fresh off-screen picture
// at the widget's size and copies it in one step, so nothing flickers.
class TMol2DView : public QWidget {
 public:
  explicit TMol2DView(QWidget* parent = nullptr);
  ~TMol2DView() override;

  bool ColorAtoms() const { return drawing_.ColorAtoms(); }
  void SetColorAtoms(bool on) { drawing_.SetColorAtoms(on); }
  bool TerminalGroups() const { return drawing_.TerminalGroups(); }
  void SetTerminalGroups(bool on) { drawing_.SetTerminalGroups(on); }
  int TerminalGroupsMode() const { return drawing_.TerminalGroupsMode(); }
  std::uint8_t DoubleBoundSpace() const { return drawing_.DoubleBoundSpace(); }
  void SetDoubleBoundSpace(std::uint8_t pixels) { drawing_.SetDoubleBoundSpace(pixels); }
  std::uint8_t StereoBoundWidth() const { return drawing_.StereoBoundWidth(); }
  void SetStereoBoundWidth(std::uint8_t pixels) { drawing_.SetStereoBoundWidth(pixels); }

  // The path last loaded through SetFileName.
  const std::string& FileName() const { return drawing_.FileName(); }
  // Loads a MOL file when one exists at `path`; otherwise the view turns
  // white and the stored name stays. Conversion errors propagate.
  void SetFileName(const std::string& path);

  // The MOL block text currently held.
  const std::vector<std::string>& Lines() const { return drawing_.Lines(); }
  bool HasMolecule() const { return drawing_.HasMolecule(); }

  // 4 lines or more: copies and parses them, then asks for a repaint; an
  // EConvertError or ECtabError from the parse propagates (and no repaint is
  // asked for).
  // Fewer lines: Clear.
  void LoadFromLines(const std::vector<std::string>& lines);
  // White view until the next successful load.
  void Clear();

  // Where the view's message boxes go; the window passes its own. nullptr
  // restores the default (stderr).
  void SetMessageSink(MessageSink* sink) { drawing_.SetMessageSink(sink); }

  TMolDrawing& Drawing() { return drawing_; }
  const TMolDrawing& Drawing() const { return drawing_; }

  QSize sizeHint() const override { return QSize(428, 362); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TMolDrawing drawing_;
};

}  // namespace korvane
