// The capture action: the before-inventory of a configuration folder, saved as a new file in the
// application folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file_io.h"
#include "base/path_join.h"
#include "base/utf8.h"
#include "flows/config_choice.h"
#include "flows/flows.h"
#include "flows/flows_internal.h"
#include "inventory/inventory.h"
#include "paths/output_rules.h"

namespace corvanto {

namespace {

// Read errors listed one by one before the rest are only counted: a share that hides many files
// must not bury the message.
constexpr std::size_t kListedReadErrors = 5;

// Why the audit would refuse this inventory, in the words of what the user can check.
std::string incompleteReasons(const Snapshot& inventory, const Error& refusal) {
  std::string text;
  if (refusal.Kind == ErrKind::TooLarge) {
    return "- el inventario ocuparía " + std::to_string(InventoryText(inventory).size() >> 20) +
           " MB y la auditoría solo lee inventarios de hasta 32 MB\n";
  }
  if (!inventory.StorageVisible) {
    text += "- no se puede ver la carpeta .storage dentro de la carpeta CONFIG\n";
  }
  const std::vector<std::string>& errors = inventory.ReadErrors;
  for (std::size_t i = 0; i < errors.size() && i < kListedReadErrors; ++i) {
    text += "- " + errors[i] + "\n";
  }
  if (errors.size() > kListedReadErrors) {
    text += "- y " + std::to_string(errors.size() - kListedReadErrors) +
            " errores de lectura más (" + std::to_string(errors.size()) + " en total)\n";
  }
  if (text.empty()) {
    text = "- " + refusal.Message + "\n";
  }
  return text;
}

// Writes `text` to a new file; a file this call created but could not complete is removed, so
// no partial inventory is left for the audit screen to offer.
Error writeWhole(const std::string& path, std::string_view text) {
  Result<OutputFile> created = CreateNewOutputFile(path);
  if (Failed(created.Err)) {
    return created.Err;
  }
  Error written = created.Value.write(text);
  created.Value.close();
  if (Failed(written)) {
    std::error_code ec;
    std::filesystem::remove(PathFromUtf8(path), ec);
    return Wrap("no se pudo escribir " + path, written);
  }
  return {};
}

} // namespace

bool captureBefore(const Ui& ui, FlowState& state) {
  const auto [choice, configError] = selectedSource(ui);
  if (Failed(configError)) {
    ui.msgbox(choice.Title, configError.Message, kIconError);
    return false;
  }
  const std::string& root = choice.Root;

  ui.setText(UiBox::Status, "Analizando el estado previo... Esta operación es de solo lectura.");
  // Painted now: the front end does not respond while the scan runs.
  ui.repaint();

  const auto [inventory, scanError] = scanChoice(choice, ui.scanProgress);
  if (Failed(scanError)) {
    ui.msgbox("No se pudo inventariar", scanError.Message, kIconError);
    return false;
  }

  // An unknown version (no .HA_VERSION, "dev") does not stop the capture.
  if (const VersionCheck v = versionIsNewer(inventory.CoreVersion); v.known && v.newer) {
    ui.msgbox("Versión ya actualizada",
              "La carpeta indica Home Assistant " + inventory.CoreVersion +
                  ". No es correcto guardarla como captura ANTES. " +
                  (ui.nextStep ? ui.nextStep(NextStep::AuditInstead, root, {})
                               : "Pulsa Volver y elige SÍ para auditar la instalación actual."),
              kIconError);
    return false;
  }

  // Checked exactly as the audit will load it, before anything is created: once Home Assistant
  // is updated the before-state cannot be taken again, so a capture the audit would refuse must
  // never be reported as saved.
  const std::string text = InventoryText(inventory);
  if (Error refusal = CheckSnapshotText(text); Failed(refusal)) {
    ui.setText(UiBox::Status, "Captura incompleta: no se ha guardado ningún inventario.");
    ui.msgbox("Captura incompleta",
              "La auditoría no podría usar este inventario para comparar, así que no se ha "
              "guardado.\n\nMotivos:\n" +
                  incompleteReasons(inventory, refusal) +
                  "\nQué hacer: comprueba que tienes acceso de lectura a la carpeta compartida "
                  "y a cada archivo nombrado (que exista y no esté dañado), corrígelo y vuelve a "
                  "capturar antes de actualizar.\n\nSi no es posible, después de actualizar "
                  "aún puedes auditar sin comparación (sin inventario ANTES).",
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
  if (Error e = writeWhole(dest, text); Failed(e)) {
    ui.msgbox("No se pudo guardar", e.Message, kIconError);
    return false;
  }

  state.lastSavedSnapshot = dest;
  ui.setText(UiBox::Status,
             "CAPTURA ANTERIOR GUARDADA\r\n\r\n" + dest +
                 "\r\n\r\nIntegraciones: " + std::to_string(inventory.Components.size()) +
                 "\r\nCarpetas de tarjetas: " + std::to_string(inventory.Plugins.size()) +
                 "\r\nEntidades: " + std::to_string(inventory.Entities.size()) + "\r\n\r\n" +
                 (ui.nextStep ? ui.nextStep(NextStep::AfterCapture, root, dest)
                              : "Ya puedes actualizar Home Assistant. Al volver, responde SÍ y "
                                "utilizaremos la captura automáticamente. Guarda una copia aparte "
                                "si vas a cambiar de ordenador."));
  state.exportButtonVisible = true;
  ui.showExportButton();
  return true;
}

} // namespace corvanto
