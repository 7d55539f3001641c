/*
 * Names how two structures are related by comparing their key strings, and decides whether a
 * chosen set of differences lets them count as one. Both decisions send pairs with different
 * constitutions through the same parent comparison, so the reported word and the merge rule stay
 * in step. Nothing is stored between calls.
 */
#include "analysis/PairRelation.h"

namespace korvane {

namespace {

// For two constitutions with their parent forms: salt-forms, charge-forms,
// tautomers or other.
PairRelation ParentRelation(const StructureKeys& a, const StructureKeys& b) {
  PairRelation relation;
  relation.kind = RelationKind::Other;
  if (!a.parentsKnown || !b.parentsKnown)
    return relation;
  // Provisional values: the branches below use them to pick the kind, then clear what the kind
  // already says or what has no meaning for it.
  relation.saltsDiffer = a.otherComponents != b.otherComponents;
  relation.chargesDiffer = a.FragmentParent() != b.FragmentParent();
  if (a.ChargeParent() == b.ChargeParent()) {
    relation.kind = relation.saltsDiffer ? RelationKind::SaltForms : RelationKind::ChargeForms;
    if (relation.kind == RelationKind::ChargeForms)
      relation.chargesDiffer = false;  // what the word says already
    // Cleared only now, since the choice of kind above reads it.
    relation.saltsDiffer = false;
  } else if (a.TautomerParent() == b.TautomerParent()) {
    relation.kind = RelationKind::Tautomers;
    // Neutral parents that differ may still have been drawn with one charge.
    relation.chargesDiffer = relation.chargesDiffer && [&] {
      // Two uncharged tautomers have different fragment parents without any charge being involved.
      // The flag therefore survives only if at least one fragment parent differs from its own
      // neutral form.
      return a.FragmentParent() != a.ChargeParent() || b.FragmentParent() != b.ChargeParent();
    }();
  } else {
    relation.saltsDiffer = false;
    relation.chargesDiffer = false;
  }
  return relation;
}

}  // namespace

bool NeedsParents(const StructureKeys& a, const StructureKeys& b) {
  return a.readable && b.readable && a.Constitution() != b.Constitution();
}

PairRelation RelationOf(const StructureKeys& a, const StructureKeys& b) {
  PairRelation relation;
  if (!a.readable || !b.readable)
    return relation;
  if (a.Full() == b.Full()) {
    relation.kind = RelationKind::Same;
  } else if (a.Constitution() != b.Constitution()) {
    relation = ParentRelation(a, b);
  } else if (a.WithoutStereo() == b.WithoutStereo()) {
    relation.kind = RelationKind::Stereoisomers;
  } else if (a.WithoutIsotopes() == b.WithoutIsotopes()) {
    relation.kind = RelationKind::Isotopologues;
  } else {
    // Dropping stereo alone or isotopes alone does not make the keys equal, so both differ.
    relation.kind = RelationKind::Stereoisomers;
    relation.isotopesDiffer = true;
  }
  // With 1 defined element in a and 3 in b the result is 1, pointing at a; equal counts leave 0.
  if (relation.kind == RelationKind::Stereoisomers && a.definedStereo != b.definedStereo)
    relation.undefinedIn = a.definedStereo < b.definedStereo ? 1 : 2;
  return relation;
}

const char* RelationWord(RelationKind kind) {
  switch (kind) {
    case RelationKind::Same:
      return "same";
    case RelationKind::Stereoisomers:
      return "stereoisomers";
    case RelationKind::Isotopologues:
      return "isotopologues";
    case RelationKind::SaltForms:
      return "salt-forms";
    case RelationKind::ChargeForms:
      return "charge-forms";
    case RelationKind::Tautomers:
      return "tautomers";
    case RelationKind::Other:
      return "other";
    case RelationKind::Unknown:
      break;
  }
  return "unknown";
}

bool SameUnder(const StructureKeys& a, const StructureKeys& b, MergeChoice merge) {
  if (!a.readable || !b.readable)
    return false;
  if (NeedsParents(a, b)) {
    const PairRelation relation = ParentRelation(a, b);
    switch (relation.kind) {
      case RelationKind::SaltForms:
        return merge.salts;
      case RelationKind::ChargeForms:
        return merge.charges;
      case RelationKind::Tautomers:
        // Each extra difference needs its own permission: tautomers whose salts differ stay
        // separate if only tautomers is set.
        return merge.tautomers && (!relation.saltsDiffer || merge.salts) &&
               (!relation.chargesDiffer || merge.charges);
      default:
        return false;
    }
  }
  // Tested before the single choices, because each of those keys still tells apart the difference
  // that was not chosen.
  if (merge.stereo && merge.isotopes)
    return a.Constitution() == b.Constitution();
  if (merge.stereo)
    return a.WithoutStereo() == b.WithoutStereo();
  if (merge.isotopes)
    return a.WithoutIsotopes() == b.WithoutIsotopes();
  return a.Full() == b.Full();
}

}  // namespace korvane
