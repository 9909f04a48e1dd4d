// The primitives glued around libgcrypt, against values from independent implementations.
#include <gtest/gtest.h>

#include <string>

#include "backup/blake2b.h"
#include "backup/gcrypt_glue.h"

namespace {

using namespace corvanto;

using corvanto::Argon2id;
using corvanto::Blake2b;
using corvanto::HChaCha20;

// Lower-case hex, high nibble first, for comparison with the reference digests.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Bytes whose value is their index modulo 256, a simple input that any implementation can rebuild.
std::string counting(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>(i);
  return s;
}

// The first case has the argument shape of a key derivation: an empty message, 32-byte output,
// 32-byte key, 16-byte salt and a personalisation string. The second hashes 200 bytes, more than
// one 128-byte block. The third uses a key and personalisation shorter than their fields.
TEST(Blake2b, MatchesReferenceWithKeySaltAndPersonalisation) {
  // Expected values from Python's hashlib.blake2b (the reference code).
  const struct {
    const char* Name;
    std::string Message;
    std::size_t Out;
    std::string Key, Salt, Personal;
    const char* Hex;
  } cases[] = {
      {"key derivation shape", "", 32, counting(32), counting(16), "SecureTarv3",
       "d942e92c04b593117b32781e02a43b7028b69d6186d357d2730990a839695b19"},
      {"plain, two blocks", counting(200), 64, "", "", "",
       "fb3c1f0f56a56f8e316fdf5d853c8c872c39635d083634c3904fc3ac07d1b578e85ff0e480e92d44ade33b62e8"
       "93ee32343e79ddf6ef292e89b582d312502314"},
      {"short key and personalisation", "abc", 64, "clave", "", "p",
       "ff7f4c3bf2a6c636b6f66ef34346918a573b11fc67f6f244911ee9c3f32f110c7f82cb0b72368be5eb90f8c8f7"
       "7462f27c8e7ed1d0a7b9ca8931955f252b7048"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(Blake2b(c.Message, c.Out, c.Key, c.Salt, c.Personal)), c.Hex) << c.Name;
  }
}

TEST(HChaCha20, MatchesTheXChaChaTestVector) {
  // The length is passed because the input holds zero bytes, which would end a C string early.
  const std::string input("\x00\x00\x00\x09\x00\x00\x00\x4a\x00\x00\x00\x00\x31\x41\x59\x27", 16);
  EXPECT_EQ(hex(HChaCha20(counting(32), input)),
            "82413b4227b27bfed30e42508a877d73a0f9e4d58a74a853c12ec41326d3ecdc");
}

TEST(Argon2id, MatchesTheBackupKeyDerivation) {
  // 8 passes over 16 MiB, one lane: the cost of the v3 root key (value from libsodium).
  auto [key, err] = Argon2id("ABCD-EFGH-IJKL-MNOP-QRST-UVWX-YZ12", counting(16), 8, 16 * 1024, 32);
  ASSERT_FALSE(Failed(err)) << err.Message;
  EXPECT_EQ(hex(key), "6fc808b20fc5d86538179fcdda84b0913ec510c2d0b5de3aef3253ae0224c628");
}

} // namespace
