// The audit action: the current state of a configuration folder, optionally compared with a
// named before-inventory, written as a new HTML report and opened. The vetting, the scan and the
// analysis with its writes are long steps (Ui::runLong); every message, question and dialog comes
// from the steps in between, on the front end's thread.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/report.h"
#include "base/app_folder.h"
#include "base/ascii.h"
#include "base/control_escape.h"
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
  // With AuditOptions::BeforeLatest: the saved captures, newest first, the next one to vet, and
  // those found unusable (path and reason) not yet told.
  std::vector<std::string> candidates;
  std::size_t nextCandidate = 0;
  std::vector<std::pair<std::string, std::string>> unusable;
  std::string passedOver; // the last capture passed over as another installation's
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

// Unusable captures named in a failure before the rest are only counted.
constexpr std::size_t kListedCaptures = 5;

// The next saved capture, from the newest not yet tried, that passes its vetting: it becomes
// `prior` and `vetted`. Each one that does not is kept in `unusable` with its reason.
void vetNextCandidate(AuditRun& run) {
  run.prior.clear();
  run.vetted = {};
  while (run.nextCandidate < run.candidates.size() && !flows_internal::stopRequested(run.ui)) {
    const std::string& path = run.candidates[run.nextCandidate++];
    Result<VettedInventory> vetted = validateInventoryFile(path);
    if (!Failed(vetted.Err)) {
      run.prior = path;
      run.vetted = std::move(vetted);
      return;
    }
    run.unusable.emplace_back(path, vetted.Err.Message);
  }
  run.vetted.Err = MakeError(ErrKind::Refused, "no hay ningún inventario ANTES utilizable");
}

// Names each capture passed over because it could not be used.
void tellUnusable(const AuditRunPtr& run) {
  for (const auto& [path, reason] : run->unusable) {
    run->ui.msgbox("Inventario ANTES omitido", path + " no se puede usar: " + reason,
                   kIconInformation);
  }
  run->unusable.clear();
}

// Why no saved capture could serve as the before-inventory: the vetting's own message when there
// was a single one, so the refusal reads as that of a file named by the user.
std::string noUsableCapture(const AuditRun& run) {
  if (run.candidates.empty()) {
    return "no hay ningún inventario ANTES en " + ApplicationFolder(run.ui.localAppData());
  }
  if (run.unusable.size() == 1) return run.unusable.front().second;
  std::string text = "no se puede usar ninguno de los " + std::to_string(run.unusable.size()) +
                     " inventarios ANTES guardados:";
  for (std::size_t i = 0; i < run.unusable.size() && i < kListedCaptures; ++i) {
    text += "\n- " + run.unusable[i].first + ": " + run.unusable[i].second;
  }
  if (run.unusable.size() > kListedCaptures) {
    text += "\n- y " + std::to_string(run.unusable.size() - kListedCaptures) + " más";
  }
  return text;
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
  flows_internal::WrittenReport written =
      flows_internal::writeReport(run.report, {run.path, run.options.JsonPath, run.options.JsonText,
                                               OutsideConfigCheck(run.root)});
  run.pageError = written.PageError;
  run.jsonError = written.JsonError;
  run.json = std::move(written.Json);
}

void settleIdentity(const AuditRunPtr& run);

// The comparison of two installations is refused; `path` is the before-inventory of the other one.
void refuseOtherInstallation(const AuditRunPtr& run, const std::string& path) {
  const Ui& ui = run->ui;
  ui.setText(UiBox::Status, "Las capturas no corresponden a la misma instalación. Selecciona "
                            "otro inventario.");
  ui.msgbox(kDifferentInstallationsTitle,
            std::string(kDifferentInstallationsText) + " " +
                (ui.nextStep ? ui.nextStep(NextStep::OtherInventory, run->root, path)
                             : "Selecciona el inventario correcto o deja su ruta vacía para una "
                               "auditoría sin comparación."),
            kIconError);
  finish(run);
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
              "La carpeta indica Home Assistant " +
                  EscapeControls(after.CoreVersion, LineBreaks::Escape) +
                  ". Marketplace se incluye desde 2026.11. Comprueba que seleccionaste la "
                  "instalación correcta.",
              kIconError);
    finish(run);
    return;
  }

  settleIdentity(run);
}

void afterLaterVetting(const AuditRunPtr& run);

// Identity is settled before the user is asked for a path; then the path, its checks, and the
// analysis with the writes.
void settleIdentity(const AuditRunPtr& run) {
  const Ui& ui = run->ui;
  const Snapshot& after = run->after.Value;
  if (run->before) {
    const Installations identity =
        CompareInstallations(run->before->Vetted.Inventory.InstanceHash, after.InstanceHash);
    // The newest capture may be of another installation (a folder captured for someone else):
    // the next older one is tried, once the user is told.
    if (identity == Installations::Different && run->options.BeforeLatest &&
        run->nextCandidate < run->candidates.size()) {
      ui.msgbox("Inventario ANTES omitido",
                run->before->Path +
                    " corresponde a otra instalación de Home Assistant: su huella no coincide con "
                    "la de la carpeta actual",
                kIconInformation);
      run->passedOver = run->before->Path;
      run->before.reset();
      ui.runLong([run] { vetNextCandidate(*run); }, [run] { afterLaterVetting(run); });
      return;
    }
    if (identity == Installations::Different) {
      refuseOtherInstallation(run, run->before->Path);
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

// After a capture of another installation was passed over: the next usable one is judged the
// same way; when none is left, the comparison is refused as one of two installations.
void afterLaterVetting(const AuditRunPtr& run) {
  if (stoppedByUser(run)) return;
  tellUnusable(run);
  if (Failed(run->vetted.Err)) {
    refuseOtherInstallation(run, run->passedOver);
    return;
  }
  run->before = Baseline{std::move(run->vetted.Value), run->prior};
  settleIdentity(run);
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
    run->ui.msgbox("Captura anterior no válida",
                   run->options.BeforeLatest ? noUsableCapture(*run) : run->vetted.Err.Message,
                   kIconError);
    finish(run);
    return;
  }
  tellUnusable(run);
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

  // The before-inventory is vetted before the long scan, so a bad file costs nothing. The newest
  // usable capture is chosen the same way; whether it is of this installation is known only
  // after the scan.
  if (options.BeforeLatest) {
    run->candidates = savedCaptures(ui);
  } else {
    run->prior = std::string(TrimAscii(ui.getText(UiBox::Before)));
    if (run->prior.empty()) {
      startScan(run);
      return;
    }
  }
  ui.setText(UiBox::Status, "Comprobando el inventario anterior...");
  ui.repaint();
  ui.runLong(
      [run] {
        if (run->options.BeforeLatest) {
          vetNextCandidate(*run);
        } else {
          run->vetted = validateInventoryFile(run->prior);
        }
      },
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
