// libgcrypt set-up and the primitives built directly on it.
#include "backup/gcrypt_glue.h"

#include <array>
#include <cstring>

#include <gcrypt.h>

namespace corvanto {

bool GcryptReady() {
  // A function-local static is initialised once even with several threads calling; a failed
  // version check is remembered as well and never retried.
  static const bool ready = [] {
    // Compares the running library with the header version built against; an older library fails.
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    // Keys live only in this process's ordinary memory for the length of a read; a secure-memory
    // pool would need privileges we do not ask for.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    // Marks set-up as done; it comes after the secure-memory setting, which has to be given before
    // it.
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

std::string Sha256Bytes(std::string_view data) {
  std::string out(32, '\0');
  if (!GcryptReady()) return out;
  gcry_md_hash_buffer(GCRY_MD_SHA256, out.data(), data.data(), data.size());
  return out;
}

Result<std::string> Argon2id(std::string_view password, std::string_view salt, unsigned passes,
                             unsigned memoryKiB, std::size_t outBytes) {
  const Error failed = MakeError(ErrKind::Other, "no se puede derivar la clave de la copia");
  if (!GcryptReady()) return {{}, failed};
  // libgcrypt's Argon2 parameter order: output length, iterations, memory in KiB, lanes.
  const unsigned long params[4] = {static_cast<unsigned long>(outBytes), passes, memoryKiB, 1};
  gcry_kdf_hd_t hd = nullptr;
  if (gcry_kdf_open(&hd, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, params, 4, password.data(),
                    password.size(), salt.data(), salt.size(), /*key=*/nullptr, 0,
                    /*ad=*/nullptr, 0) != 0) {
    return {{}, failed};
  }
  std::string out(outBytes, '\0');
  const bool ok =
      gcry_kdf_compute(hd, /*ops=*/nullptr) == 0 && gcry_kdf_final(hd, out.size(), out.data()) == 0;
  // Closed on both the success and the failure paths once open succeeded; a failed open returns
  // before anything needs closing.
  gcry_kdf_close(hd);
  if (!ok) return {{}, failed};
  return {std::move(out), {}};
}

namespace {

// n is only 16, 12, 8 or 7 here.
std::uint32_t rotl(std::uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

void quarter(std::array<std::uint32_t, 16>& s, int a, int b, int c, int d) {
  s[a] += s[b];
  s[d] = rotl(s[d] ^ s[a], 16);
  s[c] += s[d];
  s[b] = rotl(s[b] ^ s[c], 12);
  s[a] += s[b];
  s[d] = rotl(s[d] ^ s[a], 8);
  s[c] += s[d];
  s[b] = rotl(s[b] ^ s[c], 7);
}

// Little-endian; the caller must supply at least 4 readable bytes.
std::uint32_t load32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t{u[0]} | std::uint32_t{u[1]} << 8 | std::uint32_t{u[2]} << 16 |
         std::uint32_t{u[3]} << 24;
}

} // namespace

std::string HChaCha20(std::string_view key, std::string_view input16) {
  // The first four words are ChaCha's constant words; words 4 to 11 take the 32-byte key and 12 to
  // 15 the 16-byte input, so both inputs must be at least that long.
  std::array<std::uint32_t, 16> s{0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (int i = 0; i < 8; ++i)
    s[4 + i] = load32(key.data() + 4 * i);
  for (int i = 0; i < 4; ++i)
    s[12 + i] = load32(input16.data() + 4 * i);
  // Ten passes of a column round followed by a diagonal round make the 20 ChaCha rounds.
  for (int round = 0; round < 10; ++round) {
    quarter(s, 0, 4, 8, 12);
    quarter(s, 1, 5, 9, 13);
    quarter(s, 2, 6, 10, 14);
    quarter(s, 3, 7, 11, 15);
    quarter(s, 0, 5, 10, 15);
    quarter(s, 1, 6, 11, 12);
    quarter(s, 2, 7, 8, 13);
    quarter(s, 3, 4, 9, 14);
  }
  // Unlike the stream function, the input is not added back: words 0-3 and 12-15 are the key.
  std::string out(32, '\0');
  const int words[8] = {0, 1, 2, 3, 12, 13, 14, 15};
  for (int i = 0; i < 8; ++i) {
    // Each chosen word is written low byte first, four bytes per word.
    for (int b = 0; b < 4; ++b)
      out[4 * i + b] = static_cast<char>((s[words[i]] >> (8 * b)) & 0xff);
  }
  return out;
}

} // namespace corvanto
