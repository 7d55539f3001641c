#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/MessageSink.h"
#include "fragments/AtomCentredFragmentGenerator.h"
#include "fragments/FragmentGraph.h"
#include "fragments/FragmentList.h"
#include "fragments/FragmentSymbols.h"
#include "fragments/SequenceFragmentGenerator.h"

namespace korvane {

// Turns one SD record into fragment texts: reads the connection table into a
// FragmentGraph and hands it to the SequenceFragmentGenerator (types 1-3) or
// the AtomCentredFragmentGenerator (types 4-7). This class only joins them:
// it is the entry the fragment run, the command line and the tests call.
//
// One object serves one caller at a time. The fragment run keeps a single
// object for a whole file and calls Reset() before each record, which makes
// it behave exactly like a fresh object while reusing every buffer.
//
// Atom numbers, codes and matrix indices are 1-based; row and column 0 of the
// matrices exist and stay 0.
class TFragment {
 public:
  static constexpr int kSlotCount = FragmentSymbols::kSlotCount;
  static constexpr int kBondCodeCount = FragmentSymbols::kBondCodeCount;
  static constexpr int kNotConnected = FragmentGraph::kNotConnected;
  static constexpr int kMaxPairs = SequenceFragmentGenerator::kMaxPairs;
  static constexpr int kMaxSequenceAtoms = SequenceFragmentGenerator::kMaxSequenceAtoms;
  static constexpr int kMarked = FragmentGraph::kMarked;
  static constexpr int kMaxAtoms = FragmentGraph::kMaxAtoms;

  static constexpr int kTypeDouble = AtomCentredFragmentGenerator::kTypeDouble;        // "CD"
  static constexpr int kTypeTriple = AtomCentredFragmentGenerator::kTypeTriple;        // "CT"
  static constexpr int kTypeAromatic = AtomCentredFragmentGenerator::kTypeAromatic;    // "CB"
  static constexpr int kTypeAllene = AtomCentredFragmentGenerator::kTypeAllene;        // "CA"
  static constexpr int kTypeCarbonyl = AtomCentredFragmentGenerator::kTypeCarbonyl;    // "CO"
  static constexpr int kTypeNitrile = AtomCentredFragmentGenerator::kTypeNitrile;      // "CN"
  static constexpr int kTypeImine = AtomCentredFragmentGenerator::kTypeImine;          // "NI"
  static constexpr int kTypeAzo = AtomCentredFragmentGenerator::kTypeAzo;              // "NA"

  // messages receives the "Erreur", "Input file error" and "Too many
  // molecular fragments" boxes; it must outlive the object.
  explicit TFragment(MessageSink& messages) : Graph_(messages), Sequences_(messages) {}

  // Back to the state of a new object (no molecule, LinesRead 0, ErrorFlag 0),
  // keeping the storage.
  void Reset() { Graph_.Reset(); }

  void InitTables() { Graph_.InitTables(); }

  // Reads the counts line, atom block and bond block of one record (index 0
  // = the record's first line), or its V3000 CTAB when the counts line says
  // V3000. Throws TFragmentException on malformed input.
  void ReadMolecule(std::span<const std::string> MolLines) { Graph_.Read(MolLines); }
  // FragmentGraph::SetQueryAtoms.
  void SetQueryAtoms(bool accepted) { Graph_.SetQueryAtoms(accepted); }

  // Mode 1 throws the reading-error exception for line LineNumber (the count
  // of atom and bond lines read so far) with the failing line's first 32
  // characters as Context; any other mode only sets ErrorFlag.
  void ReportLineError(int Mode, int LineNumber, std::string_view Context,
                       const std::string& reason = {}) {
    Graph_.ReportLineError(Mode, LineNumber, Context, reason);
  }

  // Reads the molecule, then replaces Output by its fragments of one type
  // (1..7). Another type code reads the molecule and leaves Output alone.
  // On a reading error Output is unchanged.
  void GenerateFragments(std::span<const std::string> MolLines, FragmentList& Output,
                         int FragmentType, std::uint8_t MinAtoms, std::uint8_t MaxAtoms,
                         bool MarkedOnly);

  // Types 1-3 on the molecule last read, appended to the lists of the forms
  // asked for; each list gets the same pairs in the same order. A molecule
  // with too many atoms or pairs gets none and sets ErrorFlag to 1.
  void MakeSequenceFragments(FragmentList& AtomsOut, FragmentList& BondsOut, FragmentList& BothOut,
                             std::uint8_t MinAtoms, std::uint8_t MaxAtoms, bool WantAtoms,
                             bool WantBonds, bool WantBoth, bool MarkedOnly);

  // Types 4-7 on the molecule last read; types 4 and 7 go to AtomsOut.
  // WantTyped retypes carbon and nitrogen atoms on the diagonal of Bonds
  // (until the next ReadMolecule).
  void MakeAtomCentredFragments(FragmentList& AtomsOut, FragmentList& BondsOut,
                                FragmentList& BothOut, bool WantAtoms, bool WantBonds,
                                bool WantBoth, bool WantTyped, bool MarkedOnly);

  // The molecule last read.
  const FragmentGraph& Graph() const { return Graph_; }
  std::int32_t AtomCount() const { return Graph_.AtomCount(); }
  std::int32_t Bonds(int i, int j) const { return Graph_.Bonds(i, j); }
  std::int32_t Dist(int i, int j) const { return Graph_.Dist(i, j); }
  std::int32_t NextAtom(int i, int j) const { return Graph_.NextAtom(i, j); }
  std::int32_t AtomMark(int i) const { return Graph_.AtomMark(i); }
  // The error position of the last field conversion (0 = it succeeded), or 1
  // after a molecule had too many pairs or atoms for sequences.
  std::int32_t ErrorFlag() const { return Graph_.ErrorFlag(); }
  std::int32_t LinesRead() const { return Graph_.LinesRead(); }
  // The last reading as the generators see it (FragmentGraph::GraphKey): two
  // readings with equal keys give the same fragments.
  std::span<const std::int32_t> GraphKey() const { return Graph_.GraphKey(); }

  // Symbol of an atom code 1..117 or a bond code 0..100; empty outside.
  std::string_view ElementSymbol(int code) const { return Graph_.ElementSymbol(code); }
  std::string_view BondSymbol(int code) const { return Graph_.BondSymbol(code); }

 private:
  FragmentGraph Graph_;
  SequenceFragmentGenerator Sequences_;
  AtomCentredFragmentGenerator AtomCentred_;
  // One working list per written form of a kind; GenerateFragments hands the
  // filled one over to Output.
  std::array<FragmentList, 3> Work_;
};

}  // namespace korvane
