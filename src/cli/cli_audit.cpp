// The `audit` subcommand: the current state of a configuration folder, optionally compared with
// a before-inventory, written as a new HTML report (and optionally its JSON).
#include <optional>
#include <string>

#include "analysis/report.h"
#include "cli/cli_commands.h"
#include "cli/ui_cli.h"
#include "flows/flows.h"

namespace corvanto {

int RunAudit(const AuditCliOptions& options) {
  CliSession session;
  session.Folder = options.Config;
  session.Before = options.Before;
  session.ReportPath = options.Report;
  if (options.Yes || options.No) {
    session.Answer = options.Yes;
  }
  const Ui ui = MakeCliUi(session);
  const AuditResult result = auditAfter(ui, AuditOptions{options.Json});
  if (!result.Written) {
    return 1;
  }
  // The verdict decides the exit code only when a script asks for it.
  const std::optional<Level> failOn = LevelOfWord(options.FailOn);
  if (failOn == Level::Error && result.Errors > 0) {
    return 1;
  }
  if (failOn == Level::Warning && result.Errors + result.Warnings > 0) {
    return 1;
  }
  return 0;
}

} // namespace corvanto
