#pragma once

#include <cstdint>
#include <vector>

#include "core/MessageSink.h"
#include "fragments/FragmentGraph.h"
#include "fragments/FragmentList.h"

namespace korvane {

// Cuts a molecular graph into sequences: for every pair of atoms whose
// topological distance lies in a window, the atoms and bonds along one
// shortest path between them, written as atoms only (type 1), bonds only
// (type 2) or both alternating (type 3), each path read in the direction
// that gives the smaller key.
//
// The object keeps its working tables between calls, so a warm generator
// allocates nothing per molecule.
class SequenceFragmentGenerator {
 public:
  static constexpr int kMaxPairs = 6000;         // qualifying pairs per molecule
  static constexpr int kMaxSequenceAtoms = 255;  // atom numbers are 8-bit in the sequence tables

  // The list each written form goes to; null for a form not asked for. Every
  // list asked for gets the same pairs in the same order.
  struct Forms {
    FragmentList* Atoms = nullptr;  // type 1
    FragmentList* Bonds = nullptr;  // type 2
    FragmentList* Both = nullptr;   // type 3
  };

  // messages receives the "Too many ..." warnings; it must outlive the object.
  explicit SequenceFragmentGenerator(MessageSink& messages) : Messages_(messages) {}

  // Completes the graph's shortest paths and appends the sequences of
  // MinAtoms..MaxAtoms atoms (with MarkedOnly, only pairs with a marked end).
  // A molecule of more than 255 atoms or more than 6000 such pairs gets a
  // warning and no sequences at all: then the result is false.
  bool Generate(FragmentGraph& graph, const Forms& forms, std::uint8_t MinAtoms,
                std::uint8_t MaxAtoms, bool MarkedOnly);

 private:
  enum class Form { Atoms, Bonds, Both };
  struct Pair {
    std::int32_t Distance;
    std::int32_t First;
    std::int32_t Last;
  };

  void OrderPairsByDistance();
  static void Write(FragmentList& out, Form form, const std::uint8_t* codes, int count);

  MessageSink& Messages_;
  std::vector<Pair> Pairs_;
  std::vector<std::size_t> Positions_;
};

}  // namespace korvane
