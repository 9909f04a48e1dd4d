// The `capture` subcommand: the before-inventory of a configuration folder, saved in the
// application folder, and optionally a copy of it.
#include <string>

#include "cli/cli_commands.h"
#include "cli/ui_cli.h"
#include "flows/flows.h"

namespace corvanto {

int RunCapture(const CaptureOptions& options) {
  CliSession session;
  session.Folder = options.Config;
  const Ui ui = MakeCliUi(session);
  FlowState state;
  if (!captureBefore(ui, state)) {
    return 1;
  }
  if (options.ExportCopy && !exportSnapshot(ui, state)) {
    return 1;
  }
  return 0;
}

} // namespace corvanto
