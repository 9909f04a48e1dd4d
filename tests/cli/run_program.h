// Runs the command-line program as a separate process for end-to-end tests (POSIX only): with
// its output captured, or attached to a pseudo-terminal and fed typed input.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace corvanto {

namespace testing_support {

struct ProgramRun {
  int ExitCode = -1; // -1 when the process could not be run or did not exit normally
  std::string Out;
  std::string Err;
};

// The environment of the test process with `changes` applied; an empty value removes the
// variable. The display variables are always removed so that no browser is ever started.
std::vector<std::string> TestEnvironment(const std::map<std::string, std::string>& changes);

// Runs `program` with `args` in folder `cwd`, stdin from /dev/null, stdout and stderr captured.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& cwd);

// The width of the pseudo-terminal below, the narrowest a user is likely to have.
inline constexpr unsigned short kTerminalColumns = 80;

// Runs `program` with `args` (none: the terminal screens) on a new pseudo-terminal of
// kTerminalColumns columns, types `input` one line at a time, each once the program waits, and
// returns everything the terminal showed (echoed input included) in Out.
ProgramRun RunOnTerminal(const std::string& program, const std::string& input,
                         const std::vector<std::string>& env, const std::string& cwd,
                         const std::vector<std::string>& args = {});

} // namespace testing_support

} // namespace corvanto
