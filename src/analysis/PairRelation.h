#pragma once

#include <string>

#include "rdkit/StructureKeys.h"

namespace korvane {

// What a reported pair really is. Equal fragment counts ignore stereo and
// most isotopes, and now and then two constitutions count alike.
enum class RelationKind {
  Same,           // one structure, stereo and isotopes included
  Stereoisomers,  // one constitution, the stereo differs
  Isotopologues,  // differ in isotopes only
  Other,          // another constitution: a count collision or a near duplicate
  Unknown,        // RDKit could not read one of the two
};

struct PairRelation {
  RelationKind kind = RelationKind::Unknown;
  // For stereoisomers: 1 or 2 when that record fixes fewer stereo centres
  // and double bonds than the other (its stereo is undefined, at least in
  // part), 0 when both fix as many (enantiomers, diastereomers, E/Z).
  int undefinedIn = 0;
  // Stereoisomers whose isotopes differ as well.
  bool isotopesDiffer = false;
};

// The relation of record a to record b.
PairRelation RelationOf(const StructureKeys& a, const StructureKeys& b);

// "same", "stereoisomers", "isotopologues", "other", "unknown".
const char* RelationWord(RelationKind kind);

// Which differences a deletion may overlook: none by default (the two must be
// the same structure), stereo, isotopes or both.
struct MergeChoice {
  bool stereo = false;
  bool isotopes = false;
};

// True when the two records are one structure once the chosen differences
// are set aside; never for a record RDKit could not read.
bool SameUnder(const StructureKeys& a, const StructureKeys& b, MergeChoice merge);

}  // namespace korvane
