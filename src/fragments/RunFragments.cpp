#include "fragments/RunFragments.h"

namespace korvane {

namespace {

constexpr std::uint8_t kMinAtoms = 2;
constexpr std::uint8_t kMaxAtoms = 8;

}  // namespace

void ListRunFragments(TFragment& fragment, std::span<const std::string> mol,
                      FragmentList& sequences, FragmentList& centred, FragmentList& unused) {
  // What GenerateFragments does for type 3 and then type 7, reading the
  // molecule once: the sequences leave the atom codes and bonds as read, so
  // the second reading would only repeat the first.
  fragment.ReadMolecule(mol);
  ListReadFragments(fragment, sequences, centred, unused);
}

void ListReadFragments(TFragment& fragment, FragmentList& sequences, FragmentList& centred,
                       FragmentList& unused) {
  fragment.MakeSequenceFragments(unused, unused, sequences, kMinAtoms, kMaxAtoms, false, false,
                                 true, false);
  fragment.MakeAtomCentredFragments(centred, unused, unused, false, false, false, true, false);
}

}  // namespace korvane
