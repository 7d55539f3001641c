#pragma once

#include <string>

namespace korvane {

// What one record is, as canonical forms that can be compared between
// records: canonical SMILES with stereo and isotopes, without stereo,
// without isotopes, and without both (the constitution). A form equal to the
// full one is left empty, so a record without stereo or isotopes (most of
// them) keeps one string.
struct StructureKeys {
  bool readable = false;
  // Why the structure could not be read, when it could not.
  std::string problem;
  std::string full;
  std::string withoutStereo;
  std::string withoutIsotopes;
  std::string constitution;
  // Stereo centres and double bonds whose configuration the record fixes.
  int definedStereo = 0;

  // The parent forms, made only for records whose pairs need them (two
  // constitutions): the largest organic component as drawn, that component
  // neutralized, and its canonical tautomer; a form equal to the one before
  // it is left empty. otherComponents: what was set aside (salts, solvents),
  // each neutralized, sorted and joined by ".".
  bool parentsKnown = false;
  std::string fragmentParent;
  std::string chargeParent;
  std::string tautomerParent;
  std::string otherComponents;

  const std::string& Full() const { return full; }
  const std::string& WithoutStereo() const { return withoutStereo.empty() ? full : withoutStereo; }
  const std::string& WithoutIsotopes() const {
    return withoutIsotopes.empty() ? full : withoutIsotopes;
  }
  const std::string& Constitution() const {
    return constitution.empty() ? WithoutStereo() : constitution;
  }
  const std::string& FragmentParent() const {
    return fragmentParent.empty() ? full : fragmentParent;
  }
  const std::string& ChargeParent() const {
    return chargeParent.empty() ? FragmentParent() : chargeParent;
  }
  const std::string& TautomerParent() const {
    return tautomerParent.empty() ? ChargeParent() : tautomerParent;
  }
};

}  // namespace korvane
