// The secret stream built from ChaCha20 (IETF nonce) and Poly1305 of libgcrypt and our HChaCha20.
#include "backup/secretstream.h"

#include <array>
#include <cstring>

#include <gcrypt.h>

#include "backup/byte_stream.h"
#include "backup/gcrypt_glue.h"

namespace corvanto {
namespace {

constexpr unsigned char kTagRekey = 2;

// A ChaCha20 handle with the IETF nonce, closed on every path.
struct ChaCha {
  gcry_cipher_hd_t Hd = nullptr;
  ChaCha(const std::string& key, const std::string& nonce) {
    if (gcry_cipher_open(&Hd, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_STREAM, 0) != 0) {
      Hd = nullptr;
      return;
    }
    if (gcry_cipher_setkey(Hd, key.data(), key.size()) != 0 ||
        gcry_cipher_setiv(Hd, nonce.data(), nonce.size()) != 0) {
      gcry_cipher_close(Hd);
      Hd = nullptr;
    }
  }
  ~ChaCha() {
    if (Hd) gcry_cipher_close(Hd);
  }
  ChaCha(const ChaCha&) = delete;
  ChaCha& operator=(const ChaCha&) = delete;
  // XORs the next bytes of key stream into `data` in place.
  bool apply(void* data, std::size_t n) {
    return Hd && gcry_cipher_encrypt(Hd, data, n, nullptr, 0) == 0;
  }
};

void store64(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i)
    p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

// A new key and inner nonce drawn from the key stream at the current nonce.
void rekey(SecretStreamPull& s) {
  std::string fresh = s.Key + s.Nonce.substr(4, 8);
  ChaCha cipher(s.Key, s.Nonce);
  cipher.apply(fresh.data(), fresh.size());
  s.Key = fresh.substr(0, 32);
  s.Nonce = std::string("\x01\x00\x00\x00", 4) + fresh.substr(32, 8);
}

} // namespace

SecretStreamPull SecretStreamInit(std::string_view key, std::string_view header) {
  SecretStreamPull s;
  s.Key = HChaCha20(key, header.substr(0, 16));
  s.Nonce = std::string("\x01\x00\x00\x00", 4) + std::string(header.substr(16, 8));
  return s;
}

Result<unsigned char> SecretStreamPullMessage(SecretStreamPull& s, std::string_view message,
                                              std::string& plain) {
  if (!GcryptReady()) return {0, DamagedBackup("biblioteca de cifrado no disponible")};
  if (message.size() < kSecretStreamOverheadBytes)
    return {0, DamagedBackup("bloque cifrado corto")};
  const std::size_t mlen = message.size() - kSecretStreamOverheadBytes;
  const std::string_view cipherText = message.substr(1, mlen);
  const std::string_view storedMac = message.substr(1 + mlen, 16);

  // Key stream block 0 keys Poly1305, block 1 hides the tag, blocks 2 on hide the message.
  ChaCha cipher(s.Key, s.Nonce);
  std::array<unsigned char, 64> block0{};
  std::array<unsigned char, 64> block1{};
  if (!cipher.apply(block0.data(), block0.size()))
    return {0, DamagedBackup("cifrado no disponible")};
  block1[0] = static_cast<unsigned char>(message[0]);
  cipher.apply(block1.data(), block1.size());
  const unsigned char tag = block1[0];
  block1[0] = static_cast<unsigned char>(message[0]);

  gcry_mac_hd_t mac = nullptr;
  if (gcry_mac_open(&mac, GCRY_MAC_POLY1305, 0, nullptr) != 0) {
    return {0, DamagedBackup("cifrado no disponible")};
  }
  std::array<unsigned char, 16> zeros{};
  std::array<unsigned char, 16> lengths{};
  store64(lengths.data(), 0); // no additional data
  store64(lengths.data() + 8, block1.size() + mlen);
  std::array<unsigned char, 16> computed{};
  std::size_t macLen = computed.size();
  // The padding after the message is mlen mod 16 bytes, as the stream's reference defines it.
  const bool macOk = gcry_mac_setkey(mac, block0.data(), 32) == 0 &&
                     gcry_mac_write(mac, block1.data(), block1.size()) == 0 &&
                     gcry_mac_write(mac, cipherText.data(), cipherText.size()) == 0 &&
                     gcry_mac_write(mac, zeros.data(), mlen & 0xf) == 0 &&
                     gcry_mac_write(mac, lengths.data(), lengths.size()) == 0 &&
                     gcry_mac_read(mac, computed.data(), &macLen) == 0;
  gcry_mac_close(mac);
  unsigned char diff = 0;
  for (std::size_t i = 0; i < 16; ++i)
    diff =
        static_cast<unsigned char>(diff | (computed[i] ^ static_cast<unsigned char>(storedMac[i])));
  if (!macOk || diff != 0) return {0, DamagedBackup("bloque cifrado no auténtico")};

  plain.assign(cipherText);
  cipher.apply(plain.data(), plain.size());
  for (std::size_t i = 0; i < 8; ++i)
    s.Nonce[4 + i] ^= static_cast<char>(computed[i]);
  // The 32-bit little-endian counter; when it wraps to zero the key must change.
  bool zero = true;
  for (std::size_t i = 0; i < 4; ++i) {
    s.Nonce[i] = static_cast<char>(static_cast<unsigned char>(s.Nonce[i]) + 1);
    if (s.Nonce[i] != 0) {
      zero = false;
      break;
    }
  }
  if ((tag & kTagRekey) != 0 || zero) rekey(s);
  return {tag, {}};
}

} // namespace corvanto
