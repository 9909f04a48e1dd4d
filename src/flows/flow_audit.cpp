// The audit action: the current state of a configuration folder, optionally compared with a
// named before-inventory, written as a new HTML report and opened. The vetting, the scan and the
// analysis with its writes are long steps (Ui::runLong); every message, question and dialog comes
// from the steps in between, on the front end's thread.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "analysis/report.h"
#include "base/ascii.h"
#include "flows/config_choice.h"
#include "flows/flows.h"
#include "flows/flows_internal.h"
#include "flows/identity.h"
#include "inventory/inventory.h"
#include "paths/output_rules.h"

namespace corvanto {

namespace {

// Shell results above this value mean the page was handed to its program.
constexpr std::uintptr_t kShellOpenedAbove = 32;

using flows_internal::Baseline;

// What one audit carries from step to step.
struct AuditRun {
  Ui ui;
  AuditOptions options;
  std::function<void(const AuditResult&)> done;
  std::string root;
  ConfigChoice choice; // the folder, or the backup read in its place
  std::string prior;   // the before-inventory as named; empty for an audit without comparison
  Result<VettedInventory> vetted;
  std::optional<Baseline> before;
  Result<Snapshot> after;
  std::string path; // the page
  Report report;
  Error pageError;
  Error jsonError;
  std::string json;     // the report JSON, when the options ask for it as text
  bool writing = false; // the writes have begun: a stop no longer counts
};
using AuditRunPtr = std::shared_ptr<AuditRun>;

void finish(const AuditRunPtr& run, const AuditResult& result = {}) {
  if (run->done) run->done(result);
}

// Whether the user stopped the audit; if so, says that no report was made.
bool stoppedByUser(const AuditRunPtr& run) {
  if (!flows_internal::stopRequested(run->ui)) return false;
  run->ui.setText(UiBox::Status, "Auditoría detenida: no se ha generado ningún informe.");
  finish(run);
  return true;
}

void afterWrite(const AuditRunPtr& run) {
  const Ui& ui = run->ui;
  // Stopped during the analysis: nothing was written.
  if (!run->writing && stoppedByUser(run)) return;
  if (Failed(run->pageError)) {
    ui.msgbox("No se pudo guardar el informe", run->pageError.Message, kIconError);
    finish(run);
    return;
  }
  if (Failed(run->jsonError)) {
    ui.msgbox("No se pudo guardar el informe", run->jsonError.Message, kIconError);
    finish(run);
    return;
  }

  const Report& report = run->report;
  const std::string& path = run->path;
  const AuditResult result{true, CountOf(report.Counts, Level::Error),
                           CountOf(report.Counts, Level::Warning), path, std::move(run->json)};
  ui.setText(UiBox::Status, report.Verdict + "\r\n\r\nErrores detectados por el auditor: " +
                                std::to_string(result.Errors) +
                                "\r\nAdvertencias: " + std::to_string(result.Warnings) +
                                "\r\nGuías opcionales (no son problemas): " +
                                std::to_string(report.ManualChecks.size()) + "\r\n\r\n" + path +
                                "\r\n\r\nLas guías manuales no significan que estos componentes "
                                "hayan fallado.");
  if (ui.reportSaved) {
    ui.reportSaved(path);
    finish(run, result);
    return;
  }
  // The page opens only after the user has closed this box.
  ui.msgbox("Informe guardado", "Informe guardado en:\n" + path + "\n\nSe abrirá en el navegador.",
            kIconInformation);
  if (ui.openPage(path) <= kShellOpenedAbove) {
    ui.msgbox("Informe guardado", "Abre este archivo con el navegador: " + path, kIconInformation);
  }
  finish(run, result);
}

// The analysis and the writes, on the thread of the long steps.
void analyseAndWrite(AuditRun& run) {
  run.report = flows_internal::reportOf(run.before ? &*run.before : nullptr, run.after.Value);
  // The last moment a stop is taken: once begun, the writes run to their end.
  if (flows_internal::stopRequested(run.ui)) return;
  run.writing = true;
  flows_internal::WrittenReport written = flows_internal::writeReport(
      run.report, {run.path, run.options.JsonPath, run.options.JsonText});
  run.pageError = written.PageError;
  run.jsonError = written.JsonError;
  run.json = std::move(written.Json);
}

void afterScan(const AuditRunPtr& run) {
  const Ui& ui = run->ui;
  // A stopped scan is incomplete, whatever it returned.
  if (stoppedByUser(run)) return;
  if (Failed(run->after.Err)) {
    ui.setText(UiBox::Status,
               "No se pudo analizar la configuración. Comprueba la carpeta y vuelve a intentarlo.");
    ui.msgbox("Auditoría no realizada", run->after.Err.Message, kIconError);
    finish(run);
    return;
  }

  // An unknown version does not stop the audit.
  const Snapshot& after = run->after.Value;
  if (const VersionCheck v = versionIsNewer(after.CoreVersion); v.known && !v.newer) {
    ui.setText(UiBox::Status,
               "La carpeta corresponde a una versión anterior. Comprueba la selección.");
    ui.msgbox("Versión anterior detectada",
              "La carpeta indica Home Assistant " + after.CoreVersion +
                  ". Marketplace se incluye desde 2026.11. Comprueba que seleccionaste la "
                  "instalación correcta.",
              kIconError);
    finish(run);
    return;
  }

  // Identity is settled before the user is asked for a path.
  if (run->before) {
    const Installations identity =
        CompareInstallations(run->before->Vetted.Inventory.InstanceHash, after.InstanceHash);
    if (identity == Installations::Different) {
      ui.setText(UiBox::Status, "Las capturas no corresponden a la misma instalación. Selecciona "
                                "otro inventario.");
      ui.msgbox(kDifferentInstallationsTitle,
                std::string(kDifferentInstallationsText) + " " +
                    (ui.nextStep
                         ? ui.nextStep(NextStep::OtherInventory, run->root, run->before->Path)
                         : "Selecciona el inventario correcto o deja su ruta vacía para una "
                           "auditoría sin comparación."),
                kIconError);
      finish(run);
      return;
    }
    if (identity == Installations::Unverifiable &&
        !ui.askYesNo("Identidad no verificable",
                     "El inventario no permite verificar automáticamente la identidad de esta "
                     "instalación. ¿Has comprobado que pertenece al mismo Home Assistant? La "
                     "comparación se marcará como no verificada.")) {
      ui.setText(UiBox::Status, "Comparación cancelada. Puedes seleccionar otro inventario.");
      finish(run);
      return;
    }
  }

  run->path = ui.fileDialog(true, "Guardar informe en una carpeta local",
                            "informe_marketplace_" + reportStamp(ui.localTime()) + ".html", "html");
  if (run->path.empty()) {
    ui.setText(UiBox::Status, "Guardado cancelado. No se ha creado ningún informe.");
    finish(run);
    return;
  }
  // Every location is checked before any analysis or writing.
  if (Error e = CheckOutputOutsideConfig(run->path, run->root); Failed(e)) {
    ui.msgbox("Ubicación no permitida", e.Message, kIconError);
    finish(run);
    return;
  }
  if (!run->options.JsonPath.empty()) {
    if (Error e = CheckOutputOutsideConfig(run->options.JsonPath, run->root); Failed(e)) {
      ui.msgbox("Ubicación no permitida", e.Message, kIconError);
      finish(run);
      return;
    }
  }
  ui.runLong([run] { analyseAndWrite(*run); }, [run] { afterWrite(run); });
}

void startScan(const AuditRunPtr& run) {
  const Ui& ui = run->ui;
  ui.setText(UiBox::Status, "Analizando el estado actual... No se modificará Home Assistant.");
  ui.repaint();
  ui.runLong([run] { run->after = flows_internal::scanForAction(run->ui, run->choice); },
             [run] { afterScan(run); });
}

void afterVetting(const AuditRunPtr& run) {
  if (stoppedByUser(run)) return;
  if (Failed(run->vetted.Err)) {
    run->ui.setText(UiBox::Status, "No se pudo leer el inventario. Selecciona otro archivo y "
                                   "vuelve a intentarlo. No se ha generado ningún informe.");
    run->ui.msgbox("Captura anterior no válida", run->vetted.Err.Message, kIconError);
    finish(run);
    return;
  }
  run->before = Baseline{std::move(run->vetted.Value), run->prior};
  startScan(run);
}

} // namespace

void StartAudit(const Ui& ui, const AuditOptions& options,
                std::function<void(const AuditResult&)> done) {
  auto run = std::make_shared<AuditRun>();
  run->ui = ui;
  run->options = options;
  run->done = std::move(done);

  auto [choice, configError] = selectedSource(ui);
  if (Failed(configError)) {
    ui.msgbox(choice.Title, configError.Message, kIconError);
    finish(run);
    return;
  }
  run->root = choice.Root;
  run->choice = std::move(choice);

  // The before-inventory is vetted before the long scan, so a bad file costs nothing.
  run->prior = std::string(TrimAscii(ui.getText(UiBox::Before)));
  if (run->prior.empty()) {
    startScan(run);
    return;
  }
  ui.setText(UiBox::Status, "Comprobando el inventario anterior...");
  ui.repaint();
  ui.runLong([run] { run->vetted = validateInventoryFile(run->prior); },
             [run] { afterVetting(run); });
}

AuditResult auditAfter(const Ui& ui, const AuditOptions& options) {
  Ui inPlace = ui;
  inPlace.runLong = RunInPlace;
  AuditResult result;
  StartAudit(inPlace, options, [&result](const AuditResult& r) { result = r; });
  return result;
}

} // namespace corvanto
