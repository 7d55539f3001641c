#include "depiction/TMolModel.h"

#include <optional>
#include <string_view>

#include "core/NumberText.h"
#include "sdf/V3000Ctab.h"

namespace korvane {

namespace {

// Columns are 1-based and inclusive; a line that stops early gives a short or
// empty field rather than an error, as blank columns do.
std::string_view Columns(const std::string& line, size_t first, size_t last) {
  if (line.size() < first)
    return {};
  return std::string_view(line).substr(first - 1, last - first + 1);
}

// Blanks and control characters (a stray CR included) are not part of a field.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
    ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
    --e;
  return s.substr(b, e - b);
}

// Integer field where a blank field means 0; nullopt when it is not a number.
std::optional<std::int32_t> BlankZeroInt(std::string_view field) {
  if (field.empty())
    return 0;
  return TryStrToInt(field);
}

void Show(MessageSink& messages, const char* text) {
  messages.Show(MessageSink::Kind::Plain, "", text);
}

// The mass number the atom block's mass difference counts from (the
// element's rounded average mass, as the format defines it), for the
// elements whose isotopes turn up in compound files; 0 for the others, whose
// difference is then not drawn.
std::int32_t UsualMassNumber(std::string_view symbol) {
  struct Entry {
    const char* symbol;
    std::int32_t mass;
  };
  static const Entry kTable[] = {{"H", 1},   {"B", 11},  {"C", 12},  {"N", 14},  {"O", 16},
                                 {"F", 19},  {"Si", 28}, {"P", 31},  {"S", 32},  {"Cl", 35},
                                 {"Se", 79}, {"Br", 80}, {"I", 127}, {"Tc", 98}, {"Ga", 70}};
  for (const Entry& e : kTable) {
    if (symbol == e.symbol)
      return e.mass;
  }
  return 0;
}

// The charge column's code for a charge and a radical: 3 = +1 ... 7 = -3,
// 4 = doublet radical; 0 for none and for charges beyond +-3, which the code
// cannot hold.
std::int8_t ChargeCode(std::int32_t charge, std::int32_t radical) {
  if (charge >= -3 && charge <= 3 && charge != 0)
    return static_cast<std::int8_t>(4 - charge);
  return charge == 0 && radical == 2 ? 4 : 0;
}

bool IsEndLine(const std::string& line) {
  return Trim(line) == "M  END" || line.starts_with("$$$$");
}

}  // namespace

void TMolModel::ClearTables() {
  AtomCount = 0;
  BondCount = 0;
  AtomX.clear();
  AtomY.clear();
  AtomZ.clear();
  AtomSymbol.clear();
  AtomCharge.clear();
  AtomParity.clear();
  AtomHCount.clear();
  AtomMass.clear();
  BondAtom1.clear();
  BondAtom2.clear();
  BondType.clear();
  BondStereo.clear();
}

void TMolModel::ReadMolBlock(MessageSink& messages) {
  HasMolecule = false;
  if (Lines.size() < 4)
    return;
  if (V3000Ctab::IsV3000(Lines)) {
    ReadV3000();
    return;
  }

  // Counts line:
  // aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv
  // aaa = atoms, bbb = bonds; the rest is not used for drawing.
  const std::string& counts = Lines[3];
  auto atoms = BlankZeroInt(Trim(Columns(counts, 1, 3)));
  if (!atoms) {
    Show(messages, "Erreur");
    return;
  }
  auto bonds = BlankZeroInt(Trim(Columns(counts, 4, 6)));
  if (!bonds) {
    Show(messages, "Erreur");
    return;
  }
  // A negative count cannot size a table; it is as wrong as missing lines.
  if (*atoms < 0 || *bonds < 0 ||
      Lines.size() < 4 + static_cast<size_t>(*atoms) + static_cast<size_t>(*bonds)) {
    Show(messages, "Input file error");
    return;
  }

  AtomCount = *atoms;
  BondCount = *bonds;
  AtomX.assign(AtomCount, 0.0);
  AtomY.assign(AtomCount, 0.0);
  AtomZ.assign(AtomCount, 0.0);
  AtomSymbol.assign(AtomCount, std::string());
  AtomCharge.assign(AtomCount, 0);
  AtomParity.assign(AtomCount, 0);
  AtomHCount.assign(AtomCount, 0);
  AtomMass.assign(AtomCount, 0);
  BondAtom1.assign(BondCount, 0);
  BondAtom2.assign(BondCount, 0);
  BondType.assign(BondCount, 0);
  BondStereo.assign(BondCount, 0);

  // Atom line:
  // xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhh
  // x 1-10, y 11-20, z 21-30, symbol 32-34, mass difference 35-36,
  // charge 37-39, parity 40-42, hydrogen count 43-45.
  for (std::int32_t i = 0; i < AtomCount; ++i) {
    const std::string& line = Lines[4 + static_cast<size_t>(i)];
    AtomX[i] = StrToFloat(Trim(Columns(line, 1, 10)));
    AtomY[i] = TryStrToFloat(Trim(Columns(line, 11, 20))).value_or(0.0);
    AtomZ[i] = TryStrToFloat(Trim(Columns(line, 21, 30))).value_or(0.0);
    AtomSymbol[i] = std::string(Trim(Columns(line, 32, 34)));
    auto charge = BlankZeroInt(Trim(Columns(line, 37, 39)));
    auto parity = BlankZeroInt(Trim(Columns(line, 40, 42)));
    auto hcount = BlankZeroInt(Trim(Columns(line, 43, 45)));
    if (!charge || !parity || !hcount) {
      Show(messages, "Error");
      return;
    }
    AtomCharge[i] = static_cast<std::int8_t>(static_cast<std::uint8_t>(*charge & 0xFF));
    AtomParity[i] = *parity;
    // The column holds "hydrogens + 1" in the file format, but only its 1
    // (meaning none) is corrected; every other value is shown as written.
    AtomHCount[i] = *hcount == 1 ? 0 : static_cast<std::uint8_t>(*hcount & 0xFF);
    // A difference that is not a number is no isotope: the column is rarely
    // used and never worth refusing a drawing for.
    const std::int32_t difference = TryStrToInt(Trim(Columns(line, 35, 36))).value_or(0);
    const std::int32_t usual = UsualMassNumber(AtomSymbol[i]);
    if (difference != 0 && usual != 0 && difference >= -3 && difference <= 4)
      AtomMass[i] = usual + difference;
  }

  // Bond line:
  // 111222tttsss
  // first atom 1-3, second atom 4-6, type 7-9, stereo 10-12; no blank default.
  for (std::int32_t j = 0; j < BondCount; ++j) {
    const std::string& line = Lines[4 + static_cast<size_t>(AtomCount) + static_cast<size_t>(j)];
    BondAtom1[j] = StrToInt(Trim(Columns(line, 1, 3)));
    BondAtom2[j] = StrToInt(Trim(Columns(line, 4, 6)));
    BondType[j] = StrToInt(Trim(Columns(line, 7, 9)));
    BondStereo[j] = StrToInt(Trim(Columns(line, 10, 12)));
  }
  ReadPropertyLines(4 + static_cast<size_t>(AtomCount) + static_cast<size_t>(BondCount));
  HasMolecule = true;
}

