#include "analysis/PairRelation.h"

namespace korvane {

PairRelation RelationOf(const StructureKeys& a, const StructureKeys& b) {
  PairRelation relation;
  if (!a.readable || !b.readable)
    return relation;
  if (a.Full() == b.Full()) {
    relation.kind = RelationKind::Same;
  } else if (a.Constitution() != b.Constitution()) {
    relation.kind = RelationKind::Other;
  } else if (a.WithoutStereo() == b.WithoutStereo()) {
    relation.kind = RelationKind::Stereoisomers;
  } else if (a.WithoutIsotopes() == b.WithoutIsotopes()) {
    relation.kind = RelationKind::Isotopologues;
  } else {
    relation.kind = RelationKind::Stereoisomers;
    relation.isotopesDiffer = true;
  }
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
  if (merge.stereo && merge.isotopes)
    return a.Constitution() == b.Constitution();
  if (merge.stereo)
    return a.WithoutStereo() == b.WithoutStereo();
  if (merge.isotopes)
    return a.WithoutIsotopes() == b.WithoutIsotopes();
  return a.Full() == b.Full();
}

}  // namespace korvane
