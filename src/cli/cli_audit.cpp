// The `audit` subcommand: the current state of a configuration folder, optionally compared with
// a before-inventory, written as a new HTML report (and optionally its JSON).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/app_folder.h"
#include "base/dir_list.h"
#include "base/host.h"
#include "base/path_join.h"
#include "base/utf8.h"
#include "cli/cli_commands.h"
#include "cli/shell_quote.h"
#include "cli/ui_cli.h"
#include "flows/flows.h"

namespace corvanto {

namespace {

constexpr const char* kLatest = "latest";
constexpr const char* kStdout = "-";

int fail(const std::string& message) {
  PrintProgramMessage(message);
  return kExitFailed;
}

// A refusal of a location in the words of the command line: instead of the window's "choose
// another name", the option that takes another name.
std::string refusalFor(const OutputCheck& check, const std::string& option) {
  if (!check.Taken) return check.Refusal.Message;
  return "el archivo ya existe; indica otro con " + option;
}

} // namespace

int RunAudit(const AuditCliOptions& options) {
  CliSession session;
  session.Folder = options.Config;
  session.Backup = options.Backup;
  session.KeyFile = options.KeyFile;
  session.Before = options.Before;
  session.OpenReport = options.Open;
  session.StatusOnStderr = options.Json == kStdout;
  if (options.Yes || options.No) {
    session.Answer = options.Yes;
  }
  const Ui ui = MakeCliUi(session);

  // What output locations are judged against: the folder, or the backup read in its place.
  const bool backup = !options.Backup.empty();
  const std::string config = TrimUnicodeSpace(backup ? options.Backup : options.Config);
  const std::string latest = latestSnapshot(ui);
  const bool beforeLatest = options.Before == kLatest;
  if (beforeLatest) {
    if (latest.empty()) {
      return fail("no hay ningún inventario ANTES en " + ApplicationFolder(ui.localAppData()) +
                  "; guárdalo con corvanto capture antes de actualizar, u omite --before para "
                  "una auditoría sin comparación");
    }
    // The flow takes the newest capture that can be used, passing over (and naming) the others.
    session.Before.clear();
  } else if (options.Before.empty() && !latest.empty()) {
    PrintProgramMessage("hay un inventario local, " + latest +
                        "; esta auditoría no lo usa. Para compararlo: corvanto audit " +
                        (backup ? "--backup " : "--config ") + ShellQuoted(config) +
                        " --before latest");
  }

  // Every location is judged before the scan, so a refused path costs nothing. The flow judges
  // them again before writing.
  std::error_code ec;
  const std::string suggested =
      JoinClean(PathToUtf8(std::filesystem::current_path(ec)),
                "informe_marketplace_" + reportStamp(LocalTimeNow()) + ".html");
  const PathKind configKind = ExaminePath(config);
  if (configKind == PathKind::Directory || (backup && configKind == PathKind::File)) {
    const std::string report =
        WithDefaultExtension(ReportPathFor(options.Report, suggested), "html");
    if (const OutputCheck c = CheckOutputLocation(report, config); Failed(c.Refusal)) {
      if (options.Report.empty()) {
        return fail("Ubicación no permitida: la carpeta actual no sirve para el informe (" +
                    c.Refusal.Message + "); indica otra con --report");
      }
      return fail("Ubicación no permitida: " + report + ": " + refusalFor(c, "--report"));
    }
    if (!options.Json.empty() && options.Json != kStdout) {
      if (const OutputCheck c = CheckOutputLocation(options.Json, config); Failed(c.Refusal)) {
        return fail("Ubicación no permitida: " + options.Json + ": " + refusalFor(c, "--json"));
      }
    }
    // The default keeps the flow's own suggestion, stamped when it asks.
    session.ReportPath = options.Report.empty() ? std::string() : report;
  } else {
    session.ReportPath = options.Report;
  }

  AuditOptions auditOptions;
  auditOptions.BeforeLatest = beforeLatest;
  auditOptions.JsonText = options.Json == kStdout;
  auditOptions.JsonPath = auditOptions.JsonText ? std::string() : options.Json;
  const AuditResult result = auditAfter(ui, auditOptions);
  FinishStatus(session, result.Written);
  if (!result.Written) {
    return kExitFailed;
  }
  if (auditOptions.JsonText && !WriteStdout(result.Json)) {
    session.StdoutFailed = true;
  }
  if (session.StdoutFailed) {
    return fail("no se puede escribir la salida estándar (el informe sí se guardó en " +
                result.ReportPath + ")");
  }
  // The verdict decides the exit code only when a script asks for it.
  if (options.FailOn == "error" && result.Errors > 0) {
    return kExitFailOn;
  }
  if (options.FailOn == "warning" && result.Errors + result.Warnings > 0) {
    return kExitFailOn;
  }
  return kExitDone;
}

} // namespace corvanto
