// The three screens of the window as text on a terminal: the opening question, the capture
// screen and the audit screen, with the same texts and commands, each drawn anew in place of the
// last.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cli/line_input.h"
#include "flows/ui.h"

namespace corvanto {

// Where the screens read the user's choices and draw themselves.
struct ScreenIo {
  // Shows `prompt` and reads one line; nothing at end of input.
  std::function<std::optional<std::string>(const std::string& prompt, InputKind kind)> readLine;
  // Prints screen text.
  std::function<void(const std::string& text)> write;
  // Clears the terminal before a screen is drawn anew; the status box is drawn by the screen.
  std::function<void()> clear;
  // The user's home folder, for a path typed with "~"; empty when unknown.
  std::function<std::string()> home;
};

// Runs the screens until the user leaves or the input ends. The actions speak through `ui`; a
// backup chosen on a screen is read through `ui` with its key asked on the terminal.
void RunTerminalScreens(const Ui& ui, const ScreenIo& io);

} // namespace corvanto
