#pragma once

#include <cstdint>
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

  // Above this many atoms (hydrogens on carbon not counted) no fresh layout
  // is made: its time grows much faster than the atom count (about a second
  // at 1,000 atoms, 16 s at 2,000, minutes at 4,000), and no drawing of that
  // size is read atom by atom anyway.
  static constexpr unsigned kMaxAtoms = 1000;

  // False (with `problem` set) when RDKit cannot read the block or it has
  // more than kMaxAtoms atoms; the caller then draws the block as written.
  bool Layout(std::span<const std::string> molLines, std::vector<std::string>& laidOut,
              std::string& problem) const;
  // The same, but every hydrogen RDKit can do without is made implicit, and
  // `hydrogens` gets each laid-out atom's hydrogen count, for labels such as
  // OH and NH2 (the block itself has no place for them that a drawing would
  // read as written).
  bool Layout(std::span<const std::string> molLines, std::vector<std::string>& laidOut,
              std::vector<std::uint8_t>& hydrogens, std::string& problem) const;

 private:
  bool LayOut(std::span<const std::string> molLines, std::vector<std::string>& laidOut,
              std::vector<std::uint8_t>* hydrogens, std::string& problem) const;

  struct QuietLogs;
  std::unique_ptr<QuietLogs> quietLogs_;
};

}  // namespace korvane
