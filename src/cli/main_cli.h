// The command-line front end, called by the platform's entry point with UTF-8 arguments.
#pragma once

#include <string>
#include <vector>

namespace corvanto {

// Parses `args` (program name first) and runs the chosen subcommand. Returns the exit code:
// 0 on success, 1 when the action failed, 2 on wrong usage.
int RunCli(const std::vector<std::string>& args);

} // namespace corvanto
