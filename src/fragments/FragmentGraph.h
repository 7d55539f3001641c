#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/MessageSink.h"
#include "sdf/V3000Ctab.h"

namespace korvane {

// The molecular graph fragments are cut from, read from the connection table
// of one SD record (V2000 lines, or a V3000 CTAB): an atom code per atom on
// the diagonal of Bonds, a bond code per bonded pair off it, and the path
// matrices Dist and NextAtom, which hold direct bonds after reading and all
// shortest paths once CompleteShortestPaths has run.
//
// Atom numbers and matrix indices are 1-based; row and column 0 exist and stay
// 0. Reset() makes the object behave like a new one while keeping its storage.
class FragmentGraph {
 public:
  static constexpr int kNotConnected = 1001;  // Dist of atoms in different components
  static constexpr int kMarked = 7;           // AtomMark of a marked atom
  // The graph takes (n + 1)^2 cells of 8 bytes: 4095 atoms take 134 MB on
  // each fragmenting thread. Only V3000 blocks can announce more than 999.
  static constexpr int kMaxAtoms = 4095;

  // messages receives the "Erreur" and "Input file error" boxes; it must
  // outlive the object.
  explicit FragmentGraph(MessageSink& messages) : Messages_(messages) {}

  // Back to the state of a new object (no molecule, LinesRead 0, ErrorFlag
  // 0), keeping the storage.
  void Reset();

  // Makes ElementSymbol and BondSymbol answer; Read does it first.
  void InitTables() { TablesReady_ = true; }

  // Whether the next reads take query and pseudo atoms (FragmentSymbols::
  // FindQuery) as atoms of their own kind: for blocks a matching level
  // wrote. Off, they are refused as the reader always refused them.
  void SetQueryAtoms(bool accepted) { QueryAtoms_ = accepted; }

  // Reads the counts line, atom block and bond block of one record (index 0
  // = the record's first line), or its V3000 CTAB when the counts line says
  // V3000. A record of fewer than four lines leaves the graph as it was.
  // Throws TFragmentException on malformed input, leaving the graph partly
  // filled.
  void Read(std::span<const std::string> MolLines);

  // Mode 1 throws the reading-error exception for line LineNumber (the count
  // of atom and bond lines read so far) with the failing line's first 32
  // characters as Context; any other mode only sets ErrorFlag.
  void ReportLineError(int Mode, int LineNumber, std::string_view Context,
                       const std::string& reason = {});

  // All-pairs shortest paths over Dist and NextAtom, k outermost, keeping the
  // first shortest path met: which of several equal paths a pair keeps
  // decides the atoms and bonds its sequence shows. Exact for molecules of up
  // to 255 atoms, the most sequences take: there no sum of two distances
  // reaches the 1001 of unconnected pairs.
  void CompleteShortestPaths();

  // Replaces the code of atom i (the typed fragments give carbon and
  // nitrogen atoms type codes until the next Read).
  void SetAtomCode(int i, std::int32_t code) { Bonds_[Index(i, i)] = code; }
  void SetErrorFlag(std::int32_t flag) { ErrorFlag_ = flag; }

  std::int32_t AtomCount() const { return AtomCount_; }
  std::int32_t Bonds(int i, int j) const { return Bonds_[Index(i, j)]; }
  std::int32_t Dist(int i, int j) const { return Dist_[Index(i, j)]; }
  std::int32_t NextAtom(int i, int j) const { return NextAtom_[Index(i, j)]; }
  std::int32_t AtomMark(int i) const { return AtomMark_[static_cast<std::size_t>(i)]; }
  // Row i of Bonds and Dist, indexed by j = 0..AtomCount(), for the loops
  // that walk all neighbours or partners of one atom.
  const std::int32_t* BondRow(int i) const { return &Bonds_[Index(i, 0)]; }
  const std::int16_t* DistRow(int i) const { return &Dist_[Index(i, 0)]; }

  // The error position of the last field conversion (0 = it succeeded), or 1
  // after a molecule had too many pairs or atoms for sequences.
  std::int32_t ErrorFlag() const { return ErrorFlag_; }
  std::int32_t LinesRead() const { return LinesRead_; }
  // The last reading as the generators see it: the atom count, each bond as
  // stored (atoms and code, in the order read), then each atom's code and
  // mark. Two readings with equal keys give the same fragments. Empty when
  // the block was too short to read, which leaves the molecule before it.
  std::span<const std::int32_t> GraphKey() const { return GraphKey_; }

  // Symbol of an atom code 1..117 or a bond code 0..100; empty outside, and
  // for every code until the tables are initialised.
  std::string_view ElementSymbol(int code) const;
  std::string_view BondSymbol(int code) const;

 private:
  // Dist and NextAtom rows are padded to whole vectors of this many entries
  // for the shortest-path loop.
  static constexpr std::size_t kLanes = 8;

  std::size_t Index(int i, int j) const {
    return static_cast<std::size_t>(i) * Stride_ + static_cast<std::size_t>(j);
  }
  [[noreturn]] void ThrowFileError(int lineIndex, const std::string& reason) const;
  void ReadV2000(std::span<const std::string> MolLines);
  void ReadV3000(std::span<const std::string> MolLines);
  // Sizes the graph for n atoms: no bonds, every pair unconnected.
  void SizeGraph(int n);
  void StoreBond(int i, int k, std::int32_t type);
  // Ends the graph key with the atoms' codes and marks.
  void CloseGraphKey();

  MessageSink& Messages_;
  bool TablesReady_ = false;
  bool QueryAtoms_ = false;

  std::int32_t ErrorFlag_ = 0;
  std::int32_t LinesRead_ = 0;
  std::int32_t AtomCount_ = 0;
  std::size_t Stride_ = 1;
  std::vector<std::int32_t> Bonds_ = {0};
  // Distances (at most 1001) and atom numbers (at most kMaxAtoms) fit 16 bits,
  // which doubles the width of the shortest-path loop.
  std::vector<std::int16_t> Dist_ = {0};
  std::vector<std::int16_t> NextAtom_ = {0};
  std::vector<std::int32_t> AtomMark_ = {0};
  int FailingLineIndex_ = -1;
  std::vector<std::int32_t> GraphKey_;
  V3000Ctab Ctab_;
};

}  // namespace korvane
