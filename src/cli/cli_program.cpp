// The program run without arguments: the terminal screens when a user sits at a terminal,
// otherwise the help and a usage error.
#include <string>

#include "base/host.h"
#include "cli/cli_commands.h"
#include "cli/cli_screens.h"
#include "cli/console.h"
#include "cli/line_input.h"
#include "cli/ui_cli.h"

namespace corvanto {

bool WriteStdout(std::string_view text) {
  return WriteStream(StdStream::Out, text);
}

void PrintProgramMessage(std::string_view message) {
  WriteStream(StdStream::Err, "corvanto: " + PrintableText(message) + "\n");
}

int RunWithoutArguments(const std::string& help) {
  if (!IsTerminal(StdStream::In) || !IsTerminal(StdStream::Out)) {
    WriteStream(StdStream::Err, help);
    return kExitUsage;
  }
  CliSession session;
  session.Interactive = true;
  const Ui ui = MakeCliUi(session);
  const ScreenIo io{[](const std::string& prompt, InputKind kind) {
                      return ReadTypedLine(TextForStream(StdStream::Out, prompt), kind);
                    },
                    [](const std::string& text) {
                      WriteStream(StdStream::Out, TextForStream(StdStream::Out, text));
                    },
                    [&session] {
                      // The screen drawn next shows the status box itself.
                      DropHeldStatus(session);
                      ClearTerminal();
                    },
                    [] { return HomeFolder(); }};
  RunTerminalScreens(ui, io);
  return kExitDone;
}

} // namespace corvanto
