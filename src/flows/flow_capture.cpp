// The capture action: the before-inventory of a configuration folder, saved as a new file in the
// application folder. The scan, the check of the inventory text and the write are long steps
// (Ui::runLong); every message and text comes from the steps in between, on the front end's
// thread.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/control_escape.h"
#include "base/file_io.h"
#include "base/path_join.h"
#include "flows/config_choice.h"
#include "flows/flows.h"
#include "flows/flows_internal.h"
#include "flows/screen_texts.h"
#include "inventory/inventory.h"
#include "paths/output_rules.h"

namespace corvanto {

namespace {

// Read errors listed one by one before the rest are only counted: a share that hides many files
// must not bury the message.
constexpr std::size_t kListedReadErrors = 5;

// Why the audit would refuse this inventory (whose file text is `textSize` bytes), in the words of
// what the user can check.
std::string incompleteReasons(const Snapshot& inventory, std::size_t textSize,
                              const Error& refusal) {
  std::string text;
  if (refusal.Kind == ErrKind::TooLarge) {
    return "- el inventario ocuparía " + std::to_string(textSize >> 20) +
           " MB y la auditoría solo lee inventarios de hasta 32 MB\n";
  }
  if (!inventory.StorageVisible) {
    text += "- no se puede ver la carpeta .storage dentro de la carpeta CONFIG\n";
  }
  const std::vector<std::string>& errors = inventory.ReadErrors;
  for (std::size_t i = 0; i < errors.size() && i < kListedReadErrors; ++i) {
    // A file name may hold a line break: each reason stays on its own line.
    text += "- " + EscapeControls(errors[i], LineBreaks::Escape) + "\n";
  }
  if (errors.size() > kListedReadErrors) {
    text += "- y " + std::to_string(errors.size() - kListedReadErrors) +
            " errores de lectura más (" + std::to_string(errors.size()) + " en total)\n";
  }
  if (text.empty()) {
    text = "- " + EscapeControls(refusal.Message, LineBreaks::Escape) + "\n";
  }
  return text;
}

// Writes `text` to a new file outside the configuration `root`; it carries its name only once it
// is whole and on disk, so no partial inventory is ever left for the audit to take.
Error writeWhole(const std::string& path, std::string_view text, const std::string& root) {
  return WriteNewFile(
      path,
      [&path, text](const FileSink& sink) {
        if (Error written = sink(text); Failed(written)) {
          return Wrap("no se pudo escribir " + path, written);
        }
        return Error{};
      },
      OutsideConfigCheck(root));
}

// What one capture carries from step to step.
struct CaptureRun {
  Ui ui;
  FlowState* state = nullptr;
  std::function<void(bool)> done;
  std::string root;
  ConfigChoice choice; // the folder, or the backup read in its place
  Result<Snapshot> scanned;
  std::string text;
  Error refusal;
  std::string dest;
  bool writing = false; // the write has begun: a stop no longer counts
  Error saved;
};
using CaptureRunPtr = std::shared_ptr<CaptureRun>;

void finish(const CaptureRunPtr& run, bool saved) {
  if (run->done) run->done(saved);
}

// Whether the user stopped the capture; if so, says that nothing was saved.
bool stoppedByUser(const CaptureRunPtr& run) {
  if (!flows_internal::stopRequested(run->ui)) return false;
  run->ui.setText(UiBox::Status, "Captura detenida: no se ha guardado ningún inventario.");
  finish(run, false);
  return true;
}

void afterSave(const CaptureRunPtr& run) {
  const Ui& ui = run->ui;
  // Stopped before the write began: nothing was created.
  if (!run->writing && stoppedByUser(run)) return;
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
                 "\r\nEntidades: " + std::to_string(inventory.Entities.size()) + "\r\n\r\n" +
                 (ui.nextStep ? ui.nextStep(NextStep::AfterCapture, run->root, run->dest)
                              : screen_texts::kCaptureNextStep));
  run->state->exportButtonVisible = true;
  ui.showExportButton();
  finish(run, true);
}

void afterCheck(const CaptureRunPtr& run) {
  const Ui& ui = run->ui;
  if (stoppedByUser(run)) return;
  // Checked exactly as the audit will load it, before anything is created: once Home Assistant
  // is updated the before-state cannot be taken again, so a capture the audit would refuse must
  // never be reported as saved.
  if (Failed(run->refusal)) {
    ui.setText(UiBox::Status, "Captura incompleta: no se ha guardado ningún inventario.");
    ui.msgbox("Captura incompleta",
              "La auditoría no podría usar este inventario para comparar, así que no se ha "
              "guardado.\n\nMotivos:\n" +
                  incompleteReasons(run->scanned.Value, run->text.size(), run->refusal) +
                  "\nQué hacer: comprueba que tienes acceso de lectura a la carpeta compartida "
                  "y a cada archivo nombrado (que exista y no esté dañado), corrígelo y vuelve a "
                  "capturar antes de actualizar.\n\nSi no es posible, después de actualizar "
                  "aún puedes auditar sin comparación (sin inventario ANTES).",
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

  run->dest = JoinClean(dir, "antes_" + inventoryStamp(ui.localTime()) + ".json");
  if (Error e = CheckOutputOutsideConfig(run->dest, run->root); Failed(e)) {
    ui.msgbox("Ubicación no válida", e.Message, kIconError);
    finish(run, false);
    return;
  }
  ui.runLong(
      [run] {
        // The last moment a stop is taken: once begun, the write runs to its end.
        if (flows_internal::stopRequested(run->ui)) return;
        run->writing = true;
        run->saved = writeWhole(run->dest, run->text, run->root);
      },
      [run] { afterSave(run); });
}

void afterScan(const CaptureRunPtr& run) {
  const Ui& ui = run->ui;
  // A stopped scan is incomplete, whatever it returned.
  if (stoppedByUser(run)) return;
  if (Failed(run->scanned.Err)) {
    ui.msgbox("No se pudo inventariar", run->scanned.Err.Message, kIconError);
    finish(run, false);
    return;
  }

  // An unknown version (no .HA_VERSION, "dev") does not stop the capture.
  const std::string& version = run->scanned.Value.CoreVersion;
  if (const VersionCheck v = versionIsNewer(version); v.known && v.newer) {
    ui.msgbox("Versión ya actualizada",
              "La carpeta indica Home Assistant " + EscapeControls(version, LineBreaks::Escape) +
                  ". No es correcto guardarla como captura ANTES. " +
                  (ui.nextStep ? ui.nextStep(NextStep::AuditInstead, run->root, {})
                               : "Pulsa Volver y elige SÍ para auditar la instalación actual."),
              kIconError);
    finish(run, false);
    return;
  }

  ui.runLong(
      [run] {
        run->text = InventoryText(run->scanned.Value);
        run->refusal = CheckSnapshotText(run->text);
      },
      [run] { afterCheck(run); });
}

} // namespace

void StartCapture(const Ui& ui, FlowState& state, std::function<void(bool saved)> done) {
  auto run = std::make_shared<CaptureRun>();
  run->ui = ui;
  run->state = &state;
  run->done = std::move(done);

  auto [choice, configError] = selectedSource(ui);
  if (Failed(configError)) {
    ui.msgbox(choice.Title, configError.Message, kIconError);
    finish(run, false);
    return;
  }
  run->root = choice.Root;
  run->choice = std::move(choice);

  ui.setText(UiBox::Status, "Analizando el estado previo... Esta operación es de solo lectura.");
  // Painted now, for a front end that waits for the scan.
  ui.repaint();
  ui.runLong([run] { run->scanned = flows_internal::scanForAction(run->ui, run->choice); },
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
