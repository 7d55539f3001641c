#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rdkit/StructureKeys.h"

class QLabel;

namespace korvane {

class RdkitStructureKeys;

// The short coloured label beside the duplicate's ID: what the pair on show
// really is ("STEREOISOMER", "ISOTOPOLOGUE", "OTHER STRUCTURE"; nothing for
// the same structure, nor when RDKit cannot read one of the two). Each
// record's canonical forms are computed the first time it is shown and kept
// until Forget().
class RelationLabel {
 public:
  using BlockReader = std::function<std::vector<std::string>(std::int32_t)>;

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
  const StructureKeys& KeysOf(std::int32_t n, const BlockReader& read);

  QLabel* label_;
  std::unique_ptr<RdkitStructureKeys> rdkit_;
  std::unordered_map<std::int32_t, StructureKeys> keys_;
};

}  // namespace korvane
