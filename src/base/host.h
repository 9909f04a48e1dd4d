// Questions to the host system that the front ends and the flows share: terminals, the per-user
// data folder, the clock in local and UTC form, and handing a file to the desktop. One file per
// platform defines them (host_posix.cpp, host_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace corvanto {

enum class StdStream { In, Out, Err };

// Whether the stream is attached to a terminal (console).
bool IsTerminal(StdStream stream);

// The width in columns of the terminal attached to standard output; 0 when it is not a terminal
// or its size cannot be read.
std::size_t TerminalColumns();

// The folder that holds the application folder: LOCALAPPDATA; on systems where it is normally
// unset, the per-user data folder ($XDG_DATA_HOME when absolute, else $HOME/.local/share).
// Empty when none can be found.
std::string LocalAppDataRoot();

// `t` broken down in the computer's local time zone / in UTC; false when the conversion fails.
bool LocalTime(std::time_t t, std::tm& out);
bool UtcTime(std::time_t t, std::tm& out);

// The current local time of the computer.
std::tm LocalTimeNow();

// Hands the file at `path` to the desktop's program for it. The result follows the shell's
// convention: above 32 when handed over; 32 or less when no display is available, nothing could
// be started or the opener reported a failure.
std::uintptr_t OpenWithDesktop(const std::string& path);

// Asks `prompt` on the terminal (stderr) and reads one line from it without echoing what is
// typed, restoring the terminal afterwards. Nothing when standard input is not a terminal or the
// line cannot be read. The line is returned without its line break.
std::optional<std::string> ReadHiddenLine(const std::string& prompt);

} // namespace corvanto
