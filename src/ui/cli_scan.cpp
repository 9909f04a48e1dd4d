// The `scan` subcommand: the inventory of a configuration folder, printed to stdout.
#include <cstdio>
#include <memory>
#include <string>

#include "inventory/inventory.h"
#include "ui/cli_commands.h"

namespace {

int runScan(const std::string& config) {
  const Result<Snapshot> r = Scan(config);
  if (Failed(r.Err)) {
    std::fprintf(stderr, "corvanto: %s\n", r.Err.Message.c_str());
    return 1;
  }
  const std::string text = InventoryText(r.Value);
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
  auto config = std::make_shared<std::string>();
  cmd->add_option("--config", *config, "Carpeta de configuración de Home Assistant")->required();
  cmd->callback([config, &exitCode] { exitCode = runScan(*config); });
}
