#pragma once

#include <span>
#include <string>
#include <vector>

namespace korvane {

// Rewrites one record's MOL block so that the fragments made from it no longer
// depend on how the record numbers its atoms or which Kekule form it draws.
// The fragment code sees only this interface; the chemistry toolkit that does
// the work lives in a library of its own, linked by the programs that offer
// the order-independent mode.
class MolBlockNormalizer {
 public:
  virtual ~MolBlockNormalizer() = default;

  // molLines: the record's lines from its first line up to "M  END" (or up to
  // the data-item header that ends a record without one). On success,
  // normalized holds a block of the same version (V2000, or V3000 when the
  // counts line says so) ending with "M  END" and true is returned.
  // On failure, false is returned, normalized is left alone and problem says
  // why in a few words, so that the caller can keep the block as written.
  // Implementations must allow calls from several threads at once.
  virtual bool Normalize(std::span<const std::string> molLines,
                         std::vector<std::string>& normalized, std::string& problem) const = 0;

  // Whether a reading costs so much more than keeping it that a caller
  // should keep the first reading of every structure, not only of those it
  // has met twice.
  virtual bool Costly() const { return false; }
};

}  // namespace korvane
