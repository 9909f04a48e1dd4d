// The program run without arguments: the terminal screens when a user sits at a terminal,
// otherwise the help and a usage error.
#include <cstdio>
#include <string>

#include "ui/cli_commands.h"
#include "ui/cli_platform.h"
#include "ui/cli_screens.h"
#include "ui/ui_cli.h"

int RunWithoutArguments(const CLI::App& app) {
  if (!IsTerminal(CliStream::In) || !IsTerminal(CliStream::Out)) {
    const std::string help = app.help();
    std::fwrite(help.data(), 1, help.size(), stderr);
    return 2;
  }
  CliSession session;
  session.Interactive = true;
  const Ui ui = MakeCliUi(session);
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
  return 0;
}
