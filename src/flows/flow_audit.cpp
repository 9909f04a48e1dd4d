// The audit action: the current state of a configuration folder, optionally compared with a
// named before-inventory, written as a new HTML report and opened.
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "analysis/baseline.h"
#include "base/ascii.h"
#include "flows/config_choice.h"
#include "flows/flows.h"
#include "flows/flows_internal.h"
#include "flows/identity.h"
#include "html/html.h"
#include "inventory/inventory.h"
#include "paths/output_rules.h"

namespace corvanto {

namespace {

// Shell results above this value mean the page was handed to its program.
constexpr std::uintptr_t kShellOpenedAbove = 32;

struct Baseline {
  VettedInventory Vetted;
  std::string Path; // as the user named it
};

} // namespace

AuditResult auditAfter(const Ui& ui, const AuditOptions& options) {
  const auto [choice, configError] = selectedSource(ui);
  if (Failed(configError)) {
    ui.msgbox(choice.Title, configError.Message, kIconError);
    return {};
  }
  const std::string& root = choice.Root;

  // The before-inventory is vetted before the long scan, so a bad file costs nothing.
  std::optional<Baseline> before;
  if (const std::string prior = std::string(TrimAscii(ui.getText(UiBox::Before))); !prior.empty()) {
    ui.setText(UiBox::Status, "Comprobando el inventario anterior...");
    ui.repaint();
    auto [vetted, vetError] = validateInventoryFile(prior);
    if (Failed(vetError)) {
      ui.setText(UiBox::Status, "No se pudo leer el inventario. Selecciona otro archivo y vuelve a "
                                "intentarlo. No se ha generado ningún informe.");
      ui.msgbox("Captura anterior no válida", vetError.Message, kIconError);
      return {};
    }
    before = Baseline{std::move(vetted), prior};
  }

  ui.setText(UiBox::Status, "Analizando el estado actual... No se modificará Home Assistant.");
  ui.repaint();
  const auto [after, scanError] = scanChoice(choice, ui.scanProgress);
  if (Failed(scanError)) {
    ui.setText(UiBox::Status,
               "No se pudo analizar la configuración. Comprueba la carpeta y vuelve a intentarlo.");
    ui.msgbox("Auditoría no realizada", scanError.Message, kIconError);
    return {};
  }

  // An unknown version does not stop the audit.
  if (const VersionCheck v = versionIsNewer(after.CoreVersion); v.known && !v.newer) {
    ui.setText(UiBox::Status,
               "La carpeta corresponde a una versión anterior. Comprueba la selección.");
    ui.msgbox("Versión anterior detectada",
              "La carpeta indica Home Assistant " + after.CoreVersion +
                  ". Marketplace se incluye desde 2026.11. Comprueba que seleccionaste la "
                  "instalación correcta.",
              kIconError);
    return {};
  }

  // Identity is settled before the user is asked for a path.
  if (before) {
    const Installations identity =
        CompareInstallations(before->Vetted.Inventory.InstanceHash, after.InstanceHash);
    if (identity == Installations::Different) {
      ui.setText(UiBox::Status, "Las capturas no corresponden a la misma instalación. Selecciona "
                                "otro inventario.");
      ui.msgbox(kDifferentInstallationsTitle,
                std::string(kDifferentInstallationsText) + " " +
                    (ui.nextStep ? ui.nextStep(NextStep::OtherInventory, root, before->Path)
                                 : "Selecciona el inventario correcto o deja su ruta vacía para "
                                   "una auditoría sin comparación."),
                kIconError);
      return {};
    }
    if (identity == Installations::Unverifiable &&
        !ui.askYesNo("Identidad no verificable",
                     "El inventario no permite verificar automáticamente la identidad de esta "
                     "instalación. ¿Has comprobado que pertenece al mismo Home Assistant? La "
                     "comparación se marcará como no verificada.")) {
      ui.setText(UiBox::Status, "Comparación cancelada. Puedes seleccionar otro inventario.");
      return {};
    }
  }

  const std::string path =
      ui.fileDialog(true, "Guardar informe en una carpeta local",
                    "informe_marketplace_" + reportStamp(ui.localTime()) + ".html", "html");
  if (path.empty()) {
    ui.setText(UiBox::Status, "Guardado cancelado. No se ha creado ningún informe.");
    return {};
  }
  // Every location is checked before any analysis or writing.
  if (Error e = CheckOutputOutsideConfig(path, root); Failed(e)) {
    ui.msgbox("Ubicación no permitida", e.Message, kIconError);
    return {};
  }
  if (!options.JsonPath.empty()) {
    if (Error e = CheckOutputOutsideConfig(options.JsonPath, root); Failed(e)) {
      ui.msgbox("Ubicación no permitida", e.Message, kIconError);
      return {};
    }
  }

  // The current inventory is still needed for the baseline description once the report exists.
  Report report = Analyze(before ? &before->Vetted.Inventory : nullptr, after);
  if (before) {
    FillBaseline(report, before->Path, before->Vetted.Digest, before->Vetted.Inventory, after);
  }

  if (Error e = SaveHTML(path, report); Failed(e)) {
    ui.msgbox("No se pudo guardar el informe", e.Message, kIconError);
    return {};
  }
  std::string json;
  if (options.JsonText) {
    json = ReportJSON(report);
  } else if (!options.JsonPath.empty()) {
    if (Error e = writeNewFile(options.JsonPath, ReportJSON(report)); Failed(e)) {
      ui.msgbox("No se pudo guardar el informe", e.Message, kIconError);
      return {};
    }
  }

  AuditResult result{true, CountOf(report.Counts, Level::Error),
                     CountOf(report.Counts, Level::Warning), path, std::move(json)};
  ui.setText(UiBox::Status, report.Verdict + "\r\n\r\nErrores detectados por el auditor: " +
                                std::to_string(result.Errors) +
                                "\r\nAdvertencias: " + std::to_string(result.Warnings) +
                                "\r\nGuías opcionales (no son problemas): " +
                                std::to_string(report.ManualChecks.size()) + "\r\n\r\n" + path +
                                "\r\n\r\nLas guías manuales no significan que estos componentes "
                                "hayan fallado.");
  if (ui.reportSaved) {
    ui.reportSaved(path);
    return result;
  }
  // The page opens only after the user has closed this box.
  ui.msgbox("Informe guardado", "Informe guardado en:\n" + path + "\n\nSe abrirá en el navegador.",
            kIconInformation);
  if (ui.openPage(path) <= kShellOpenedAbove) {
    ui.msgbox("Informe guardado", "Abre este archivo con el navegador: " + path, kIconInformation);
  }
  return result;
}

} // namespace corvanto
