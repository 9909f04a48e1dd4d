// The `analyze` subcommand: the report of saved inventory files, printed to stdout as JSON and
// optionally written as its HTML page.
#include <cstdio>
#include <string>

#include "cli/cli_commands.h"
#include "flows/identity.h"
#include "flows/inventory_report.h"

namespace corvanto {

namespace {

int fail(const std::string& message) {
  PrintProgramMessage(message);
  return 1;
}

} // namespace

int RunAnalyze(const AnalyzeOptions& options) {
  const SavedReport report =
      ReportOfSavedInventories({options.After, options.Before, options.HTML});
  switch (report.Failure) {
  case SavedReportFailure::None:
    break;
  case SavedReportFailure::Installations:
    return fail(std::string(kDifferentInstallationsTitle) + ": " + report.Err.Message +
                " Indica el inventario correcto u omite --before para un informe sin "
                "comparación.");
  case SavedReportFailure::Page:
    return fail("no se pudo guardar el informe: " + report.Err.Message);
  default:
    return fail(report.Err.Message);
  }
  if (!WriteStdout(report.Json)) {
    return fail("no se puede escribir la salida estándar");
  }
  return 0;
}

} // namespace corvanto
