#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/MessageSink.h"
#include "sdf/V3000Ctab.h"
#include "fragments/FragmentList.h"

namespace korvane {

// Turns one SD record into fragment texts: reads the connection table into a
// molecular graph (element code per atom, bond code per bonded pair, shortest
// path matrices) and lists its shortest-path sequences (types 1-3) or its
// atom-centred fragments (types 4-7).
//
// One object serves one caller at a time. The fragment run keeps a single
// object for a whole file and calls Reset() before each record, which makes
// it behave exactly like a fresh object while reusing every buffer.
//
// Atom numbers, codes and matrix indices are 1-based; row and column 0 of the
// matrices exist and stay 0.
class TFragment {
 public:
  static constexpr int kSlotCount = 117;         // element symbols and type labels
  static constexpr int kBondCodeCount = 100;     // bond symbols 1..100
  static constexpr int kNotConnected = 1001;     // Dist of atoms in different components
  static constexpr int kMaxPairs = 6000;         // qualifying pairs per molecule for sequences
  static constexpr int kMaxSequenceAtoms = 255;  // atom numbers are 8-bit in the sequence tables
  static constexpr int kMarked = 7;              // AtomMark of a marked atom
  // The graph takes (n + 1)^2 cells of 8 bytes: 4095 atoms take 134 MB on
  // each fragmenting thread. Only V3000 blocks can announce more than 999.
  static constexpr int kMaxAtoms = 4095;

  // Atom-type codes assigned by type 7.
  static constexpr int kTypeDouble = 104;    // "CD"
  static constexpr int kTypeTriple = 105;    // "CT"
  static constexpr int kTypeAromatic = 106;  // "CB"
  static constexpr int kTypeAllene = 107;    // "CA"
  static constexpr int kTypeCarbonyl = 108;  // "CO"
  static constexpr int kTypeNitrile = 109;   // "CN"
  static constexpr int kTypeImine = 110;     // "NI"
  static constexpr int kTypeAzo = 111;       // "NA"

  // messages receives the "Erreur", "Input file error" and "Too many
  // molecular fragments" boxes; it must outlive the object.
  explicit TFragment(MessageSink& messages);

  // Back to the state of a new object (no molecule, LinesRead 0, ErrorFlag 0),
  // keeping the storage.
  void Reset();

  void InitTables();

  // Reads the counts line, atom block and bond block of one record (index 0
  // = the record's first line), or its V3000 CTAB when the counts line says
  // V3000. Throws TFragmentException on malformed input.
  void ReadMolecule(std::span<const std::string> MolLines);

  // Mode 1 throws the reading-error exception for line LineNumber (the count
  // of atom and bond lines read so far) with the failing line's first 32
  // characters as Context; any other mode only sets ErrorFlag.
  void ReportLineError(int Mode, int LineNumber, std::string_view Context,
                       const std::string& reason = {});

  // Reads the molecule, then replaces Output by its fragments of one type
  // (1..7). Another type code reads the molecule and leaves Output alone.
  // On a reading error Output is unchanged.
  void GenerateFragments(std::span<const std::string> MolLines, FragmentList& Output,
                         int FragmentType, std::uint8_t MinAtoms, std::uint8_t MaxAtoms,
                         bool MarkedOnly);

  // Types 1-3 on the molecule last read, appended to the lists of the forms
  // asked for; each list gets the same pairs in the same order.
  void MakeSequenceFragments(FragmentList& AtomsOut, FragmentList& BondsOut, FragmentList& BothOut,
                             std::uint8_t MinAtoms, std::uint8_t MaxAtoms, bool WantAtoms,
                             bool WantBonds, bool WantBoth, bool MarkedOnly);

  // Types 4-7 on the molecule last read. WantTyped retypes carbon and nitrogen
  // atoms on the diagonal of Bonds (until the next ReadMolecule).
  void MakeAtomCentredFragments(FragmentList& AtomsOut, FragmentList& BondsOut,
                                FragmentList& BothOut, bool WantAtoms, bool WantBonds,
                                bool WantBoth, bool WantTyped, bool MarkedOnly);

