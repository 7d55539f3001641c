/*
 * Holds one parsed molecule and renders it into an off-screen image. The load functions fill mol_
 * but draw nothing; RebuildBuffer makes a white image of the wanted size and calls Render, which
 * fits the atoms to the view and then paints bonds and labels. FitToView turns the molecule's
 * coordinates into pixels in ScreenX and ScreenY, so it must run before the painting. After a
 * load, the old picture stays in the buffer until RebuildBuffer is called.
 */
#include "depiction/TMolDrawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <filesystem>

#include "core/Rounding.h"
#include "core/StderrMessageSink.h"
#include "core/TextFileReader.h"
#include "depiction/TMolDrawingMeasures.h"

namespace korvane {

const QColor TMolDrawing::kBondColor(0, 0, 0);
const QColor TMolDrawing::kAltColor(192, 192, 192);
const QColor TMolDrawing::kFormedColor(0, 128, 0);
const QColor TMolDrawing::kBrokenColor(255, 0, 0);

namespace {

// Pixel positions stay far inside the int range, so sums of two of them
// (midpoints, offsets) cannot overflow whatever the coordinates were.
std::int32_t ToPixel(double value) {
  // 16777216, so two positions add up to at most 33554432, far below the int limit of 2147483647.
  constexpr std::int64_t kLimit = 1 << 24;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(RoundHalfEven(value), -kLimit, kLimit));
}

}  // namespace

TMolDrawing::TMolDrawing()
    : bondColor_(kBondColor),
      altColor_(kAltColor),
      defaultMessages_(std::make_unique<StderrMessageSink>()),
      messages_(defaultMessages_.get()) {
  // Every number in a MOL block is read through core/NumberText, which takes
  // "." as the decimal separator whatever the locale, so nothing here touches
  // the process-wide locale.
}

TMolDrawing::~TMolDrawing() = default;

void TMolDrawing::SetMessageSink(MessageSink* sink) {
  messages_ = sink != nullptr ? sink : defaultMessages_.get();
}

void TMolDrawing::LoadFromLines(const std::vector<std::string>& lines) {
  // A MOL block opens with three header lines and a counts line, so a shorter text holds no
  // molecule.
  if (lines.size() < 4) {
    Clear();
    return;
  }
  coincidenceReported_ = false;
  hydrogensFromLayout_ = false;
  mol_.HasMolecule = true;
  mol_.Lines = lines;
  mol_.ReadMolBlock(*messages_);
}

bool TMolDrawing::LoadFromFile(const std::string& path) {
  std::error_code ec;
  // The error code form treats a path that cannot be examined like a missing file, without
  // throwing. fileName_ keeps its former value.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    Clear();
    return false;
  }
  std::vector<std::string> lines;
  TextFileReader reader(path);
  std::string line;
  // Collected in a local list, so a read error leaves the molecule held so far untouched.
  while (reader.ReadLine(line))
    lines.push_back(line);
  coincidenceReported_ = false;
  hydrogensFromLayout_ = false;
  mol_.HasMolecule = true;
  fileName_ = path;
  mol_.Lines = std::move(lines);
  mol_.ReadMolBlock(*messages_);
  return true;
}

void TMolDrawing::ShowHydrogens(const std::vector<std::uint8_t>& counts) {
  hydrogensFromLayout_ = !counts.empty();
  // The lists may differ in length; atoms beyond the shorter one keep their counts.
  const std::size_t n = std::min(counts.size(), mol_.AtomHCount.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Carbon atoms keep the count they had; the given ones apply to the other elements.
    if (mol_.AtomSymbol[i] != "C")
      mol_.AtomHCount[i] = counts[i];
  }
}

void TMolDrawing::Clear() {
  // Hides the molecule without erasing its data in mol_; RebuildBuffer and Render go by this flag
  // and the atom count.
  mol_.HasMolecule = false;
  if (!buffer_.isNull())
    buffer_.fill(Qt::white);
}

void TMolDrawing::RebuildBuffer(int width, int height) {
  // Negative sizes become 0, which gives a null image, and nothing is drawn.
  buffer_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  if (buffer_.isNull())
    return;
  buffer_.fill(Qt::white);
  if (mol_.HasMolecule)
    Render();
}

