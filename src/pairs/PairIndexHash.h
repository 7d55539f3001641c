#pragma once

#include <cstdint>

namespace korvane {

// Mixing for the row hashes of the pair index (the finaliser of splitmix64):
// rows are grouped by hash first, so a weak hash only costs time, never a
// wrong group, but a good one keeps every group check short.
inline std::uint64_t PairIndexMix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

inline std::uint64_t PairIndexCombine(std::uint64_t seed, std::uint64_t value) {
  return PairIndexMix(seed ^ PairIndexMix(value));
}

}  // namespace korvane
