// The `analyze` subcommand: the report of saved inventory files, printed to stdout as JSON and
// optionally written as its HTML page.
#include <string>
#include <utility>

#include "base/file_io.h"
#include "cli/cli_commands.h"
#include "cli/console.h"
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
  // A file that cannot even be opened is named with the reason, as the audit names its
  // before-inventory; the content is vetted when the inventories are loaded.
  for (const auto& [path, what] : {std::pair{&options.After, "Inventario actual no válido"},
                                   std::pair{&options.Before, "Captura anterior no válida"}}) {
    if (path->empty()) continue;
    if (const Result<InputFile> opened = OpenRegularFile(*path); Failed(opened.Err)) {
      return fail(std::string(what) + ": " + *path + ": " + opened.Err.Message);
    }
  }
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
