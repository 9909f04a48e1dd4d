// The subcommands of the command-line front end; each registers itself on the application.
#pragma once

#include <CLI/CLI.hpp>

// `scan --config DIR`: prints the inventory text of the folder. Sets `exitCode` to 1 when the
// scan refuses the folder (the message goes to stderr).
void AddScanCommand(CLI::App& app, int& exitCode);

// `capture --config DIR [--export]`: the before-inventory saved in the application folder, and
// optionally a copy of it. Sets `exitCode` to 1 on a refusal or failure.
void AddCaptureCommand(CLI::App& app, int& exitCode);
// `audit --config DIR [--before FILE] [--report PATH] [--json PATH] [--yes|--no]
// [--fail-on error|warning]`: the report of the current state. Sets `exitCode` to 1 on a
// refusal or failure, and with --fail-on when the report holds findings of that level.
void AddAuditCommand(CLI::App& app, int& exitCode);

// `analyze --after FILE [--before FILE]`: the report of saved inventories, printed as JSON. Sets
// `exitCode` to 1 when an inventory cannot be loaded (the message goes to stderr).
void AddAnalyzeCommand(CLI::App& app, int& exitCode);

// The program's --version flag, Spanish help flag and the workflow in its help.
void AddProgramHelp(CLI::App& app);
// The program run without arguments: the terminal screens when stdin and stdout are a terminal
// (returns 0 when the user leaves); otherwise the help on stderr and 2.
int RunWithoutArguments(const CLI::App& app);
