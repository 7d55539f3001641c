#pragma once

#include <cstdint>

#include "analysis/StructureKeyClasses.h"

class QLabel;

namespace korvane {

// The short coloured label beside the duplicate's ID: what the pair on show
// really is ("STEREOISOMER", "ISOTOPOLOGUE", "OTHER STRUCTURE"; nothing for
// the same structure, nor when RDKit cannot read one of the two). The keys
// come from StructureKeyClasses, as the command line's relations do: each
// record's are worked out the first time it is shown and kept until
// Forget().
class RelationLabel {
 public:
  using BlockReader = StructureKeyClasses::BlockReader;

  explicit RelationLabel(QLabel* label);
  ~RelationLabel();
  RelationLabel(const RelationLabel&) = delete;
  RelationLabel& operator=(const RelationLabel&) = delete;

  // Shows the relation of `duplicate` to `compound`; read gives a MOL block.
  void Show(std::int32_t compound, std::int32_t duplicate, const BlockReader& read);
  void Hide();
  // Another file or another run: the remembered forms may no longer hold.
  void Forget();

 private:
  QLabel* label_;
  StructureKeyClasses keys_;
};

}  // namespace korvane
