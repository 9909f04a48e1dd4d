// Lines typed by the user: the choices and paths of the terminal screens and the answers to the
// command line's questions. On a terminal the line is edited as in a shell: the arrow keys move
// through it, paths are completed with Tab and kept in a history of their own (Up and Down bring
// back the earlier ones). POSIX systems use libedit (line_input_posix.cpp); a Windows console
// edits the line itself (line_input_windows.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/host.h"

namespace corvanto {

// What a prompt asks for.
enum class InputKind {
  Choice, // a menu choice or an answer
  Path,   // a path: completed with Tab, kept in the history of paths
};

// Shows `prompt` on `stream` and reads one line without its line end, at most 64 KiB kept.
// Nothing at end of input (Ctrl+D; Ctrl+Z and Intro on Windows), which ends this prompt only: the
// next one reads again. The line is edited on the terminal only when the prompt goes to standard
// output and both standard input and output are a terminal it can drive; otherwise it is read
// as it comes.
std::optional<std::string> ReadTypedLine(std::string_view prompt, InputKind kind,
                                         StdStream stream = StdStream::Out);

// One line from standard input as bytes, without its line end, at most 64 KiB kept; nothing at
// end of input. For input that is no terminal (a file, a pipe).
std::optional<std::string> ReadInputLine();

// `path` with a leading "~" (alone or before a separator) replaced by `home`, as a shell does;
// unchanged when `home` is empty or the path starts otherwise ("~ana" names another user).
std::string ExpandHome(std::string_view path, std::string_view home);

// The user's home folder ($HOME; %USERPROFILE% on Windows); empty when it is not known.
std::string HomeFolder();

} // namespace corvanto
