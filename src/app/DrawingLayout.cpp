// The window's choice between the drawing as written and a fresh 2D layout.
#include "app/DrawingLayout.h"

#include <cmath>
#include <exception>

#include "depiction/TMolModel.h"
#include "rdkit/RdkitLayout.h"

namespace korvane {

DrawingLayout::DrawingLayout() : layout_(std::make_unique<RdkitLayout>()) {}

// Defined here, where RdkitLayout is complete: unique_ptr cannot delete a type the header only
// declares.
DrawingLayout::~DrawingLayout() = default;

bool DrawingLayout::IsThreeD(const std::vector<std::string>& lines) {
  TMolModel model;
  model.Lines = lines;
  NullMessageSink silent;
  try {
    model.ReadMolBlock(silent);
  } catch (const std::exception&) {
    return false;
  }
  if (!model.HasMolecule)
    return false;
  for (double z : model.AtomZ) {
    // A z of 0.0001 still counts as flat, 0.0002 does not. An infinite z would pass the size test,
    // so it is ruled out first.
    if (std::isfinite(z) && std::abs(z) > 1e-4)
      return true;
  }
  return false;
}

std::vector<std::string> DrawingLayout::Apply(std::vector<std::string> lines,
                                              MessageSink& messages,
                                              std::vector<std::uint8_t>& hydrogens) const {
  hydrogens.clear();
  // Fewer than four lines cannot hold a MOL block's three header lines and counts line; they go
  // back without a warning.
  if (!enabled_ || lines.size() < 4)
    return lines;
  std::vector<std::string> laidOut;
  std::string problem;
  if (!layout_->Layout(lines, laidOut, hydrogens, problem)) {
    // Counts written before the failure must not be applied to the original lines.
    hydrogens.clear();
    messages.Show(MessageSink::Kind::Warning, "2D layout",
                  "No 2D layout for this structure (" + problem + "); it is drawn as written.");
    return lines;
  }
  return laidOut;
}

}  // namespace korvane
