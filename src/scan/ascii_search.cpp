// Search for a fixed ASCII text, with optional ASCII case folding: sixteen positions at a time
// are tested for the two bytes of the text that are rarest in configuration and script text, and
// only positions that pass are compared whole.
#include "scan/ascii_search.h"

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

// Bytes of YAML, scripts and logs from the most frequent on (letters in lower case); any byte not
// listed counts as rarer than all of them.
constexpr std::string_view kCommonBytes =
    " etaoinsrlcdhu\nmp\"._:f-gy,b/w=v()k0'12x\t;{}<>345[]6789"
    "jzq";

// How common byte `c` is: 0 for the rarest, higher for more frequent ones.
std::size_t commonness(unsigned char c) {
  const std::size_t at = kCommonBytes.find(static_cast<char>(LowerAsciiChar(static_cast<char>(c))));
  return at == std::string_view::npos ? 0 : kCommonBytes.size() - at;
}

} // namespace

AsciiFinder::AsciiFinder(std::string_view needle, bool ignoreCase) : needle_(needle) {
  for (std::size_t c = 0; c < 256; ++c) {
    fold_[c] = static_cast<unsigned char>(c);
    if (ignoreCase) fold_[c] = static_cast<unsigned char>(LowerAsciiChar(static_cast<char>(c)));
  }
  for (char& c : needle_)
    c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  // The two positions whose bytes are rarest (the earlier on ties); one position for one byte.
  const auto* n = reinterpret_cast<const unsigned char*>(needle_.data());
  const auto rarer = [&](std::size_t a, std::size_t b) {
    return commonness(n[a]) < commonness(n[b]);
  };
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    if (rarer(i, rare1_)) {
      rare2_ = rare1_;
      rare1_ = i;
    } else if (rare2_ == rare1_ || rarer(i, rare2_)) {
      rare2_ = i;
    }
  }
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
  const bool folding = fold('A') == 'a';
  const Bytes16 or1 = splat(folding && IsAsciiLetter(n[rare1_]) ? 0x20 : 0);
  const Bytes16 or2 = splat(folding && IsAsciiLetter(n[rare2_]) ? 0x20 : 0);
  const Bytes16 byte1 = splat(n[rare1_]);
  const Bytes16 byte2 = splat(n[rare2_]);

  std::size_t pos = from;
  while (pos + 16 <= last + 1) {
    // Both tested bytes lie inside the text, so the loads stay within the hay.
    const auto hit =
        ((load16(h + pos + rare1_) | or1) == byte1) & ((load16(h + pos + rare2_) | or2) == byte2);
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