void TMolDrawing::BeginPainting(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setPen(QPen(kBondColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(QBrush(Qt::white, Qt::SolidPattern));
  p.setBackgroundMode(Qt::TransparentMode);
  p.setFont(LabelFont());
}

void TMolDrawing::Render() {
  ViewRect = Rect{0, 0, buffer_.width(), buffer_.height()};
  // Without atoms there is no bounding box to fit: the picture stays white.
  if (buffer_.isNull() || mol_.AtomCount <= 0)
    return;
  FitToView();
  QPainter p(&buffer_);
  BeginPainting(p);
  DrawBonds(p);
  // Painted after the bonds, so labels lie on top of the lines.
  DrawAtomLabels(p);
}

TMolDrawing::Bounds TMolDrawing::GetBounds(const double* xs, const double* ys, std::int32_t count) {
  Bounds b{0.0, 0.0, 0.0, 0.0};
  if (count <= 0)
    return b;
  // Starts from the first atom, not from zero; otherwise a molecule far from the origin would get
  // a box stretched to reach it.
  b = Bounds{xs[0], xs[0], ys[0], ys[0]};
  for (std::int32_t i = 0; i < count; ++i) {
    if (xs[i] < b.minX)
      b.minX = xs[i];
    if (xs[i] > b.maxX)
      b.maxX = xs[i];
    if (ys[i] < b.minY)
      b.minY = ys[i];
    if (ys[i] > b.maxY)
      b.maxY = ys[i];
  }
  return b;
}

// In a 400 x 300 view m is 27, so the box runs from 27 to 333 across and from 27 to 243 down. For
// atoms spanning 0 to 3 in x and 0 to 2 in y, sx is 102 and sy 108, so Scale is 102, OffsetX 27,
// OffsetY 33 and FlipBase 270. The atom at (0, 0) lands on pixel (27, 237), the one at (3, 2) on
// (333, 33).
void TMolDrawing::FitToView() {
  const std::int32_t n = mol_.AtomCount;
  ScreenX.assign(static_cast<size_t>(std::max(n, 0)), 0);
  ScreenY.assign(static_cast<size_t>(std::max(n, 0)), 0);
  if (n <= 0)
    return;

  const double L = ViewRect.left, T = ViewRect.top, R = ViewRect.right, B = ViewRect.bottom;
  FillFraction = 0.9;
  std::int64_t m = RoundHalfEven(0.1 * FillFraction * std::min(R, B));
  if (m < 20)
    m = 20;
  // The box ends at 90% of the view less the margin, so the drawing sits
  // above and left of the view's centre; pictures users know depend on it.
  const double x0 = L + m;
  const double x1 = static_cast<double>(RoundHalfEven(R * FillFraction - m));
  const double y0 = T + m;
  const double y1 = static_cast<double>(RoundHalfEven(B * FillFraction - m));

  Bounds b = GetBounds(mol_.AtomX.data(), mol_.AtomY.data(), n);
  // Without extent in a direction, as with a single atom, the box size stands in and avoids a
  // division by zero; the offsets below then centre the atom in the box.
  const double sx = b.maxX != b.minX ? (x1 - x0) / (b.maxX - b.minX) : x1 - x0;
  const double sy = b.maxY != b.minY ? (y1 - y0) / (b.maxY - b.minY) : y1 - y0;
  // The smaller factor serves both axes, so the drawing fits and keeps its proportions.
  Scale = sx > sy ? sy : sx;
  OffsetX = (x0 + x1) / 2 - Scale * (b.minX + b.maxX) / 2;
  OffsetY = (y0 + y1) / 2 - Scale * (b.minY + b.maxY) / 2;
  // MOL coordinates grow upwards and pixels downwards. Subtracting from the sum of the box's top
  // and bottom mirrors the drawing within the box.
  FlipBase = static_cast<std::int32_t>(m + static_cast<std::int64_t>(y1));
  for (std::int32_t i = 0; i < n; ++i) {
    ScreenX[i] = ToPixel(Scale * mol_.AtomX[i] + OffsetX);
    ScreenY[i] = FlipBase - ToPixel(Scale * mol_.AtomY[i] + OffsetY);
  }
}

QFont TMolDrawing::LabelFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  // Set in pixels, not points, so the label size does not follow the screen's resolution.
  font.setPixelSize(11);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

const TMolDrawing::TextMeasures& TMolDrawing::Measures() {
  // Built at the first call and kept, as LabelFont gives the same settings each time.
  if (!measures_)
    measures_ = std::make_unique<TextMeasures>(LabelFont());
  return *measures_;
}

}  // namespace korvane
