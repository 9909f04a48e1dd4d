// The program run without arguments: the terminal screens when a user sits at a terminal,
// otherwise the help and a usage error.
#include <cstdio>
#include <string>

#include "base/host.h"
#include "cli/cli_commands.h"
#include "cli/cli_screens.h"
#include "cli/ui_cli.h"
#include "cli/wrap.h"

namespace corvanto {

bool WriteStdout(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fflush runs even after a short write, so buffered bytes are still pushed out; either failure
  // gives false.
  return std::fflush(stdout) == 0 && written;
}

void PrintProgramMessage(std::string_view message) {
  // Built as one string and written in one call, so the prefix, the message and the line break
  // arrive together.
  const std::string line = "corvanto: " + PrintableText(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

int RunWithoutArguments(const std::string& help) {
  // A pipe or file on either stream gives the help on stderr and exit 2; the screens are never
  // drawn.
  if (!IsTerminal(StdStream::In) || !IsTerminal(StdStream::Out)) {
    std::fwrite(help.data(), 1, help.size(), stderr);
    return kExitUsage;
  }
  CliSession session;
  session.Interactive = true;
  const Ui ui = MakeCliUi(session);
  const ScreenIo io{
      [](const std::string& prompt) {
        // Wrapped to the terminal's width at each call and flushed before reading, so the prompt
        // shows before input is awaited.
        std::fputs(WrapToWidth(PrintableText(prompt), TerminalColumns()).c_str(), stdout);
        std::fflush(stdout);
        return ReadInputLine();
      },
      [](const std::string& text) {
        std::fputs(WrapToWidth(PrintableText(text), TerminalColumns()).c_str(), stdout);
        std::fflush(stdout);
      }};
  RunTerminalScreens(ui, io);
  // Returns 0 however the screens end.
  return kExitDone;
}

} // namespace corvanto
