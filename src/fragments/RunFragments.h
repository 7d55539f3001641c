#pragma once

#include <span>
#include <string>

#include "fragments/FragmentList.h"
#include "fragments/TFragment.h"

namespace korvane {

// The fragments the descriptor run lists for one MOL block: its atom-and-bond
// sequences of 2 to 8 atoms (type 3) into `sequences`, then its typed
// atom-centred fragments (type 7) into `centred`; `unused` takes the forms
// the run does not list. The run and `korvane-dupes keys` both go through
// here, so a record's key is made from the very texts its SMF row counts.
// Reading errors come out as TFragmentException.
void ListRunFragments(TFragment& fragment, std::span<const std::string> mol,
                      FragmentList& sequences, FragmentList& centred, FragmentList& unused);

// The same lists for the molecule `fragment` read last, for a caller that
// looks at the reading (its GraphKey) before it pays for the fragments.
void ListReadFragments(TFragment& fragment, FragmentList& sequences, FragmentList& centred,
                       FragmentList& unused);

}  // namespace korvane
