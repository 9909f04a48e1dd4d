// The scan over a backup file: the configuration tree it holds, read once as a stream with only
// the bytes the scan can use kept in memory, and answered through the scan's source seam exactly
// as the folder would answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "backup/backup.h"
#include "scan/config_source.h"
#include "scan/scan.h"

namespace corvanto {

// How many bytes of the file at `rel` (relative to the configuration folder, '/' separated) of
// `size` bytes the scan can read, counted from the file's end: the whole file when the scan reads
// files of its kind at this size, the tail it reads of a longer log, nothing for anything else.
// The scan checks a file's size before reading it, so a file it would refuse as too large needs no
// bytes at all.
std::uint64_t ScanKeepBytes(std::string_view rel, std::uint64_t size);

// The tree answering for the folder `root` (a path text with the platform's separators): paths
// below `root` name the tree's entries, anything else is missing. A file with only part of its
// bytes kept fails to read outside that part.
ConfigSource BackupConfigSource(std::shared_ptr<const BackupTree> tree, std::string root);

// Reads the backup at `path` (the key asked only when it is encrypted) and scans the
// configuration it holds, told and stopped as Scan is. The inventory is the one a scan of that
// folder gives; the failures are ReadBackup's and Scan's.
Result<Snapshot> ScanBackup(const std::string& path, const BackupKeySource& key,
                            const ScanProgress& progress = {}, const StopAsked& stop = {});

// The stage a scan of a backup reports while it reads the archive.
inline constexpr std::string_view kReadingBackupStage = "leyendo la copia de seguridad";

} // namespace corvanto
