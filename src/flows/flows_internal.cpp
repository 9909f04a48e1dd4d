// Helpers the flows share: the stop request and the scan a user can stop.
#include "flows/flows_internal.h"

#include "backup/backup_source.h"
#include "flows/ui.h"
#include "inventory/config_source.h"
#include "inventory/inventory.h"
#include "inventory/stoppable_source.h"

namespace corvanto {

namespace flows_internal {

bool stopRequested(const Ui& ui) {
  return ui.stopRequested && ui.stopRequested();
}

Result<Snapshot> scanForAction(const Ui& ui, const ConfigChoice& choice) {
  if (!ui.stopRequested) {
    if (choice.Backup) return ScanBackup(choice.Root, choice.Key, ui.scanProgress);
    return Scan(choice.Root, ui.scanProgress);
  }
  const auto stoppable = [&ui](const ConfigSource& inner) {
    return StoppableSource(inner, [&ui] { return stopRequested(ui); });
  };
  const ScanProgress progress = [&ui](std::string_view stage) {
    if (!stopRequested(ui) && ui.scanProgress) ui.scanProgress(stage);
  };
  if (choice.Backup) return ScanBackup(choice.Root, choice.Key, progress, stoppable);
  return Scan(stoppable(FolderSource()), choice.Root, progress);
}

} // namespace flows_internal

} // namespace corvanto
