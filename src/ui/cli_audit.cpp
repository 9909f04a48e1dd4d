// The `audit` subcommand: the current state of a configuration folder, optionally compared with
// a before-inventory, written as a new HTML report (and optionally its JSON).
#include <memory>
#include <string>

#include "ui/cli_commands.h"
#include "ui/flows.h"
#include "ui/ui_cli.h"

namespace {

// Filled by CLI11 through the shared pointer in AddAuditCommand and read once by the callback; Yes
// and No cannot both be set because of excludes.
struct AuditCliOptions {
  std::string Config;
  std::string Before;
  std::string Report;
  std::string Json;
  bool Yes = false;
  bool No = false;
  // Empty when --fail-on is absent; otherwise "error" or "warning", as IsMember checks.
  std::string FailOn;
};

int runAudit(const AuditCliOptions& options) {
  CliSession session;
  session.Folder = options.Config;
  session.Before = options.Before;
  session.ReportPath = options.Report;
  // With neither flag Answer keeps its default; with --no it becomes false and with --yes true.
  if (options.Yes || options.No) {
    session.Answer = options.Yes;
  }
  const Ui ui = MakeCliUi(session);
  const AuditResult result = auditAfter(ui, AuditOptions{options.Json});
  // An unwritten report means a refusal or failure, and gives 1 whatever --fail-on says.
  if (!result.Written) {
    return 1;
  }
  // The verdict decides the exit code only when a script asks for it.
  if (options.FailOn == "error" && result.Errors > 0) {
    return 1;
  }
  // "warning" is the stricter level and fails on errors too: 0 errors and 2 warnings gives 0 with
  // "error" but 1 with "warning".
  if (options.FailOn == "warning" && result.Errors + result.Warnings > 0) {
    return 1;
  }
  return 0;
}

} // namespace

void AddAuditCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd = app.add_subcommand(
      "audit", "Después de actualizar: audita la carpeta CONFIG y genera el informe HTML");
  // Held by a shared pointer because CLI11 writes the options during parsing, after this function
  // has returned, and the callback keeps them alive.
  auto options = std::make_shared<AuditCliOptions>();
  cmd->add_option("--config", options->Config,
                  "Carpeta CONFIG de Home Assistant (la que incluye .storage)")
      ->required();
  cmd->add_option(
      "--before", options->Before,
      "Inventario ANTES que quieras comparar (antes_...json o copia_inventario_...json); "
      "sin él, se audita solo el estado actual");
  cmd->add_option("--report", options->Report,
                  "Dónde guardar el informe HTML (archivo nuevo, en un disco local y fuera de la "
                  "carpeta CONFIG); por omisión informe_marketplace_<fecha>_<hora>.html en la "
                  "carpeta actual");
  cmd->add_option("--json", options->Json,
                  "Guarda además el informe en JSON en este archivo nuevo");
  CLI::Option* yes = cmd->add_flag(
      "--yes", options->Yes,
      "Responde sí si la identidad de la instalación no se puede verificar automáticamente");
  CLI::Option* no = cmd->add_flag("--no", options->No, "Responde no a esa pregunta");
  // Giving both --yes and --no is a usage error.
  yes->excludes(no);
  cmd->add_option("--fail-on", options->FailOn,
                  "Termina con 1 si el informe tiene errores (error) o errores o advertencias "
                  "(warning)")
      ->check(CLI::IsMember({"error", "warning"}));
  cmd->footer("Solo lee la carpeta CONFIG. Se niega a auditar una carpeta que indica una versión "
              "anterior a 2026.11 y a comparar inventarios de instalaciones distintas. Sin "
              "terminal ni --yes/--no, la pregunta de identidad se responde no. El informe se "
              "abre con xdg-open cuando hay una pantalla disponible.\n"
              "Salida: 0 informe guardado (sea cual sea el veredicto, salvo --fail-on), 1 rechazo "
              "o fallo (motivo en stderr), 2 uso incorrecto.");
  // exitCode is captured by reference, so the caller's variable must outlive the parsing of app.
  cmd->callback([options, &exitCode] { exitCode = runAudit(*options); });
}
