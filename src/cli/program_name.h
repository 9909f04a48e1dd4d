// The name the command line calls itself by in the commands and hints it prints: the name of the
// program file itself, so that a command copied from its output runs on the same system
// ("corvanto" from the Linux package, "corvanto-cli" on Windows).
#pragma once

#include <string>
#include <string_view>

namespace corvanto {

// The program's name from the first argument it was started with: the last element of the path,
// without a final ".exe" (in any letter case); the build's own name when that leaves nothing.
std::string ProgramNameFrom(std::string_view argv0);

// The name taken for this run, and the name the program goes by until then (the build's own).
void SetProgramName(std::string name);
const std::string& ProgramName();

// A command of this program as the user types it: the name, shell-quoted when it needs to be,
// followed by a space and `arguments`.
std::string ProgramCommand(std::string_view arguments);

// How a printed line holding a command to copy begins: two spaces and the program's name. Such a
// line is never broken to fit the terminal.
std::string CommandLinePrefix();

} // namespace corvanto
