// Atom-centred fragments (types 4-7) of a molecular graph.
#include "fragments/AtomCentredFragmentGenerator.h"

#include <algorithm>

#include "fragments/FragmentSymbols.h"

namespace korvane {

void AtomCentredFragmentGenerator::TypeAtoms(FragmentGraph& graph) {
  // Typing looks at the element codes as read, so all types are worked out
  // before any is written back.
  const int n = graph.AtomCount();
  // Atoms are numbered from 1, so slot 0 stays unused and an atom's number indexes the table
  // directly.
  Types_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int f = 1; f <= n; ++f) {
    const std::int32_t* row = graph.BondRow(f);
    // The diagonal of the bond table holds the atom's own code. It is the default, so an atom that
    // no case below matches keeps its element.
    int type = row[f];
    if (row[f] == 6) {
      int doubles = 0;
      for (int j = 1; j <= n; ++j) {
        if (j == f || row[j] == 0)
          continue;
        // Only the low byte is the bond code. Codes 2 and 6 are taken alike as double, 3 and 7 as
        // triple.
        const int b = row[j] & 0xFF;
        const int neighbour = graph.Bonds(j, j);
        if (b == 2 || b == 6) {
          type = kTypeDouble;
          ++doubles;
          if (neighbour == 8)
            type = kTypeCarbonyl;
          // A first double bond does not end the scan, because a second one changes the answer. A
          // carbon with two double-bonded oxygens gets 108 at the first and 107 at the second. A
          // triple or aromatic bond found later also replaces the type.
          if (doubles == 2) {
            type = kTypeAllene;
            break;
          }
        } else if (b == 3 || b == 7) {
          type = kTypeTriple;
          if (neighbour == 7)
            type = kTypeNitrile;
          break;
        } else if (b == 4) {
          type = kTypeAromatic;
          break;
        }
      }
    } else if (row[f] == 7) {
      // For nitrogen the first double or aromatic bond decides. With neither, as in a nitrile, the
      // code stays 7.
      for (int j = 1; j <= n; ++j) {
        if (j == f || row[j] == 0)
          continue;
        const int b = row[j] & 0xFF;
        if (b == 2 || b == 6) {
          type = kTypeImine;
          if (graph.Bonds(j, j) == 7)
            type = kTypeAzo;
          break;
        }
        if (b == 4) {
          type = kTypeImine;
          break;
        }
      }
    }
    Types_[static_cast<std::size_t>(f)] = type;
  }
  for (int f = 1; f <= n; ++f)
    graph.SetAtomCode(f, Types_[static_cast<std::size_t>(f)]);
}

void AtomCentredFragmentGenerator::Generate(FragmentGraph& graph, const Forms& forms,
                                            bool MarkedOnly) {
  // This must come before the loop: centres and neighbours below are read from the graph, so every
  // form written in this call sees the type codes.
  if (forms.Typed)
    TypeAtoms(graph);

  const int n = graph.AtomCount();
  for (int f = 1; f <= n; ++f) {
    // The mark only selects centres; unmarked atoms still appear as neighbours of marked ones.
    if (MarkedOnly && graph.AtomMark(f) != FragmentGraph::kMarked)
      continue;
    const std::int32_t* row = graph.BondRow(f);
    const int centre = row[f] & 0xFF;
    Neighbours_.clear();
    BondsOnly_.clear();
    for (int j = 1; j <= n; ++j) {
      if (j == f || row[j] == 0)
        continue;
      const int bond = row[j] & 0xFF;
      const int code = graph.Bonds(j, j) & 0xFF;
      // The code sits in the high byte so that it outranks the bond: a single-bonded carbon gives
      // 6 * 256 + 1 = 1537, a double-bonded oxygen 2050.
      Neighbours_.push_back(static_cast<std::uint16_t>((code << 8) | bond));
      BondsOnly_.push_back(static_cast<std::uint8_t>(bond));
    }
    // By neighbour code, then bond code; the bonds-only copy on its own.
    std::sort(Neighbours_.begin(), Neighbours_.end());
    // Dropping the codes from the sorted pairs would not do. A double-bonded carbon (1538) sorts
    // before a single-bonded oxygen (2049), leaving the bonds as 2, 1 instead of 1, 2.
    std::sort(BondsOnly_.begin(), BondsOnly_.end());

    // Centre symbol, "(", one entry per neighbour each closed by "'", ")".
    auto writeAtoms = [&](FragmentList& out) {
      out.Append(FragmentSymbols::AnySymbol(centre));
      out.Append('(');
      for (std::uint16_t nb : Neighbours_) {
        out.Append(FragmentSymbols::AnySymbol(nb >> 8));
        out.Append('\'');
      }
      out.Append(')');
      out.Close();
    };
    if (forms.Atoms)
      writeAtoms(*forms.Atoms);
    // The writer is the same as for the plain form; only the codes that TypeAtoms put in the graph
    // make the text typed.
    if (forms.Typed)
      writeAtoms(*forms.Typed);
    if (forms.Bonds) {
      FragmentList& out = *forms.Bonds;
      out.Append(FragmentSymbols::AnySymbol(centre));
      out.Append('(');
      for (std::uint8_t b : BondsOnly_) {
        out.Append(FragmentSymbols::Bond(b));
        out.Append('\'');
      }
      out.Append(')');
      out.Close();
    }
    if (forms.Both) {
      FragmentList& out = *forms.Both;
      out.Append(FragmentSymbols::AnySymbol(centre));
      out.Append('(');
      // The pairs keep their order by neighbour code, although the bond is written before the
      // symbol.
      for (std::uint16_t nb : Neighbours_) {
        out.Append(FragmentSymbols::Bond(nb & 0xFF));
        out.Append(FragmentSymbols::AnySymbol(nb >> 8));
        out.Append('\'');
      }
      out.Append(')');
      out.Close();
    }
  }
}

}  // namespace korvane
