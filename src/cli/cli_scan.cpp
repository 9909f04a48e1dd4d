// The `scan` subcommand: the inventory of a configuration folder or of the one a backup holds,
// printed to stdout.
#include <cstdio>
#include <string>

#include "backup/backup_source.h"
#include "base/fs_stats.h"
#include "cli/cli_backup_key.h"
#include "cli/cli_commands.h"
#include "inventory/inventory.h"
#include "scan/config_source.h"
#include "scan/scan.h"

namespace corvanto {

int RunScan(const ScanOptions& options) {
  const FsCallCounts before = FsCalls();
  const Result<Snapshot> r = options.Backup.empty()
                                 ? Scan(FolderSource(), options.Config)
                                 : ScanBackup(options.Backup, CliBackupKey(options.KeyFile));
  if (options.Stats) {
    // What the scan asked of the file system, for measuring its cost in round trips.
    const std::string spent = FsCallCountsText(FsCallsSince(before));
    std::fprintf(stderr, "corvanto: %s\n", spent.c_str());
  }
  if (Failed(r.Err)) {
    std::fprintf(stderr, "corvanto: %s\n", r.Err.Message.c_str());
    return 1;
  }
  // Written in pieces as it is made: the text of a large folder is never held whole.
  if (!WriteInventory(r.Value, WriteStdout)) {
    std::fprintf(stderr, "corvanto: no se puede escribir la salida estándar\n");
    return 1;
  }
  return 0;
}

} // namespace corvanto
