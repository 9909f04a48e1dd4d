// Helpers the flows share: the stop request and the scan a user can stop.
#include "flows/flows_internal.h"

#include "backup/backup_source.h"
#include "flows/ui.h"
#include "scan/config_source.h"
#include "scan/scan.h"

namespace corvanto {

namespace flows_internal {

bool stopRequested(const Ui& ui) {
  return ui.stopRequested && ui.stopRequested();
}

Result<Snapshot> scanForAction(const Ui& ui, const ConfigChoice& choice) {
  StopAsked stop;
  if (ui.stopRequested) stop = [&ui] { return stopRequested(ui); };
  if (choice.Backup) return ScanBackup(choice.Root, choice.Key, ui.scanProgress, stop);
  return Scan(FolderSource(), choice.Root, ui.scanProgress, stop);
}

} // namespace flows_internal

} // namespace corvanto
