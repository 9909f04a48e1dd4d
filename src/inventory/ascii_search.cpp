// Search for a fixed ASCII text, with optional ASCII case folding: sixteen positions at a time
// are tested for the text's first and last byte, and only positions that pass are compared whole.
#include "inventory/ascii_search.h"

#include <cstdint>
#include <cstring>

namespace corvanto {

namespace {

// Sixteen bytes as one value; the compiler turns the operations into vector instructions where
// the target has them (SSE2 on x86-64) and into plain loops elsewhere.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));

Bytes16 load16(const unsigned char* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Bytes16 splat(unsigned char c) {
  Bytes16 v;
  for (int i = 0; i < 16; ++i)
    v[i] = c;
  return v;
}

} // namespace

AsciiFinder::AsciiFinder(std::string_view needle, bool ignoreCase) : needle_(needle) {
  for (std::size_t c = 0; c < 256; ++c) {
    fold_[c] = static_cast<unsigned char>(c);
    if (ignoreCase) fold_[c] = static_cast<unsigned char>(LowerAsciiChar(static_cast<char>(c)));
  }
  for (char& c : needle_)
    c = static_cast<char>(fold(static_cast<unsigned char>(c)));
}

bool AsciiFinder::matchesAt(const unsigned char* p) const {
  const auto* n = reinterpret_cast<const unsigned char*>(needle_.data());
  for (std::size_t i = 0; i < needle_.size(); ++i) {
    if (fold(p[i]) != n[i]) return false;
  }
  return true;
}

std::size_t AsciiFinder::find(std::string_view hay, std::size_t from) const {
  const std::size_t m = needle_.size();
  if (m == 0 || from > hay.size() || hay.size() - from < m) return std::string_view::npos;
  const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
  const auto* n = reinterpret_cast<const unsigned char*>(needle_.data());
  const std::size_t last = hay.size() - m; // the last position where the text can start

  // Setting bit 0x20 turns an upper-case letter into its lower-case one; it is applied only
  // where the needle has a letter and case is ignored, and it can only add candidates, which
  // the whole comparison then settles.
  const bool foldFirst = fold('A') == 'a' && IsAsciiLetter(n[0]);
  const bool foldLast = fold('A') == 'a' && IsAsciiLetter(n[m - 1]);
  const Bytes16 firstOr = splat(foldFirst ? 0x20 : 0);
  const Bytes16 lastOr = splat(foldLast ? 0x20 : 0);
  const Bytes16 first = splat(n[0]);
  const Bytes16 lastByte = splat(n[m - 1]);

  std::size_t pos = from;
  while (pos + 16 <= last + 1) {
    const auto hit =
        ((load16(h + pos) | firstOr) == first) & ((load16(h + pos + m - 1) | lastOr) == lastByte);
    std::uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    if ((halves[0] | halves[1]) != 0) {
      for (std::size_t k = 0; k < 16; ++k) {
        if (hit[k] != 0 && matchesAt(h + pos + k)) return pos + k;
      }
    }
    pos += 16;
  }
  for (; pos <= last; ++pos) {
    if (matchesAt(h + pos)) return pos;
  }
  return std::string_view::npos;
}

std::size_t AsciiFinder::count(std::string_view hay) const {
  std::size_t n = 0;
  for (std::size_t pos = find(hay, 0); pos != std::string_view::npos;
       pos = find(hay, pos + needle_.size()))
    ++n;
  return n;
}

} // namespace corvanto
