// The few primitives the encrypted backups need, on top of libgcrypt: SHA-256, AES-128-CBC,
// Argon2id, ChaCha20 and Poly1305, plus the HChaCha20 core that libgcrypt does not expose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace corvanto {

// Initialises libgcrypt once; every function below calls it first. False when the library is
// older than the one we were built with.
bool GcryptReady();

// SHA-256 of `data` (32 bytes).
std::string Sha256Bytes(std::string_view data);

// Argon2id with one lane: `passes` iterations over `memoryKiB` KiB, `outBytes` of output.
Result<std::string> Argon2id(std::string_view password, std::string_view salt, unsigned passes,
                             unsigned memoryKiB, std::size_t outBytes);

// The HChaCha20 core: 32 bytes of subkey from a 32-byte key and 16 bytes of input.
std::string HChaCha20(std::string_view key, std::string_view input16);

} // namespace corvanto