  // The molecule last read.
  std::int32_t AtomCount() const { return AtomCount_; }
  std::int32_t Bonds(int i, int j) const { return Bonds_[Index(i, j)]; }
  std::int32_t Dist(int i, int j) const { return Dist_[Index(i, j)]; }
  std::int32_t NextAtom(int i, int j) const { return NextAtom_[Index(i, j)]; }
  std::int32_t AtomMark(int i) const { return AtomMark_[static_cast<std::size_t>(i)]; }
  // The error position of the last field conversion (0 = it succeeded), or 1
  // after a molecule had too many pairs or atoms for sequences.
  std::int32_t ErrorFlag() const { return ErrorFlag_; }
  std::int32_t LinesRead() const { return LinesRead_; }
  // The last reading as the generators see it: the atom count, each bond as
  // stored (atoms and code, in the order read), then each atom's code and
  // mark. Two readings with equal keys give the same fragments. Empty when
  // the block was too short to read, which leaves the molecule before it.
  std::span<const std::int32_t> GraphKey() const { return GraphKey_; }

  // Symbol of an atom code 1..117 or a bond code 0..100; empty outside.
  std::string_view ElementSymbol(int code) const;
  std::string_view BondSymbol(int code) const;

 private:
  static constexpr std::size_t kLanes = 8;

  std::size_t Index(int i, int j) const {
    return static_cast<std::size_t>(i) * Stride_ + static_cast<std::size_t>(j);
  }
  [[noreturn]] void ThrowFileError(int lineIndex, const std::string& reason) const;
  // Sizes the graph for n atoms: no bonds, every pair unconnected.
  void SizeGraph(int n);
  void StoreBond(int i, int k, std::int32_t type);
  // Ends the graph key with the atoms' codes and marks.
  void CloseGraphKey();
  void ReadV3000(std::span<const std::string> MolLines);
  void ShortestPaths();
  void OrderPairsByDistance();
  void WriteSequence(FragmentList& out, int form, const std::uint8_t* codes, int count);
  void BuildTextTables();

  MessageSink& Messages_;

  std::array<std::string_view, kSlotCount + 1> ElementSymbols_{};
  std::array<std::string_view, kBondCodeCount + 1> BondSymbols_{};
  int SlotsSearched_ = 0;
  bool TablesReady_ = false;

  std::int32_t ErrorFlag_ = 0;
  std::int32_t LinesRead_ = 0;
  std::int32_t AtomCount_ = 0;
  std::size_t Stride_ = 1;
  std::vector<std::int32_t> Bonds_ = {0};
  // Distances (at most 1001) and atom numbers (at most kMaxAtoms) fit 16 bits,
  // which doubles the width of the shortest-path loop; rows are padded to a
  // whole number of vectors.
  std::vector<std::int16_t> Dist_ = {0};
  std::vector<std::int16_t> NextAtom_ = {0};
  std::vector<std::int32_t> AtomMark_ = {0};
  int FailingLineIndex_ = -1;
  std::vector<std::int32_t> GraphKey_;
  V3000Ctab Ctab_;

  // Working storage of the generators, kept between calls.
  struct Pair {
    std::int32_t Distance;
    std::int32_t First;
    std::int32_t Last;
  };
  std::vector<Pair> Pairs_;
  std::vector<std::size_t> Positions_;
  std::vector<std::int32_t> Types_;
  std::vector<std::uint16_t> Neighbours_;  // (code << 8) | bond, sorted as one key
  std::vector<std::uint8_t> BondsOnly_;
  std::array<FragmentList, 3> Work_;
  // Symbols by the low 8 bits of a code, for writing fragments fast.
  struct ShortText {
    char Text[2];
    std::uint8_t Length;
  };
  std::array<ShortText, 256> AtomText_{};
  std::array<ShortText, 256> BondText_{};
};

}  // namespace korvane
