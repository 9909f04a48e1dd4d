// BLAKE2b (RFC 7693) with the full parameter block.
#include "backup/blake2b.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace corvanto {
namespace {

// Starts the chain value, XORed word by word with the parameter block, and fills words 8 to 15 of
// the working vector on every compression.
constexpr std::array<std::uint64_t, 8> kIv = {
    0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
    0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

// Each row gives, for one round, the message words that feed the round's eight mixes two at a
// time; compress walks all twelve rows in order, one round per row.
constexpr std::uint8_t kSigma[12][16] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                         {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
                                         {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
                                         {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
                                         {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
                                         {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
                                         {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
                                         {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
                                         {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
                                         {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
                                         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                         {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3}};

// Little-endian: the loop starts from p[7] and shifts earlier bytes in below it, so p[0] ends as
// the lowest 8 bits; bytes 01 02 then six zeros give 0x0201.
std::uint64_t load64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

// n is only ever 32, 24, 16 or 63 here, so neither shift is by 64.
std::uint64_t rotr(std::uint64_t x, int n) {
  return (x >> n) | (x << (64 - n));
}

// Updates the four words a, b, c and d of v in place with two message words; unsigned wraparound
// gives the additions modulo 2^64.
void mix(std::array<std::uint64_t, 16>& v, int a, int b, int c, int d, std::uint64_t x,
         std::uint64_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = rotr(v[d] ^ v[a], 32);
  v[c] = v[c] + v[d];
  v[b] = rotr(v[b] ^ v[c], 24);
  v[a] = v[a] + v[b] + y;
  v[d] = rotr(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = rotr(v[b] ^ v[c], 63);
}

// counter is the total number of real bytes hashed up to and including this block; last marks the
// final block.
void compress(std::array<std::uint64_t, 8>& h, const unsigned char* block, std::uint64_t counter,
              bool last) {
  std::array<std::uint64_t, 16> m{};
  for (int i = 0; i < 16; ++i)
    m[i] = load64(block + 8 * i);
  std::array<std::uint64_t, 16> v{};
  for (int i = 0; i < 8; ++i) {
    v[i] = h[i];
    v[i + 8] = kIv[i];
  }
  v[12] ^= counter; // messages here are far below 2^64 bytes: the high counter word stays 0
  // Inverting word 14 is the final-block flag; without it the last block would hash exactly as a
  // middle block with the same counter would.
  if (last) v[14] = ~v[14];
  for (const auto& s : kSigma) {
    // The first four mixes work on the columns of the 4x4 word matrix, the last four on its
    // diagonals.
    mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
  }
  // Feed-forward: both halves of the working vector are folded back into the chain value.
  for (int i = 0; i < 8; ++i)
    h[i] ^= v[i] ^ v[i + 8];
}

} // namespace

std::string Blake2b(std::string_view message, std::size_t outBytes, std::string_view key,
                    std::string_view salt, std::string_view personal) {
  // Out-of-range lengths are clamped, not refused: 0 becomes 1 and 100 becomes 64.
  outBytes = std::clamp<std::size_t>(outBytes, 1, 64);
  key = key.substr(0, 64);
  std::array<unsigned char, 64> param{};
  // Layout of the parameter block: byte 0 digest length, byte 1 key length, bytes 32 to 47 salt,
  // bytes 48 to 63 personalisation; every other byte stays zero.
  param[0] = static_cast<unsigned char>(outBytes);
  param[1] = static_cast<unsigned char>(key.size());
  param[2] = 1;                                              // fanout
  param[3] = 1;                                              // depth
  salt.copy(reinterpret_cast<char*>(param.data()) + 32, 16); // safe on an empty view
  // copy takes at most 16 bytes, so a longer personalisation is cut, and a shorter one leaves zero
  // padding.
  personal.copy(reinterpret_cast<char*>(param.data()) + 48, 16);
  std::array<std::uint64_t, 8> h{};
  for (int i = 0; i < 8; ++i)
    h[i] = kIv[i] ^ load64(param.data() + 8 * i);

  // A key is hashed as a first block of its own, padded with zero bytes.
  std::string input;
  if (!key.empty()) {
    input.assign(128, '\0');
    key.copy(input.data(), key.size());
  }
  // The key block counts toward the byte counter: a keyed 10-byte message reaches compress with
  // 138.
  input.append(message);
  std::uint64_t counter = 0;
  std::size_t offset = 0;
  std::array<unsigned char, 128> block{};
  // Every block but the last is compressed as it comes; the last (possibly empty) is flagged.
  while (input.size() - offset > 128) {
    std::memcpy(block.data(), input.data() + offset, 128);
    // The counter is raised before compressing, so it includes the block in hand; 300 bytes give
    // 128, then 256.
    counter += 128;
    compress(h, block.data(), counter, false);
    offset += 128;
  }
  // Zero fill pads the final block; with input of exactly 128 bytes the loop above never runs and
  // that whole block is the final one.
  block.fill(0);
  std::memcpy(block.data(), input.data() + offset, input.size() - offset);
  // Only real bytes count, not padding: 300 bytes end with 44 in the last block and a counter of
  // 300; an empty unkeyed message compresses one zero block with counter 0.
  counter += input.size() - offset;
  compress(h, block.data(), counter, true);

  std::string out(outBytes, '\0');
  for (std::size_t i = 0; i < outBytes; ++i) {
    // Byte i is byte i % 8 of word i / 8, low byte first, so a 32-byte digest comes from words 0
    // to 3.
    out[i] = static_cast<char>((h[i / 8] >> (8 * (i % 8))) & 0xff);
  }
  return out;
}

} // namespace corvanto
