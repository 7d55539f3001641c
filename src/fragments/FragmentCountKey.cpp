#include "fragments/FragmentCountKey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace korvane {

namespace {

std::uint64_t Rotl(std::uint64_t x, int r) {
  return (x << r) | (x >> (64 - r));
}

std::uint64_t FinalMix(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ull;
  k ^= k >> 33;
  return k;
}

// Little-endian whatever the machine, so keys made on different workers
// agree.
std::uint64_t Load64(const unsigned char* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i)
    v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

void AppendLength(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void FragmentCountKey::Hash128(std::string_view bytes, std::uint64_t& low, std::uint64_t& high) {
  // MurmurHash3, x64 128-bit variant, seed 0.
  constexpr std::uint64_t c1 = 0x87c37b91114253d5ull;
  constexpr std::uint64_t c2 = 0x4cf5ad432745937full;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t len = bytes.size();
  const std::size_t blocks = len / 16;
  std::uint64_t h1 = 0, h2 = 0;
  for (std::size_t i = 0; i < blocks; ++i) {
    std::uint64_t k1 = Load64(data + 16 * i, 8);
    std::uint64_t k2 = Load64(data + 16 * i + 8, 8);
    k1 *= c1;
    k1 = Rotl(k1, 31);
    k1 *= c2;
    h1 ^= k1;
    h1 = Rotl(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= c2;
    k2 = Rotl(k2, 33);
    k2 *= c1;
    h2 ^= k2;
    h2 = Rotl(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
  }
  const unsigned char* tail = data + 16 * blocks;
  const std::size_t rest = len & 15;
  if (rest > 8) {
    std::uint64_t k2 = Load64(tail + 8, rest - 8);
    k2 *= c2;
    k2 = Rotl(k2, 33);
    k2 *= c1;
    h2 ^= k2;
  }
  if (rest > 0) {
    std::uint64_t k1 = Load64(tail, std::min<std::size_t>(rest, 8));
    k1 *= c1;
    k1 = Rotl(k1, 31);
    k1 *= c2;
    h1 ^= k1;
  }
  h1 ^= len;
  h2 ^= len;
  h1 += h2;
  h2 += h1;
  h1 = FinalMix(h1);
  h2 = FinalMix(h2);
  h1 += h2;
  h2 += h1;
  low = h1;
  high = h2;
}

std::string FragmentCountKey::Folded(std::string_view text) {
  // The vocabulary's rule (tString::CompareNoCase): only the 26 ASCII
  // letters fold.
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - ('a' - 'A'));
  }
  return folded;
}

void FragmentCountKey::Make(std::initializer_list<const FragmentList*> lists) {
  std::unordered_map<std::string, std::int32_t> counts;
  for (const FragmentList* list : lists) {
    for (std::size_t i = 0; i < list->Count(); ++i)
      ++counts[Folded((*list)[i])];
  }
  counts_.assign(counts.begin(), counts.end());
  std::sort(counts_.begin(), counts_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string canonical;
  cells_.clear();
  std::int64_t squares = 0;
  for (const auto& [text, count] : counts_) {
    AppendLength(canonical, static_cast<std::uint32_t>(text.size()));
    canonical += text;
    AppendLength(canonical, static_cast<std::uint32_t>(count));
    std::uint64_t column = 0, unused = 0;
    Hash128(text, column, unused);
    cells_.push_back({column, count});
    squares += static_cast<std::int64_t>(count) * count;
  }
  std::sort(cells_.begin(), cells_.end(),
            [](const Cell& a, const Cell& b) { return a.column < b.column; });
  Hash128(canonical, low_, high_);
  norm_ = std::sqrt(static_cast<double>(squares));
}

std::string FragmentCountKey::KeyText() const {
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high_),
                static_cast<unsigned long long>(low_));
  return text;
}

std::string FragmentCountKey::VectorText() const {
  std::string text;
  text.reserve(cells_.size() * 20);
  char cell[40];
  for (const Cell& c : cells_) {
    const int n = std::snprintf(cell, sizeof cell, "%s%016llx:%d", text.empty() ? "" : ",",
                                static_cast<unsigned long long>(c.column), c.count);
    text.append(cell, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace korvane
