// The capture action: the before-inventory of a configuration folder, saved as a new file in the
// application folder. The scan and the write are long steps (Ui::runLong); every message and text
// comes from the steps in between, on the front end's thread.
#include <memory>
#include <string>
#include <utility>

#include "flows/flows.h"
#include "flows/flows_internal.h"
#include "inventory/inventory.h"
#include "paths/output_rules.h"

namespace corvanto {

namespace {

// What one capture carries from step to step.
struct CaptureRun {
  Ui ui;
  FlowState* state = nullptr;
  std::function<void(bool)> done;
  std::string root;
  Result<Snapshot> scanned;
  std::string dest;
  Error saved;
};
using CaptureRunPtr = std::shared_ptr<CaptureRun>;

void finish(const CaptureRunPtr& run, bool saved) {
  if (run->done) run->done(saved);
}

void afterSave(const CaptureRunPtr& run) {
  const Ui& ui = run->ui;
  if (Failed(run->saved)) {
    ui.msgbox("No se pudo guardar", run->saved.Message, kIconError);
    finish(run, false);
    return;
  }
  const Snapshot& inventory = run->scanned.Value;
  run->state->lastSavedSnapshot = run->dest;
  ui.setText(UiBox::Status,
             "CAPTURA ANTERIOR GUARDADA\r\n\r\n" + run->dest +
                 "\r\n\r\nIntegraciones: " + std::to_string(inventory.Components.size()) +
                 "\r\nCarpetas de tarjetas: " + std::to_string(inventory.Plugins.size()) +
                 "\r\nEntidades: " + std::to_string(inventory.Entities.size()) +
                 "\r\n\r\nYa puedes actualizar Home Assistant. Al volver, responde SÍ y "
                 "utilizaremos la captura automáticamente. Guarda una copia aparte si vas a "
                 "cambiar de ordenador.");
  run->state->exportButtonVisible = true;
  ui.showExportButton();
  finish(run, true);
}

void afterScan(const CaptureRunPtr& run) {
  const Ui& ui = run->ui;
  if (Failed(run->scanned.Err)) {
    ui.msgbox("No se pudo inventariar", run->scanned.Err.Message, kIconError);
    finish(run, false);
    return;
  }

  // An unknown version (no .HA_VERSION, "dev") does not stop the capture.
  const std::string& version = run->scanned.Value.CoreVersion;
  if (const VersionCheck v = versionIsNewer(version); v.known && v.newer) {
    ui.msgbox("Versión ya actualizada",
              "La carpeta indica Home Assistant " + version +
                  ". No es correcto guardarla como captura ANTES. Pulsa Volver y elige SÍ para "
                  "auditar la instalación actual.",
              kIconError);
    finish(run, false);
    return;
  }

  const auto [dir, dirError] = saveDir(ui, run->root);
  if (Failed(dirError)) {
    ui.msgbox("No se pudo guardar", dirError.Message, kIconError);
    finish(run, false);
    return;
  }

  run->dest = flows_internal::joinClean(dir, "antes_" + inventoryStamp(ui.localTime()) + ".json");
  if (Error e = CheckOutputOutsideConfig(run->dest, run->root); Failed(e)) {
    ui.msgbox("Ubicación no válida", e.Message, kIconError);
    finish(run, false);
    return;
  }
  ui.runLong([run] { run->saved = SaveSnapshot(run->dest, run->scanned.Value); },
             [run] { afterSave(run); });
}

} // namespace

void StartCapture(const Ui& ui, FlowState& state, std::function<void(bool saved)> done) {
  auto run = std::make_shared<CaptureRun>();
  run->ui = ui;
  run->state = &state;
  run->done = std::move(done);

  auto [root, configError] = selectedConfig(ui);
  if (Failed(configError)) {
    ui.msgbox("Carpeta CONFIG", configError.Message, kIconError);
    finish(run, false);
    return;
  }
  run->root = std::move(root);

  ui.setText(UiBox::Status, "Analizando el estado previo... Esta operación es de solo lectura.");
  // Painted now, for a front end that waits for the scan.
  ui.repaint();
  ui.runLong([run] { run->scanned = Scan(run->root, run->ui.scanProgress); },
             [run] { afterScan(run); });
}

bool captureBefore(const Ui& ui, FlowState& state) {
  Ui inPlace = ui;
  inPlace.runLong = RunInPlace;
  bool saved = false;
  StartCapture(inPlace, state, [&saved](bool ok) { saved = ok; });
  return saved;
}

} // namespace corvanto
