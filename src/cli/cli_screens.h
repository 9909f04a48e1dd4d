// The three screens of the window as text on a terminal: the opening question, the capture
// screen and the audit screen, with the same texts and commands.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "flows/ui.h"

namespace corvanto {

// Where the screens read the user's choices and print themselves.
struct ScreenIo {
  // Shows `prompt` and reads one line; nothing at end of input.
  std::function<std::optional<std::string>(const std::string& prompt)> readLine;
  // Prints screen text.
  std::function<void(const std::string& text)> write;
};

// Runs the screens until the user leaves or the input ends. The actions speak through `ui`.
void RunTerminalScreens(const Ui& ui, const ScreenIo& io);

} // namespace corvanto
