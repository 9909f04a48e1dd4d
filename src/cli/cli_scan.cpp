// The `scan` subcommand: the inventory of a configuration folder or of the one a backup holds,
// printed to stdout.
#include <cstdio>
#include <string>

#include "base/fs_stats.h"
#include "cli/cli_backup_key.h"
#include "cli/cli_commands.h"
#include "flows/scan_text.h"

namespace corvanto {

int RunScan(const ScanOptions& options) {
  ScanTextRequest request;
  request.Config = options.Config;
  request.Backup = options.Backup;
  if (!options.Backup.empty()) request.Key = CliBackupKey(options.KeyFile);
  if (options.Stats) {
    // What the scan asked of the file system, for measuring its cost in round trips.
    request.scanned = [](const FsCallCounts& spent) {
      PrintProgramMessage(FsCallCountsText(spent));
    };
  }
  // Written in pieces as it is made: the text of a large folder is never held whole.
  const ScanTextResult r = WriteScanText(request, WriteStdout);
  if (Failed(r.ScanError)) {
    PrintProgramMessage(r.ScanError.Message);
    return 1;
  }
  if (r.SinkRefused) {
    PrintProgramMessage("no se puede escribir la salida estándar");
    return 1;
  }
  return 0;
}

} // namespace corvanto
