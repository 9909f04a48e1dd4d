// The command-line front end: one subcommand per user action, registered from its own file.
#include "ui/main_cli.h"

#include <CLI/CLI.hpp>

#include "ui/cli_commands.h"

int RunCli(const std::vector<std::string>& args) {
  CLI::App app{"Corvanto: auditoría de solo lectura de una carpeta de configuración de Home "
               "Assistant"};
  app.name("corvanto");
  app.require_subcommand(1);
  int exitCode = 0;

  AddProgramHelp(app);
  AddScanCommand(app, exitCode);
  AddCaptureCommand(app, exitCode);
  AddAuditCommand(app, exitCode);
  AddAnalyzeCommand(app, exitCode);

  if (args.size() <= 1) return RunWithoutArguments(app);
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
