// The fragment entry: one record's molecular graph handed to the generator
// of the type asked for.
#include "fragments/TFragment.h"

namespace korvane {

void TFragment::GenerateFragments(std::span<const std::string> MolLines, FragmentList& Output,
                                  int FragmentType, std::uint8_t MinAtoms, std::uint8_t MaxAtoms,
                                  bool MarkedOnly) {
  ReadMolecule(MolLines);
  // The swap at the end leaves the caller's previous Output in one of these lists, and the
  // generators append, so without clearing, old texts would mix with the new ones.
  for (FragmentList& list : Work_)
    list.Clear();
  std::size_t filled = 0;
  switch (FragmentType) {
    case 1:
    case 2:
    case 3:
      MakeSequenceFragments(Work_[0], Work_[1], Work_[2], MinAtoms, MaxAtoms, FragmentType == 1,
                            FragmentType == 2, FragmentType == 3, MarkedOnly);
      // Type 3 gives index 2, the list passed as BothOut.
      filled = static_cast<std::size_t>(FragmentType - 1);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      MakeAtomCentredFragments(Work_[0], Work_[1], Work_[2], FragmentType == 4, FragmentType == 5,
                               FragmentType == 6, FragmentType == 7, MarkedOnly);
      // Typed fragments share AtomsOut with type 4, so type 7 takes list 0, where 7 - 4 = 3 would
      // run past the three lists.
      filled = FragmentType == 7 ? 0 : static_cast<std::size_t>(FragmentType - 4);
      break;
    default:
      return;
  }
  // When the sequence limits are exceeded, the working list is still empty here, so Output ends up
  // empty rather than keeping its old texts.
  Output.Swap(Work_[filled]);
}

void TFragment::MakeSequenceFragments(FragmentList& AtomsOut, FragmentList& BondsOut,
                                      FragmentList& BothOut, std::uint8_t MinAtoms,
                                      std::uint8_t MaxAtoms, bool WantAtoms, bool WantBonds,
                                      bool WantBoth, bool MarkedOnly) {
  const SequenceFragmentGenerator::Forms forms{WantAtoms ? &AtomsOut : nullptr,
                                               WantBonds ? &BondsOut : nullptr,
                                               WantBoth ? &BothOut : nullptr};
  // Generate returns false only before its first write, so the lists keep what they held before
  // the call.
  if (!Sequences_.Generate(Graph_, forms, MinAtoms, MaxAtoms, MarkedOnly))
    Graph_.SetErrorFlag(1);
}

void TFragment::MakeAtomCentredFragments(FragmentList& AtomsOut, FragmentList& BondsOut,
                                         FragmentList& BothOut, bool WantAtoms, bool WantBonds,
                                         bool WantBoth, bool WantTyped, bool MarkedOnly) {
  const AtomCentredFragmentGenerator::Forms forms{
      WantAtoms ? &AtomsOut : nullptr, WantTyped ? &AtomsOut : nullptr,
      WantBonds ? &BondsOut : nullptr, WantBoth ? &BothOut : nullptr};
  // With WantTyped, this must follow any sequence call on the same reading, because sequences take
  // their atom codes from the diagonal that typing changes.
  AtomCentred_.Generate(Graph_, forms, MarkedOnly);
}

}  // namespace korvane
