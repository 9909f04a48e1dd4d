// The actions of the command-line front end, each run from options already parsed; the one file
// that knows the option syntax (main_cli.cpp) fills them in.
#pragma once

#include <string>
#include <string_view>

namespace corvanto {

// Exit codes of every command, as the help and the README list them.
inline constexpr int kExitDone = 0;   // done
inline constexpr int kExitFailed = 1; // failed or refused; nothing was written
inline constexpr int kExitUsage = 2;  // wrong usage
inline constexpr int kExitFailOn = 3; // report written and the --fail-on level reached

// Writes `text` to standard output and flushes it; false when the output cannot be written (a
// full disk, a closed pipe), which the commands treat as a failure.
bool WriteStdout(std::string_view text);

// Writes "corvanto: " and `message` as one line on standard error, made printable (PrintableText):
// the way every command states a failure or a note of its own.
void PrintProgramMessage(std::string_view message);

// Where the configuration is read from, on every command that scans one: the folder (--config)
// or a backup file (--backup), whose key comes from --key-file, CORVANTO_BACKUP_KEY or the
// terminal. The syntax lets exactly one of the two through.
struct ConfigOptions {
  std::string Config;
  std::string Backup;
  std::string KeyFile;
};

// `scan --config DIR|--backup FILE [--key-file FILE] [--stats]`: prints the inventory text of the
// folder, and with --stats the file-system calls of the scan on stderr. Returns 1 when the scan
// refuses the folder or the backup (the message goes to stderr), 0 otherwise.
struct ScanOptions : ConfigOptions {
  bool Stats = false;
};
int RunScan(const ScanOptions& options);

// `capture --config DIR [--export]`: the before-inventory saved in the application folder, and
// optionally a copy of it. Returns 1 on a refusal or failure (an incomplete capture included).
struct CaptureOptions : ConfigOptions {
  bool ExportCopy = false;
};
int RunCapture(const CaptureOptions& options);

// `audit --config DIR [--before FILE|latest] [--report PATH|DIR] [--json PATH|-] [--yes|--no]
// [--fail-on error|warning] [--open]`: the report of the current state. Returns 1 on a refusal
// or failure, 3 with --fail-on when the written report holds findings of that level.
struct AuditCliOptions : ConfigOptions {
  std::string Before;
  std::string Report;
  std::string Json;
  bool Yes = false;
  bool No = false;
  std::string FailOn;
  bool Open = false;
};
int RunAudit(const AuditCliOptions& options);

// `analyze --after FILE [--before FILE] [--html PATH]`: the report of saved inventories, printed
// as JSON. Returns 1 when an inventory cannot be loaded (the message goes to stderr).
struct AnalyzeOptions {
  std::string After;
  std::string Before;
  std::string HTML;
};
int RunAnalyze(const AnalyzeOptions& options);

// The program run without arguments: the terminal screens when stdin and stdout are a terminal
// (returns 0 when the user leaves); otherwise `help` on stderr and 2.
int RunWithoutArguments(const std::string& help);

} // namespace corvanto
