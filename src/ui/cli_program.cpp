// The program as a whole: its version, the workflow in its help, and the run without arguments
// (the terminal screens when a user sits at a terminal, otherwise the help and a usage error).
#include <cstdio>
#include <string>

#include "base/version.h"
#include "ui/cli_commands.h"
#include "ui/cli_platform.h"
#include "ui/cli_screens.h"
#include "ui/ui_cli.h"

// Replaces CLI11's default help and version flags so that their descriptions are in Spanish; the
// footer lays out the capture-then-audit order of use.
void AddProgramHelp(CLI::App& app) {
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

// The screens need stdin and stdout both on a terminal; if either is redirected the help goes to
// stderr and 2 marks a usage error.
int RunWithoutArguments(const CLI::App& app) {
  if (!IsTerminal(CliStream::In) || !IsTerminal(CliStream::Out)) {
    const std::string help = app.help();
    std::fwrite(help.data(), 1, help.size(), stderr);
    return 2;
  }
  CliSession session;
  // Interactive is set only on this path, for the session that drives the terminal screens.
  session.Interactive = true;
  const Ui ui = MakeCliUi(session);
  // Each prompt is passed through PrintableText and flushed before reading so that it shows before
  // the program waits; a line ReadInputLine cannot deliver ends the screens.
  const ScreenIo io{[](const std::string& prompt) {
                      std::fputs(PrintableText(prompt).c_str(), stdout);
                      std::fflush(stdout);
                      return ReadInputLine();
                    },
                    [](const std::string& text) {
                      std::fputs(PrintableText(text).c_str(), stdout);
                      std::fflush(stdout);
                    }};
  RunTerminalScreens(ui, io);
  // Leaving the screens, by q or by the end of input, always gives 0.
  return 0;
}
