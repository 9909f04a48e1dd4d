// The receiving side of the XChaCha20-Poly1305 secret stream: each message of the stream is
// authenticated on its own, carries a tag, and moves the key state forward.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace corvanto {

inline constexpr std::size_t kSecretStreamHeaderBytes = 24;
inline constexpr std::size_t kSecretStreamOverheadBytes = 17; // tag byte + 16-byte MAC
inline constexpr unsigned char kSecretStreamTagFinal = 3;

struct SecretStreamPull {
  std::string Key;   // 32 bytes
  std::string Nonce; // 12 bytes: 4-byte little-endian counter, then the 8-byte inner nonce
};

// The state for a 32-byte key and the stream's 24-byte header.
SecretStreamPull SecretStreamInit(std::string_view key, std::string_view header);

// Decrypts one message (ciphertext with its tag byte and MAC) into `plain` and returns its tag. A
// message that fails authentication is a damaged backup; the state is then unusable.
Result<unsigned char> SecretStreamPullMessage(SecretStreamPull& state, std::string_view message,
                                              std::string& plain);

} // namespace corvanto
