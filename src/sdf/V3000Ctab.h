#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The connection table of a V3000 MOL block ("M  V30 BEGIN CTAB" ... "M  V30
// END CTAB"), read into plain atom and bond records with the values the V2000
// columns would hold, so that every reader of V2000 blocks can take a V3000
// block through the same tables. Lines may end in "-" to go on in the next
// "M  V30 " line, and may end with CR.
//
// What a V2000 block holds is kept (coordinates, symbol, charge, radical,
// isotope, stereo parity, hydrogen-count query, bond type and stereo); what
// the V2000 readers ignore is skipped as they skip its V2000 form (S-groups,
// 3D features, collections such as enhanced stereo, link nodes, valences and
// other query properties, everything after "M  V30 END CTAB"). Everything
// else is refused with ECtabError rather than read as something else: a
// missing or truncated CTAB, counts that do not match the blocks, atom or
// bond numbers out of order, bonds to atoms that are not there, bonds to sets
// of atoms (ENDPTS), symbols longer than the three characters of a V2000
// atom, properties this reader does not know.
class V3000Ctab {
 public:
  struct Atom {
    double X = 0.0, Y = 0.0, Z = 0.0;
    // As written, case kept, 1 to 3 characters; "L" for an atom list, as a
    // V2000 block writes it.
    std::string Symbol;
    std::int32_t Charge = 0;   // CHG=
    std::int32_t Radical = 0;  // RAD=: 0 none, 1 singlet, 2 doublet, 3 triplet
    std::int32_t Mass = 0;     // MASS=: the isotope's mass number, 0 = not given
    std::int32_t Parity = 0;   // CFG=, the V2000 stereo parity column
    // HCOUNT= as the V2000 hydrogen-count column codes it: hydrogens + 1,
    // 1 for none, 0 when not given.
    std::int32_t HydrogenCode = 0;
    std::int32_t LineIndex = 0;  // the record line the atom's entry starts on

    // The V2000 atom-block charge code: 3 = +1 ... 5 = -1, 4 = doublet
    // radical, 0 for no charge or one beyond +-3.
    std::int32_t ChargeCode() const;
  };

  struct Bond {
    std::int32_t Type = 0;
    std::int32_t Atom1 = 0, Atom2 = 0;  // 1-based, two different atoms of the table
    // The V2000 stereo code: CFG=1 gives 1 (wedge), CFG=3 gives 6 (hash),
    // CFG=2 gives 3 (either) on a double bond and 4 (either) on any other.
    std::int32_t Stereo = 0;
    std::int32_t LineIndex = 0;
  };

  // The most atoms and bonds a V2000 counts line can announce.
  static constexpr std::int32_t kMaxV2000Count = 999;

  // Whether the counts line (index 3) carries the V3000 version stamp.
  static bool IsV3000(std::span<const std::string> lines);

  // Reads the CTAB that follows the counts line; throws ECtabError naming
  // the failing line. The tables are replaced (emptied first).
  void Read(std::span<const std::string> lines);

  std::vector<Atom> Atoms;
  std::vector<Bond> Bonds;
  std::int32_t CountsLineIndex = 0;  // the "M  V30 COUNTS" line

 private:
  struct Entry;
  class Reader;
};

}  // namespace korvane
