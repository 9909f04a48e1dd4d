// The command line's syntax: the one file that knows the options of each subcommand, their help
// texts and how a parse error ends the program. Each action runs from its parsed options.
#include "cli/main_cli.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "base/version.h"
#include "cli/cli_commands.h"

namespace corvanto {

namespace {

void addProgramHelp(CLI::App& app) {
  app.set_help_flag("-h,--help", "Muestra esta ayuda y termina");
  app.set_version_flag("--version", kToolVersion, "Muestra la versión y termina");
  app.footer(
      "Uso habitual (solo lee la carpeta CONFIG; nunca escribe en ella):\n"
      "  1. Antes de actualizar Home Assistant, guarda el inventario ANTES:\n"
      "       corvanto capture --config /ruta/a/config [--export]\n"
      "     Se guarda como antes_<fecha>_<hora>_000000000.json en LOCALAPPDATA/QuillmereHub/"
      "Corvanto\n"
      "     (en Linux, si LOCALAPPDATA no está definida: $XDG_DATA_HOME o ~/.local/share);\n"
      "     --export guarda además una copia_inventario_...json.\n"
      "  2. Después de actualizar a 2026.11 o posterior, audita y genera el informe:\n"
      "       corvanto audit --config /ruta/a/config --before /ruta/a/antes_....json "
      "--report informe.html\n"
      "     Sin --before se audita solo el estado actual. El informe es un archivo nuevo en un "
      "disco local,\n"
      "     fuera de la carpeta CONFIG.\n"
      "  Sin argumentos, en un terminal: las mismas pantallas que la ventana.\n"
      "Salida: 0 correcto, 1 rechazo o fallo (motivo en stderr como \"Título: texto\"), 2 uso "
      "incorrecto.\n"
      "Más detalles: corvanto capture --help, corvanto audit --help");
}

void addScanCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd =
      app.add_subcommand("scan", "Imprime el inventario de una carpeta de configuración");
  auto options = std::make_shared<ScanOptions>();
  cmd->add_option("--config", options->Config, "Carpeta de configuración de Home Assistant")
      ->required();
  cmd->add_flag("--stats", options->Stats,
                "Muestra en la salida de errores las llamadas al sistema de archivos del examen");
  cmd->callback([options, &exitCode] { exitCode = RunScan(*options); });
}

void addCaptureCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd = app.add_subcommand(
      "capture", "Antes de actualizar: guarda el inventario ANTES en la carpeta de la aplicación");
  auto options = std::make_shared<CaptureOptions>();
  cmd->add_option("--config", options->Config,
                  "Carpeta CONFIG de Home Assistant (la que incluye .storage)")
      ->required();
  cmd->add_flag("--export", options->ExportCopy,
                "Guarda además una copia del inventario (copia_inventario_...json)");
  cmd->footer("Solo lee la carpeta CONFIG. El inventario se guarda como un archivo nuevo "
              "antes_<fecha>_<hora>_000000000.json en LOCALAPPDATA/QuillmereHub/Corvanto (en "
              "Linux, si LOCALAPPDATA no está definida: $XDG_DATA_HOME o ~/.local/share). Se niega "
              "a capturar una carpeta que ya indica Home Assistant 2026.11 o posterior.\n"
              "Salida: 0 correcto, 1 rechazo o fallo (motivo en stderr), 2 uso incorrecto.");
  cmd->callback([options, &exitCode] { exitCode = RunCapture(*options); });
}

void addAuditCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd = app.add_subcommand(
      "audit", "Después de actualizar: audita la carpeta CONFIG y genera el informe HTML");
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
  cmd->callback([options, &exitCode] { exitCode = RunAudit(*options); });
}

void addAnalyzeCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd = app.add_subcommand(
      "analyze", "Imprime en JSON el informe de un inventario actual, comparado o no con otro");
  auto options = std::make_shared<AnalyzeOptions>();
  cmd->add_option("--after", options->After, "Inventario del estado actual (archivo JSON)")
      ->required();
  cmd->add_option("--before", options->Before,
                  "Inventario ANTES con el que compararlo; se comprueba como en la auditoría");
  cmd->add_option("--html", options->HTML,
                  "Escribe además la página HTML del informe en este archivo nuevo");
  cmd->footer("Solo lee los archivos indicados.\n"
              "Salida: 0 informe impreso, 1 inventario no válido o página no guardada (motivo en "
              "stderr), 2 uso incorrecto.");
  cmd->callback([options, &exitCode] { exitCode = RunAnalyze(*options); });
}

} // namespace

int RunCli(const std::vector<std::string>& args) {
  CLI::App app{"Corvanto: auditoría de solo lectura de una carpeta de configuración de Home "
               "Assistant"};
  app.name("corvanto");
  app.require_subcommand(1);
  int exitCode = 0;

  addProgramHelp(app);
  addScanCommand(app, exitCode);
  addCaptureCommand(app, exitCode);
  addAuditCommand(app, exitCode);
  addAnalyzeCommand(app, exitCode);

  if (args.size() <= 1) return RunWithoutArguments(app.help());
  // CLI11 takes the arguments without the program name, in reverse order.
  std::vector<std::string> rest(args.rbegin(), args.rend());
  if (!rest.empty()) rest.pop_back();
  try {
    app.parse(rest);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2; // help and version requests are not usage errors
  }
  return exitCode;
}

} // namespace corvanto
