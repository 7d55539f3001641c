#pragma once

#include <memory>
#include <span>
#include <string>

namespace korvane {

// A structure drawing by RDKit's own SVG drawer, for pages read in a
// browser: vector lines, charges, isotopes and radicals, hydrogens in the
// labels of heteroatoms (OH, NH2), wedges for the stereo centres, and labels
// sized for the box. Hydrogens on carbon are left out.
//
// Calls may come from several threads. While the object lives, the toolkit's
// own log output is switched off; its complaint comes back as the problem.
class RdkitSvgDrawing {
 public:
  RdkitSvgDrawing();
  ~RdkitSvgDrawing();
  RdkitSvgDrawing(const RdkitSvgDrawing&) = delete;
  RdkitSvgDrawing& operator=(const RdkitSvgDrawing&) = delete;

  struct Result {
    bool drawn = false;
    std::string svg;  // one <svg> element, no XML declaration
    // Why nothing was drawn (RDKit's words), or why the coordinates were
    // kept although a fresh layout was asked for.
    std::string problem;
    // The line of the block the problem is on, counted from 1; 0 when RDKit
    // does not say.
    int line = 0;
    bool laidOut = false;  // fresh 2D coordinates were used
  };

  // Draws the MOL block in a width x height box. With `layout2d` fresh 2D
  // coordinates are laid out unless the structure has more atoms than
  // RdkitLayout::kMaxAtoms (then it is drawn as written, and `problem` says
  // so while `drawn` is true).
  Result Draw(std::span<const std::string> molLines, int width, int height, bool layout2d) const;

 private:
  struct QuietLogs;
  std::unique_ptr<QuietLogs> quietLogs_;
};

}  // namespace korvane
