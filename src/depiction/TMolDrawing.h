#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "depiction/TMolModel.h"

class QPainter;

namespace korvane {

// The 2D drawing of one molecule, without a widget: holds the molecule, the
// drawing properties and the off-screen picture (Buffer). TMol2DView shows it
// in the window; the command line and the benchmark render with it directly.
// Needs a QGuiApplication (fonts) before the first Render.
class TMolDrawing {
 public:
  struct Bounds {
    double minX, maxX, minY, maxY;
  };
  struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  };

  TMolDrawing();
  ~TMolDrawing();
  TMolDrawing(const TMolDrawing&) = delete;
  TMolDrawing& operator=(const TMolDrawing&) = delete;

  // --- properties (stored; the next Render uses them) ---
  bool ColorAtoms() const { return colorAtoms_; }
  void SetColorAtoms(bool on) { colorAtoms_ = on; }
  // Kept as the mode value 1 (on) / 2 (off).
  bool TerminalGroups() const { return terminalGroupsMode_ == 1; }
  void SetTerminalGroups(bool on) { terminalGroupsMode_ = on ? 1 : 2; }
  int TerminalGroupsMode() const { return terminalGroupsMode_; }
  std::uint8_t DoubleBoundSpace() const { return doubleBoundSpace_; }
  void SetDoubleBoundSpace(std::uint8_t pixels) { doubleBoundSpace_ = pixels; }
  std::uint8_t StereoBoundWidth() const { return stereoBoundWidth_; }
  void SetStereoBoundWidth(std::uint8_t pixels) { stereoBoundWidth_ = pixels; }
  // The look of the window's two views (coloured atoms, terminal groups,
  // 5-pixel double bonds, 3-pixel wedges), for pictures drawn elsewhere.
  void UseWindowSettings() {
    SetColorAtoms(true);
    SetTerminalGroups(true);
    SetDoubleBoundSpace(5);
    SetStereoBoundWidth(3);
  }

  // Where messages go ("Erreur", "Input file error", "Error", the
  // coincident-atoms warning, "ERREUR CHANGE DRAW"); nullptr restores the
  // default, which prints them on stderr. The sink must outlive the drawing.
  void SetMessageSink(MessageSink* sink);
  MessageSink& Messages() { return *messages_; }

  // --- the molecule ---
  const TMolModel& Mol() const { return mol_; }
  TMolModel& Mol() { return mol_; }
  bool HasMolecule() const { return mol_.HasMolecule; }
  const std::vector<std::string>& Lines() const { return mol_.Lines; }

  // With 4 lines or more: copies them and parses (HasMolecule tells the
  // outcome; EConvertError and ECtabError propagate). With fewer: Clear.
  void LoadFromLines(const std::vector<std::string>& lines);
  // Loads the whole file as the lines of a MOL block and parses its first
  // block; false (and the empty state, the stored name unchanged) when no
  // file is there. EConvertError, ECtabError and EInputError (unreadable
  // file) propagate.
  bool LoadFromFile(const std::string& path);
  const std::string& FileName() const { return fileName_; }
  // Back to the empty state: later pictures stay white until the next load.
  void Clear();

  // --- painting ---
  // A fresh white picture of the given size, with the molecule drawn in it
  // when there is one with at least one atom.
  void RebuildBuffer(int width, int height);
  const QImage& Buffer() const { return buffer_; }
  QImage& Buffer() { return buffer_; }
  // Draws the molecule into the current Buffer: FitToView, DrawBonds,
  // DrawAtomLabels. Does nothing without atoms.
  void Render();

  // Layout of the atoms in ViewRect (set from Buffer by Render).
  void FitToView();
  static Bounds GetBounds(const double* xs, const double* ys, std::int32_t count);

  // Bond drawing; each leaves the pen black, width 1, and the brush white.
  void DrawBonds(QPainter& p);
  void DrawFormedMark(QPainter& p, int x1, int y1, int x2, int y2);
  // The bar's half-length depends on the code of the bond it marks.
  void DrawBrokenMark(QPainter& p, std::int32_t bondType, int x1, int y1, int x2, int y2);
  static void ShortenSegment(int& x1, int& y1, int& x2, int& y2);
  void ComputeCentroid();

  // Labels, hydrogen marks and charge marks (after the bonds).
  void DrawAtomLabels(QPainter& p);
  void DrawHydrogenMark(QPainter& p, std::int32_t i);
  void DrawChargeMark(QPainter& p, std::int32_t i, bool afterH);
  // The isotope's mass number, raised before the symbol; nothing for 0.
  void DrawMassMark(QPainter& p, std::int32_t i, std::int32_t mass);

  // Hydrogens to show on the atoms of the loaded block, in atom order, for
  // a block laid out afresh (whose hydrogens are implicit): the heteroatoms
  // then read NH2, OH. Carbons keep their skeleton look. Extra or missing
  // counts are ignored.
  void ShowHydrogens(const std::vector<std::uint8_t>& counts);

  // Prepares a painter on Buffer as every picture starts: no antialiasing,
  // black solid pen of width 1, white solid brush, the label font.
  void BeginPainting(QPainter& p);

  // The one font of every text: DejaVu Sans, 11 pixels, not antialiased, so
  // labels keep their exact colours and look the same on every machine.
  static QFont LabelFont();

  // --- layout results, readable after Render or FitToView ---
  Rect ViewRect;
  double FillFraction = 0.0;
  double Scale = 0.0;
  double OffsetX = 0.0;
  double OffsetY = 0.0;
  std::int32_t FlipBase = 0;
  std::vector<std::int32_t> ScreenX, ScreenY;
  double CentroidX = 0.0;
  double CentroidY = 0.0;

  static const QColor kBondColor;    // black
  static const QColor kAltColor;     // silver
  static const QColor kFormedColor;  // green
  static const QColor kBrokenColor;  // red

 private:
  struct TextMeasures;
  const TextMeasures& Measures();
  void DrawText(QPainter& p, int x, int y, const QString& text, const QColor& color);
  void DrawLine(QPainter& p, int x1, int y1, int x2, int y2);
  void DrawWideLine(QPainter& p, int x1, int y1, int x2, int y2);
  void DrawWedge(QPainter& p, std::int32_t j, int x1, int y1, int x2, int y2);
  // false when the bonds after this one must not be drawn
  bool DrawDoubleBond(QPainter& p, std::int32_t j, int a, int b, int x1, int y1, int x2, int y2);
  void DrawTripleBond(QPainter& p, std::int32_t type, bool dotted, int x1, int y1, int x2, int y2);
  void SetPen(QPainter& p, const QColor& color, Qt::PenStyle style);
  double SideValue(int a, int b, double qx, double qy) const;

  TMolModel mol_;
  std::string fileName_;
  bool colorAtoms_ = true;
  int terminalGroupsMode_ = 1;
  std::uint8_t doubleBoundSpace_ = 5;
  std::uint8_t stereoBoundWidth_ = 3;
  QImage buffer_;
  QColor bondColor_;
  QColor altColor_;
  // The coincident-atoms warning is given once per loaded molecule: every
  // repaint (including the one the closed warning box causes) would repeat it.
  bool coincidenceReported_ = false;
  // The hydrogen counts came from ShowHydrogens (a fresh layout).
  bool hydrogensFromLayout_ = false;
  std::unique_ptr<MessageSink> defaultMessages_;
  MessageSink* messages_;
  std::unique_ptr<TextMeasures> measures_;
};

}  // namespace korvane
