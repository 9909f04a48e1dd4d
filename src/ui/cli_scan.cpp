// The `scan` subcommand: the inventory of a configuration folder, printed to stdout.
#include <cstdio>
#include <memory>
#include <string>

#include "base/fs_stats.h"
#include "inventory/inventory.h"
#include "ui/cli_commands.h"

namespace {

// The counts are taken before Scan so that only the scan's own file-system calls are reported.
int runScan(const std::string& config, bool stats) {
  const corvanto::FsCallCounts before = corvanto::FsCalls();
  const Result<Snapshot> r = Scan(config);
  // Reported before the error check, so a refused folder shows its cost too.
  if (stats) {
    // What the scan asked of the file system, for measuring its cost in round trips.
    const std::string spent = corvanto::FsCallCountsText(corvanto::FsCallsSince(before));
    std::fprintf(stderr, "corvanto: %s\n", spent.c_str());
  }
  if (Failed(r.Err)) {
    std::fprintf(stderr, "corvanto: %s\n", r.Err.Message.c_str());
    return 1;
  }
  const std::string text = InventoryText(r.Value);
  // A short write or a failed flush (a closed pipe, a full disk) gives 1, so a cut-off inventory
  // never ends with 0.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "corvanto: no se puede escribir la salida\n");
    return 1;
  }
  return 0;
}

} // namespace

void AddScanCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd =
      app.add_subcommand("scan", "Imprime el inventario de una carpeta de configuración");
  // Each value sits in its own shared pointer so it outlives this function until the callback
  // reads it.
  auto config = std::make_shared<std::string>();
  cmd->add_option("--config", *config, "Carpeta de configuración de Home Assistant")->required();
  auto stats = std::make_shared<bool>(false);
  cmd->add_flag("--stats", *stats,
                "Muestra en la salida de errores las llamadas al sistema de archivos del examen");
  // exitCode is captured by reference; the caller's variable must outlive parsing.
  cmd->callback([config, stats, &exitCode] { exitCode = runScan(*config, *stats); });
}
