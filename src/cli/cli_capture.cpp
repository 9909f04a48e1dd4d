// The `capture` subcommand: the before-inventory of a configuration folder, saved in the
// application folder, and optionally a copy of it.
#include <cstdio>
#include <string>

#include "cli/cli_commands.h"
#include "cli/ui_cli.h"
#include "flows/flows.h"

namespace corvanto {

int RunCapture(const CaptureOptions& options) {
  CliSession session;
  session.Folder = options.Config;
  session.Backup = options.Backup;
  session.KeyFile = options.KeyFile;
  const Ui ui = MakeCliUi(session);
  FlowState state;
  const bool captured = captureBefore(ui, state);
  FinishStatus(session, captured);
  if (!captured) {
    return kExitFailed;
  }
  if (options.ExportCopy) {
    const bool exported = exportSnapshot(ui, state);
    FinishStatus(session, exported);
    if (!exported) return kExitFailed;
  }
  if (session.StdoutFailed) {
    PrintProgramMessage("no se puede escribir la salida estándar (el inventario sí se guardó en " +
                        state.lastSavedSnapshot + ")");
    return kExitFailed;
  }
  return kExitDone;
}

} // namespace corvanto
