#pragma once

#include <string>

#include "rdkit/StructureKeys.h"

namespace korvane {

// What a reported pair really is. Equal fragment counts ignore stereo and
// most isotopes, and now and then two constitutions count alike.
// Decided in this order: unknown, same, stereoisomers or isotopologues (one
// constitution), then, for two constitutions, by their parents: salt-forms
// (one neutral parent, the salts or solvents beside it differ), charge-forms
// (one neutral parent, the same salts, the charges differ), tautomers (one
// canonical tautomer of the neutral parents), and other.
enum class RelationKind {
  Same,           // one structure, stereo and isotopes included
  Stereoisomers,  // one constitution, the stereo differs
  Isotopologues,  // differ in isotopes only
  SaltForms,      // one parent, salts or solvents differ
  ChargeForms,    // one parent, charges differ
  Tautomers,      // one canonical tautomer, the drawn tautomers differ
  Other,          // another constitution: a count collision or a near duplicate
  Unknown,        // RDKit could not read one of the two, or one has no atoms
};

inline constexpr int kRelationKinds = 8;

struct PairRelation {
  RelationKind kind = RelationKind::Unknown;
  // For stereoisomers: 1 or 2 when that record fixes fewer stereo centres
  // and double bonds than the other (its stereo is undefined, at least in
  // part), 0 when both fix as many (enantiomers, diastereomers, E/Z).
  int undefinedIn = 0;
  // Stereoisomers whose isotopes differ as well.
  bool isotopesDiffer = false;
  // Salt forms whose parents are drawn with other charges (an amine against
  // its ionic hydrochloride), and tautomers whose salts or charges differ as
  // well (metformin against the hydrochloride of another tautomer).
  bool chargesDiffer = false;
  bool saltsDiffer = false;
};

// The relation of record a to record b. Two constitutions without the
// parent forms of both are other.
PairRelation RelationOf(const StructureKeys& a, const StructureKeys& b);

// True when the relation of a and b needs the parent forms of both.
bool NeedsParents(const StructureKeys& a, const StructureKeys& b);

// "same", "stereoisomers", "isotopologues", "salt-forms", "charge-forms",
// "tautomers", "other", "unknown".
const char* RelationWord(RelationKind kind);

// Which differences a deletion may overlook: none by default (the two must be
// the same structure), or any of these.
struct MergeChoice {
  bool stereo = false;
  bool isotopes = false;
  bool salts = false;
  bool charges = false;
  bool tautomers = false;
};

// True when the two records are one structure once the chosen differences
// are set aside; never for a record RDKit could not read. A salt form needs
// salts merged, a charge form charges, a tautomer tautomers and whatever
// else differs with it.
bool SameUnder(const StructureKeys& a, const StructureKeys& b, MergeChoice merge);

}  // namespace korvane
