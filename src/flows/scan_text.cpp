// The inventory text of a configuration, handed to a front end that prints it.
#include "flows/scan_text.h"

#include "flows/config_choice.h"
#include "flows/flows_internal.h"
#include "flows/ui.h"
#include "inventory/inventory.h"

namespace corvanto {

ScanTextResult WriteScanText(const ScanTextRequest& request,
                             const std::function<bool(std::string_view piece)>& sink) {
  ConfigChoice choice;
  choice.Backup = !request.Backup.empty();
  choice.Root = choice.Backup ? request.Backup : request.Config;
  choice.Key = request.Key;
  // A scan no one can stop and whose stages nobody is told: the scan reads only those two members
  // of the Ui, and here both are empty.
  const Ui quiet{};
  const FsCallCounts before = FsCalls();
  const Result<Snapshot> scanned = flows_internal::scanForAction(quiet, choice);
  if (request.scanned) request.scanned(FsCallsSince(before));
  if (Failed(scanned.Err)) return {scanned.Err, false};
  return {{}, !WriteInventory(scanned.Value, sink)};
}

} // namespace corvanto
