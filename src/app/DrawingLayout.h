#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageSink.h"

namespace korvane {

class RdkitLayout;

// The "2D layout" choice of the window: the MOL block as written (the
// default, drawn exactly as always), or laid out afresh in 2D with hydrogens
// only in the labels of heteroatoms (OH, NH2), which makes 3D records
// (docking output) readable. A block that cannot be laid out, or is too
// large to be, is drawn as written, with a warning.
class DrawingLayout {
 public:
  DrawingLayout();
  ~DrawingLayout();

  // Whether a MOL block has 3D coordinates: some atom off the z = 0 plane.
  // A block that cannot be read is not.
  static bool IsThreeD(const std::vector<std::string>& lines);

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  // The block to draw; `hydrogens` gets the counts a laid-out block's atoms
  // show (TMolDrawing::ShowHydrogens), and is emptied for a block drawn as
  // written.
  std::vector<std::string> Apply(std::vector<std::string> lines, MessageSink& messages,
                                 std::vector<std::uint8_t>& hydrogens) const;

 private:
  bool enabled_ = false;
  std::unique_ptr<RdkitLayout> layout_;
};

}  // namespace korvane
