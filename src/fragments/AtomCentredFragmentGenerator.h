#pragma once

#include <cstdint>
#include <vector>

#include "fragments/FragmentGraph.h"
#include "fragments/FragmentList.h"

namespace korvane {

// Cuts a molecular graph into atom-centred fragments (augmented atoms): one
// per atom, the atom and its directly bonded neighbours ordered by code,
// written with neighbour symbols (type 4), bond symbols (type 5), both
// (type 6), or neighbour symbols after carbon and nitrogen atoms have been
// given type codes that tell their bonding (type 7: double, triple,
// aromatic, allene, carbonyl, nitrile, imine, azo).
//
// The object keeps its working tables between calls, so a warm generator
// allocates nothing per molecule.
class AtomCentredFragmentGenerator {
 public:
  // Atom-type codes assigned by type 7.
  static constexpr int kTypeDouble = 104;    // "CD"
  static constexpr int kTypeTriple = 105;    // "CT"
  static constexpr int kTypeAromatic = 106;  // "CB"
  static constexpr int kTypeAllene = 107;    // "CA"
  static constexpr int kTypeCarbonyl = 108;  // "CO"
  static constexpr int kTypeNitrile = 109;   // "CN"
  static constexpr int kTypeImine = 110;     // "NI"
  static constexpr int kTypeAzo = 111;       // "NA"

  // The list each written form goes to; null for a form not asked for. For
  // each centre the forms are written in this order, so two forms may share
  // a list.
  struct Forms {
    FragmentList* Atoms = nullptr;  // type 4
    FragmentList* Typed = nullptr;  // type 7
    FragmentList* Bonds = nullptr;  // type 5
    FragmentList* Both = nullptr;   // type 6
  };

  // Appends one fragment per atom (with MarkedOnly, per marked atom). Asking
  // for the typed form first writes the type codes over the graph's atom
  // codes, for every atom; the next read of the graph restores them.
  void Generate(FragmentGraph& graph, const Forms& forms, bool MarkedOnly);

 private:
  void TypeAtoms(FragmentGraph& graph);

  std::vector<std::int32_t> Types_;
  std::vector<std::uint16_t> Neighbours_;  // (code << 8) | bond, sorted as one key
  std::vector<std::uint8_t> BondsOnly_;
};

}  // namespace korvane
