// Rewriting lone surrogate escapes of JSON text to U+FFFD, piece by piece.
#include "inventory/json_surrogates.h"

#include <cstring>
#include <vector>

namespace corvanto {

namespace {

constexpr std::size_t kEscapeBytes = 6; // \uXXXX

// The value of four hexadecimal digits, or -1.
long hex4(std::string_view s) {
  long v = 0;
  for (char c : s.substr(0, 4)) {
    v <<= 4;
    if (c >= '0' && c <= '9')
      v += c - '0';
    else if (c >= 'a' && c <= 'f')
      v += c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v += c - 'A' + 10;
    else
      return -1;
  }
  return v;
}

bool isHigh(long v) {
  return v >= 0xD800 && v <= 0xDBFF;
}

bool isLow(long v) {
  return v >= 0xDC00 && v <= 0xDFFF;
}

// Finds the escapes to rewrite in `text` (the offsets of their four digits) and returns how many
// leading bytes are settled; the rest may be an escape cut by the end of the piece. With `last`
// the text ends there, and nothing is held back.
std::size_t scan(std::string_view text, bool last, std::vector<std::size_t>& rewrites) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (true) {
    const void* hit = i < n ? std::memchr(text.data() + i, '\\', n - i) : nullptr;
    if (hit == nullptr) return n;
    const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    // Each test of a byte past the end holds the escape back, unless the text ends there.
    const auto cut = [&](std::size_t need) { return p + need > n; };
    if (cut(2)) return last ? n : p;
    if (text[p + 1] != 'u') {
      i = p + 2; // any other escape, "\\" included
      continue;
    }
    if (cut(kEscapeBytes)) return last ? n : p;
    const long v = hex4(text.substr(p + 2));
    i = p + kEscapeBytes;
    if (v < 0) continue; // the parser reports it
    if (isLow(v)) {
      rewrites.push_back(p + 2);
      continue;
    }
    if (!isHigh(v)) continue;
    // A high surrogate pairs only with a low one escaped right after it.
    if (cut(kEscapeBytes + 1) && !last) return p;
    if (cut(kEscapeBytes + 1) || text[p + 6] != '\\') {
      rewrites.push_back(p + 2);
      continue;
    }
    if (cut(kEscapeBytes + 2) && !last) return p;
    if (cut(kEscapeBytes + 2) || text[p + 7] != 'u') {
      rewrites.push_back(p + 2);
      continue;
    }
    if (cut(2 * kEscapeBytes) && !last) return p;
    if (!cut(2 * kEscapeBytes) && isLow(hex4(text.substr(p + 8)))) {
      i = p + 2 * kEscapeBytes; // a proper pair
      continue;
    }
    rewrites.push_back(p + 2);
  }
}

} // namespace

std::string_view LoneSurrogateMender::mendBuffer(std::string_view text, bool last) {
  std::vector<std::size_t> rewrites;
  const std::size_t ready = scan(text, last, rewrites);
  if (!rewrites.empty()) {
    if (text.data() != work_.data()) work_.assign(text);
    for (std::size_t at : rewrites)
      std::memcpy(work_.data() + at, "FFFD", 4);
    text = work_;
  }
  held_.assign(text.substr(ready));
  return text.substr(0, ready);
}

std::string_view LoneSurrogateMender::mend(std::string_view piece) {
  if (held_.empty()) return mendBuffer(piece, /*last=*/false);
  work_.assign(held_);
  work_.append(piece);
  return mendBuffer(work_, /*last=*/false);
}

std::string_view LoneSurrogateMender::finish() {
  work_.assign(held_);
  return mendBuffer(work_, /*last=*/true);
}

} // namespace corvanto
