// The subcommands of the command-line front end; each registers itself on the application.
#pragma once

#include <CLI/CLI.hpp>

// `scan --config DIR`: prints the inventory text of the folder. Sets `exitCode` to 1 when the
// scan refuses the folder (the message goes to stderr).
void AddScanCommand(CLI::App& app, int& exitCode);
