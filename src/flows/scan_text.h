// The inventory text of a configuration folder or of the one a backup holds, for a front end that
// prints it instead of saving it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/fs_stats.h"

namespace corvanto {

struct ScanTextRequest {
  std::string Config; // the configuration folder, read when no backup is named
  std::string Backup; // a backup file read in place of the folder
  // The key of an encrypted backup, asked only when the backup turns out to be one.
  std::function<Result<std::string>()> Key;
  // Optional: told what the scan asked of the file system, once it has ended and before any text
  // is handed over.
  std::function<void(const FsCallCounts& spent)> scanned;
};

struct ScanTextResult {
  Error ScanError;          // the scan refused the folder or the backup: no text was handed over
  bool SinkRefused = false; // the sink refused a piece; nothing more was handed to it
};

// Scans the folder or the backup and hands the inventory text to `sink` in pieces as it is made,
// so the text of a large folder is never held whole.
ScanTextResult WriteScanText(const ScanTextRequest& request,
                             const std::function<bool(std::string_view piece)>& sink);

} // namespace corvanto
