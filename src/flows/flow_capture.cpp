// The capture action: the before-inventory of a configuration folder, saved as a new file in the
// application folder.
#include <string>

#include "base/path_join.h"
#include "flows/flows.h"
#include "flows/flows_internal.h"
#include "inventory/inventory.h"
#include "paths/output_rules.h"

namespace corvanto {

bool captureBefore(const Ui& ui, FlowState& state) {
  const auto [root, configError] = selectedConfig(ui);
  if (Failed(configError)) {
    ui.msgbox("Carpeta CONFIG", configError.Message, kIconError);
    return false;
  }

  ui.setText(UiBox::Status, "Analizando el estado previo... Esta operación es de solo lectura.");
  // Painted now: the front end does not respond while the scan runs.
  ui.repaint();

  const auto [inventory, scanError] = Scan(root, ui.scanProgress);
  if (Failed(scanError)) {
    ui.msgbox("No se pudo inventariar", scanError.Message, kIconError);
    return false;
  }

  // An unknown version (no .HA_VERSION, "dev") does not stop the capture.
  if (const VersionCheck v = versionIsNewer(inventory.CoreVersion); v.known && v.newer) {
    ui.msgbox("Versión ya actualizada",
              "La carpeta indica Home Assistant " + inventory.CoreVersion +
                  ". No es correcto guardarla como captura ANTES. Pulsa Volver y elige SÍ para "
                  "auditar la instalación actual.",
              kIconError);
    return false;
  }

  const auto [dir, dirError] = saveDir(ui, root);
  if (Failed(dirError)) {
    ui.msgbox("No se pudo guardar", dirError.Message, kIconError);
    return false;
  }

  const std::string dest = JoinClean(dir, "antes_" + inventoryStamp(ui.localTime()) + ".json");
  if (Error e = CheckOutputOutsideConfig(dest, root); Failed(e)) {
    ui.msgbox("Ubicación no válida", e.Message, kIconError);
    return false;
  }
  if (Error e = SaveSnapshot(dest, inventory); Failed(e)) {
    ui.msgbox("No se pudo guardar", e.Message, kIconError);
    return false;
  }

  state.lastSavedSnapshot = dest;
  ui.setText(UiBox::Status,
             "CAPTURA ANTERIOR GUARDADA\r\n\r\n" + dest +
                 "\r\n\r\nIntegraciones: " + std::to_string(inventory.Components.size()) +
                 "\r\nCarpetas de tarjetas: " + std::to_string(inventory.Plugins.size()) +
                 "\r\nEntidades: " + std::to_string(inventory.Entities.size()) +
                 "\r\n\r\nYa puedes actualizar Home Assistant. Al volver, responde SÍ y "
                 "utilizaremos la captura automáticamente. Guarda una copia aparte si vas a "
                 "cambiar de ordenador.");
  state.exportButtonVisible = true;
  ui.showExportButton();
  return true;
}

} // namespace corvanto
