// The inner archive of a backup: plain, or encrypted as SecureTar v1, v2 or v3, and gzip'd or not.
// Which one is decided by its first bytes, never by what backup.json claims.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/byte_stream.h"

namespace corvanto {

enum class InnerEncryption { None, SecureTarV1, SecureTarV2, SecureTarV3 };

// Gives the key text when the archive turns out to be encrypted (asked only then).
using BackupKeySource = std::function<Result<std::string>()>;

// Every layer between the backup's member and the inner tar, and the reader of the tar bytes
// (valid while this value lives).
struct InnerStream {
  InnerEncryption Encryption = InnerEncryption::None;
  ByteReader Tar;
  std::vector<std::shared_ptr<void>> Layers;
  // Set, also beside an error, when nothing in the bytes said they were encrypted: SecureTar v1
  // has no header, so bytes that are no archive at all are taken for it.
  bool TakenForV1 = false;
};

// What is known of the member before its first byte is read.
struct InnerHints {
  std::uint64_t Size = 0; // as its tar header states it
  // Whether backup.json, when it came before the member, declares the backup protected.
  std::optional<bool> Protected;
};

// Argon2id cost of the v3 root key: fixed by the format.
inline constexpr unsigned kV3ArgonPasses = 8;
inline constexpr unsigned kV3ArgonMemoryKiB = 16 * 1024;
// Plaintext bytes per secret-stream message of a v3 body.
inline constexpr std::size_t kV3ChunkBytes = 1024 * 1024;

// Opens the member `member` of the backup named `name` (a name ending in ".gz" must hold gzip
// data once decrypted, which also tells a wrong v1/v2 key: a gzip header in the first block, and
// compressed data that makes sense until the first tar header is whole). Errors: the user-facing
// texts for a missing key, a wrong key (refused for v3 before anything is decrypted), an unknown
// SecureTar version; DamagedBackup for anything that breaks off or fails to authenticate, then or
// later while reading, and for bytes that are neither an archive nor, by `hints`, a v1 one.
Result<InnerStream> OpenInnerStream(ByteReader member, const std::string& name,
                                    const BackupKeySource& key, const InnerHints& hints);

// The damage of bytes that are no archive of any form the reader knows.
Error NotAnArchive();

// The user-facing texts of the failures above, for callers and tests that must tell them apart.
extern const char* const kWrongKeyMessage;
extern const char* const kMissingKeyMessage;
extern const char* const kUnknownVersionPrefix;

} // namespace corvanto
