// The `scan` subcommand: the inventory of a configuration folder, printed to stdout.
#include <cstdio>
#include <string>

#include "base/fs_stats.h"
#include "cli/cli_commands.h"
#include "inventory/inventory.h"

namespace corvanto {

int RunScan(const ScanOptions& options) {
  const std::string& config = options.Config;
  const FsCallCounts before = FsCalls();
  const Result<Snapshot> r = Scan(config);
  if (options.Stats) {
    // What the scan asked of the file system, for measuring its cost in round trips.
    const std::string spent = FsCallCountsText(FsCallsSince(before));
    std::fprintf(stderr, "corvanto: %s\n", spent.c_str());
  }
  if (Failed(r.Err)) {
    std::fprintf(stderr, "corvanto: %s\n", r.Err.Message.c_str());
    return 1;
  }
  const std::string text = InventoryText(r.Value);
  if (!WriteStdout(text)) {
    std::fprintf(stderr, "corvanto: no se puede escribir la salida estándar\n");
    return 1;
  }
  return 0;
}

} // namespace corvanto
