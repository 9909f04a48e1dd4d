// The export action: a byte-for-byte copy of the last saved inventory, as a new file in the
// application folder.
#include <string>

#include "base/file_io.h"
#include "base/path_join.h"
#include "flows/flows.h"
#include "flows/flows_internal.h"
#include "inventory/inventory.h"
#include "paths/output_rules.h"

namespace corvanto {

bool exportSnapshot(const Ui& ui, const FlowState& state) {
  const std::string& src = state.lastSavedSnapshot;
  if (src.empty()) {
    ui.msgbox("Sin captura", "Primero guarda un inventario.", kIconError);
    return false;
  }
  // The copy does not need the configuration folder, but every location check is made
  // against it.
  const auto [root, configError] = selectedConfig(ui);
  if (Failed(configError)) {
    ui.msgbox("Carpeta CONFIG", configError.Message, kIconError);
    return false;
  }
  const auto [dir, dirError] = saveDir(ui, root);
  if (Failed(dirError)) {
    ui.msgbox("Ubicación no válida", dirError.Message, kIconError);
    return false;
  }
  const std::string dest =
      JoinClean(dir, "copia_inventario_" + inventoryStamp(ui.localTime()) + ".json");
  if (Error e = CheckOutputOutsideConfig(dest, root); Failed(e)) {
    ui.msgbox("Ubicación no válida", e.Message, kIconError);
    return false;
  }
  const auto [bytes, readError] = ReadFileBounded(src, flows_internal::kMaxInventoryBytes);
  if (Failed(readError)) {
    ui.msgbox("No se pudo leer", readError.Message, kIconError);
    return false;
  }
  if (Error e = writeNewFile(dest, bytes); Failed(e)) {
    ui.msgbox("No se pudo exportar", e.Message, kIconError);
    return false;
  }
  ui.msgbox("Copia guardada", dest, kIconInformation);
  return true;
}

} // namespace corvanto
