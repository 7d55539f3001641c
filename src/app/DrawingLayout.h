#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/MessageSink.h"

namespace korvane {

class RdkitLayout;

// The "2D layout" choice of the window: the MOL block as written (the
// default, drawn exactly as always), or laid out afresh in 2D without the
// hydrogens on carbon, which makes 3D records (docking output) readable. A
// block that cannot be laid out is drawn as written, with a warning.
class DrawingLayout {
 public:
  DrawingLayout();
  ~DrawingLayout();

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  std::vector<std::string> Apply(std::vector<std::string> lines, MessageSink& messages) const;

 private:
  bool enabled_ = false;
  std::unique_ptr<RdkitLayout> layout_;
};

}  // namespace korvane
