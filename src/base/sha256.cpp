// The one-shot SHA-256 on top of the streaming hasher, and the hexadecimal form of a digest.
#include "base/sha256.h"

#include "base/sha256_internal.h"

namespace corvanto {

std::string Sha256Hex(std::string_view bytes) {
  thread_local Sha256 h;
  h.update(bytes);
  std::string hex = h.finishHex();
  h.reset();
  return hex;
}

std::string DigestHex(const unsigned char* digest, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0F]);
  }
  return out;
}

} // namespace corvanto
