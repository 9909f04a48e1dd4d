// The `capture` subcommand: the before-inventory of a configuration folder, saved in the
// application folder, and optionally a copy of it.
#include <memory>
#include <string>

#include "ui/cli_commands.h"
#include "ui/flows.h"
#include "ui/ui_cli.h"

namespace {

// Filled by CLI11 during parsing and read once by the callback.
struct CaptureOptions {
  std::string Config;
  bool ExportCopy = false;
};

int runCapture(const CaptureOptions& options) {
  CliSession session;
  session.Folder = options.Config;
  const Ui ui = MakeCliUi(session);
  // The same state object passes what captureBefore learned on to exportSnapshot, so the capture
  // must run first on it.
  FlowState state;
  if (!captureBefore(ui, state)) {
    return 1;
  }
  // The copy is tried only after a successful capture; if it fails the run still ends with 1, even
  // though the capture succeeded.
  if (options.ExportCopy && !exportSnapshot(ui, state)) {
    return 1;
  }
  return 0;
}

} // namespace

void AddCaptureCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd = app.add_subcommand(
      "capture", "Antes de actualizar: guarda el inventario ANTES en la carpeta de la aplicación");
  // Held by a shared pointer so the options outlive this function until the callback reads them.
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
  // Runs only when the capture subcommand was given, after its options are parsed.
  cmd->callback([options, &exitCode] { exitCode = runCapture(*options); });
}
