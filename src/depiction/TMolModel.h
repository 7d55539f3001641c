#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageSink.h"

namespace korvane {

// One molecule read from the text of a MOL block (a V2000 connection table,
// or a V3000 CTAB read into the same values): the atom table and the bond
// table, as parallel arrays indexed from 0.
// Bond ends keep the file's 1-based atom numbers; a bond whose numbers fall
// outside the atom table stays in the table but is never drawn
// (BondInTable).
class TMolModel {
 public:
  // True once a MOL block was parsed completely; only then are the tables
  // meant to be drawn. After a failed parse the tables may be partly filled.
  bool HasMolecule = false;
  // The MOL block text currently held (the rejected text after a failure).
  std::vector<std::string> Lines;

  std::int32_t AtomCount = 0;
  std::int32_t BondCount = 0;

  std::vector<double> AtomX, AtomY, AtomZ;
  std::vector<std::string> AtomSymbol;   // as written, case kept, at most 3 characters
  std::vector<std::int8_t> AtomCharge;   // MOL charge code (3 = +1, 5 = -1, 4 = radical ...)
  std::vector<std::int32_t> AtomParity;  // stored, not drawn
  std::vector<std::uint8_t> AtomHCount;  // hydrogens to show; the file's 1 is stored as 0
  // The isotope's mass number, 0 when the file gives none: "M  ISO", or the
  // atom block's mass difference added to the element's usual mass number.
  std::vector<std::int32_t> AtomMass;

  std::vector<std::int32_t> BondAtom1, BondAtom2;  // atom numbers from 1
  std::vector<std::int32_t> BondType, BondStereo;

  // Parses Lines into the two tables. Problems the block itself can be
  // checked for go to `messages` ("Erreur" for the counts, "Input file error"
  // for missing lines or negative counts, "Error" for the charge, parity and
  // hydrogen columns) and leave HasMolecule false. An x field that is not a
  // real, or a bond field that is blank or not an integer, raises
  // EConvertError with the trimmed field in its text. A V3000 block the
  // CTAB reader refuses raises ECtabError with the failing line of Lines.
  // Charges, radicals and isotopes written as "M  CHG", "M  RAD" and
  // "M  ISO" lines are read as current writers mean them: once a CHG or RAD
  // line is there, the atom block's charge column no longer counts.
  void ReadMolBlock(MessageSink& messages);

  // Both ends of bond j name atoms of the table.
  bool BondInTable(std::int32_t j) const {
    return BondAtom1[j] >= 1 && BondAtom1[j] <= AtomCount && BondAtom2[j] >= 1 &&
           BondAtom2[j] <= AtomCount;
  }

  // Empties both tables (Lines stay).
  void ClearTables();

 private:
  void ReadV3000();
  void ReadPropertyLines(std::size_t first);
};

}  // namespace korvane