void TMolModel::ReadPropertyLines(std::size_t first) {
  // Property line:
  // M  CHGnn8 aaa vvv aaa vvv ...
  // "M  CHG", "M  RAD" or "M  ISO" 1-6, entry count 7-9 (at most 8), then
  // entry k (from 0): atom number 11+8k-13+8k, value 15+8k-17+8k.
  // An entry that is cut short, not a number or names no atom of the table
  // is passed over; the rest of the line still counts.
  std::vector<std::int32_t> charges(static_cast<std::size_t>(AtomCount), 0);
  std::vector<std::int32_t> radicals(static_cast<std::size_t>(AtomCount), 0);
  bool chargeLines = false;
  for (std::size_t l = first; l < Lines.size() && !IsEndLine(Lines[l]); ++l) {
    const std::string& line = Lines[l];
    const std::string_view tag = Columns(line, 1, 6);
    std::vector<std::int32_t>* target = nullptr;
    if (tag == "M  CHG") {
      target = &charges;
      chargeLines = true;
    } else if (tag == "M  RAD") {
      target = &radicals;
      chargeLines = true;
    } else if (tag == "M  ISO") {
      target = &AtomMass;
    } else {
      continue;
    }
    const std::int32_t entries = TryStrToInt(Trim(Columns(line, 7, 9))).value_or(0);
    for (std::int32_t k = 0; k < entries && k < 8; ++k) {
      const auto atom = TryStrToInt(Trim(Columns(line, 11 + 8 * k, 13 + 8 * k)));
      const auto value = TryStrToInt(Trim(Columns(line, 15 + 8 * k, 17 + 8 * k)));
      if (atom && value && *atom >= 1 && *atom <= AtomCount)
        (*target)[static_cast<std::size_t>(*atom - 1)] = *value;
    }
  }
  if (!chargeLines)
    return;
  for (std::int32_t i = 0; i < AtomCount; ++i)
    AtomCharge[i] = ChargeCode(charges[static_cast<std::size_t>(i)],
                               radicals[static_cast<std::size_t>(i)]);
}

void TMolModel::ReadV3000() {
  V3000Ctab ctab;
  ctab.Read(Lines);
  ClearTables();
  AtomCount = static_cast<std::int32_t>(ctab.Atoms.size());
  BondCount = static_cast<std::int32_t>(ctab.Bonds.size());
  for (const V3000Ctab::Atom& atom : ctab.Atoms) {
    AtomX.push_back(atom.X);
    AtomY.push_back(atom.Y);
    AtomZ.push_back(atom.Z);
    AtomSymbol.push_back(atom.Symbol);
    AtomCharge.push_back(static_cast<std::int8_t>(atom.ChargeCode()));
    AtomParity.push_back(atom.Parity);
    AtomMass.push_back(atom.Mass);
    // The same correction as for the V2000 column the code comes from.
    AtomHCount.push_back(
        atom.HydrogenCode == 1 ? 0 : static_cast<std::uint8_t>(atom.HydrogenCode & 0xFF));
  }
  for (const V3000Ctab::Bond& bond : ctab.Bonds) {
    BondAtom1.push_back(bond.Atom1);
    BondAtom2.push_back(bond.Atom2);
    BondType.push_back(bond.Type);
    BondStereo.push_back(bond.Stereo);
  }
  HasMolecule = true;
}

}  // namespace korvane
