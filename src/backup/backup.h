// Reading a Home Assistant backup file as a stream: the configuration tree under the inner
// archive's data/ folder, held in memory within caps. Nothing is ever written to disk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "backup/secure_tar.h"
#include "base/dir_walk.h"
#include "base/error.h"
#include "scan/file_facts.h"

namespace corvanto {

// One entry of the configuration tree held in a backup.
struct BackupEntry {
  EntryKind Kind = EntryKind::Other; // Directory, File, Link (symbolic) or Other (device, FIFO…)
  std::uint64_t Size = 0;            // bytes of a File
  bool Kept = false;                 // Bytes holds the whole File
  std::uint64_t KeptFrom = 0;        // where in the File bytes() start (they run to its end)
  // The kept bytes, shared by the hard links to the same file, so a backup of many links to one
  // large file holds it once.
  std::shared_ptr<const std::string> Data;
  std::string LinkTarget; // of a Link, as stored
  // What the scan takes from a File whose bytes streamed past unkept (BackupOptions::Learn).
  std::shared_ptr<const FileFacts> Facts;

  std::string_view bytes() const { return Data ? std::string_view(*Data) : std::string_view(); }
  void setBytes(std::string bytes) { Data = std::make_shared<const std::string>(std::move(bytes)); }
};

struct BackupTree {
  // Paths relative to the configuration folder, with '/', no leading "./"; parents are always
  // present as Directory entries. The folder itself is not an entry.
  std::map<std::string, BackupEntry, std::less<>> Entries;
  InnerEncryption Encryption = InnerEncryption::None;
  bool Supervisor = false; // the inner archive carried homeassistant.json
  std::string BackupJson;  // backup.json as stored (bounded), for whoever wants to show it
};

struct BackupOptions {
  BackupKeySource Key; // asked only when the inner archive is encrypted
  // How many bytes of a File are kept in memory, counted from its end: Keep (unset: the whole
  // file) says for its path and size; nothing when that is more than MaxFileBytes. A File kept in
  // part holds its tail; one with nothing kept is listed with its size alone.
  std::uint64_t MaxFileBytes = 32 * 1024 * 1024;
  std::function<std::uint64_t(std::string_view rel, std::uint64_t size)> Keep;
  // Files of which only facts are kept: those Learns names (before Keep is asked) are read by
  // Learn as they stream past, and its facts are kept instead of their bytes.
  std::function<bool(std::string_view rel, std::uint64_t size)> Learns;
  std::function<std::shared_ptr<const FileFacts>(std::string_view rel, std::uint64_t size,
                                                 const ByteReader& data)>
      Learn;
  // Entries of the tree in all, and the longest path: each entry costs its path in memory, so a
  // damaged archive naming millions of deep paths is refused rather than held.
  std::size_t MaxEntries = 1000 * 1000;
  std::size_t MaxPathBytes = 4096;
  std::uint64_t MaxTreePathBytes = 64 * 1024 * 1024;
  // Bytes kept in all, facts included: a backup holding more than this in wanted files is
  // refused rather than allowed to exhaust memory.
  std::uint64_t MaxTotalBytes = 512 * 1024 * 1024;
};

// Reads the backup file at `path` (UTF-8). Fails with a user-facing Spanish text when the file
// cannot be opened, holds no Home Assistant configuration, is encrypted and the key is missing or
// wrong, uses an unknown SecureTar version, or is damaged or cut short.
Result<BackupTree> ReadBackup(const std::string& path, const BackupOptions& options);

// The tree from an already open stream of the outer archive (what ReadBackup does after opening
// the file); for tests and fuzzing.
Result<BackupTree> ReadBackupStream(const ByteReader& outer, const BackupOptions& options);

// The path of a member of the inner archive relative to its data/ folder: "" for data/ itself,
// nullopt for members outside it or whose name climbs with "..".
std::optional<std::string> ConfigRelativePath(std::string_view member);

} // namespace corvanto
