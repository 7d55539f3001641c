#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace korvane {

// A readable drawing of a record as written by a docking run or a 3D
// export: the structure is read with RDKit (stereo perceived from the 3D
// coordinates, wedges or parities), its ordinary hydrogens on carbon are made
// implicit (those on other atoms, isotopic ones and those RDKit needs stay),
// fresh 2D coordinates are laid
// out, and a V2000 block with wedges for the stereo centres is written for
// the drawing. The drawing itself stays the system's own.
//
// Calls may come from several threads. While the object lives, the toolkit's
// own log output is switched off; its complaint comes back as the problem.
class RdkitLayout {
 public:
  RdkitLayout();
  ~RdkitLayout();
  RdkitLayout(const RdkitLayout&) = delete;
  RdkitLayout& operator=(const RdkitLayout&) = delete;

  // False (with `problem` set) when RDKit cannot read the block; the caller
  // then draws the block as written.
  bool Layout(std::span<const std::string> molLines, std::vector<std::string>& laidOut,
              std::string& problem) const;

 private:
  struct QuietLogs;
  std::unique_ptr<QuietLogs> quietLogs_;
};

}  // namespace korvane
