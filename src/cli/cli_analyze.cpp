// The `analyze` subcommand: the report of saved inventory files, printed to stdout as JSON and
// optionally written as its HTML page.
#include <cstdio>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "analysis/baseline.h"
#include "cli/cli_commands.h"
#include "flows/identity.h"
#include "html/html.h"
#include "inventory/inventory.h"

namespace corvanto {

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "corvanto: %s\n", message.c_str());
  return 1;
}

} // namespace

int RunAnalyze(const AnalyzeOptions& options) {
  std::optional<VettedInventory> before;
  if (!options.Before.empty()) {
    Result<VettedInventory> vetted = validateInventoryFile(options.Before);
    if (Failed(vetted.Err)) return fail(vetted.Err.Message);
    before = std::move(vetted.Value);
  }
  // The after file stands for a current scan, which may lack .storage or carry read errors;
  // those are findings of the report, not reasons to refuse it.
  Result<Snapshot> after = LoadSnapshotUnchecked(options.After);
  if (Failed(after.Err)) return fail(after.Err.Message);

  // The audit's identity rule: inventories of two installations are never compared.
  if (before && CompareInstallations(before->Inventory.InstanceHash, after.Value.InstanceHash) ==
                    Installations::Different) {
    return fail(std::string(kDifferentInstallationsTitle) + ": " + kDifferentInstallationsText +
                " Indica el inventario correcto u omite --before para un informe sin "
                "comparación.");
  }

  // The current inventory is still needed for the baseline description.
  Report report = Analyze(before ? &before->Inventory : nullptr, after.Value);
  if (before) FillBaseline(report, options.Before, before->Digest, before->Inventory, after.Value);
  if (!options.HTML.empty()) {
    if (Error e = SaveHTML(options.HTML, report); Failed(e)) {
      return fail("no se pudo guardar el informe: " + e.Message);
    }
  }
  const std::string text = ReportJSON(report);
  if (!WriteStdout(text)) {
    return fail("no se puede escribir la salida estándar");
  }
  return 0;
}

} // namespace corvanto
