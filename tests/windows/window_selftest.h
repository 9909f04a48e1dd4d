// A test-only run of the window: it presses the buttons itself, answers every box and dialog
// from a script instead of showing it, and writes what each screen showed to a JSON file.
#pragma once

#include <optional>
#include <string>

#include "window/window_state.h"

namespace corvanto {

struct SelftestOptions {
  // Whether the program runs its own script, or waits to be driven by another process and records
  // the boxes it was asked to show.
  bool Driven = false;
  // Whether it only writes what the folder box shows once the window is up (what an earlier run
  // left remembered), and closes.
  bool ShowRemembered = false;
  std::string ResultPath;   // the JSON file written at the end (created new)
  std::string ConfigFolder; // what the folder picker answers
  std::string ReportFolder; // where the save dialog puts the report
  bool StopAnswer = true;   // the answer to the question whether to stop a running action
  // The backup script: the backup files the open dialog answers for backups on the capture screen
  // (Backup) and on the audit screen (AfterBackup), and the key typed into the key dialog when the
  // script answers it rightly. Backup empty: the folder script.
  std::string Backup;
  std::string AfterBackup;
  std::string Key;
};

// The options when the command line is "--selftest RESULT CONFIG REPORTS" (the folder script),
// "--backup-selftest RESULT BACKUP AFTER-BACKUP REPORTS KEY" (the backup script),
// "--driven RESULT yes|no" (driven from outside, with the answer to the stop question) or
// "--show-remembered RESULT"; nothing otherwise. What the window remembers goes to a registry key
// of the test: CORVANTO_SELFTEST_SETTINGS (under HKEY_CURRENT_USER, kept for the test to read and
// remove), or one of this process, removed when it ends.
std::optional<SelftestOptions> selftestOptionsFromCommandLine();

// Replaces the window's message boxes, question, dialogs, folder picker and page opener with ones
// that record the call and answer from the script. Call once the controls exist.
void installSelftestUi(WindowState& state, const SelftestOptions& options);

// Runs the script on the shown window, writes the result file and closes the window.
void runSelftest(WindowState& state, const SelftestOptions& options);

// Writes the boxes a driven run was asked to show to the result file, once the window is gone.
void writeDrivenResult(const SelftestOptions& options);

// Writes what the folder box shows to the result file and closes the window.
void writeRememberedFolder(WindowState& state, const SelftestOptions& options);

// Removes the registry key of this process's settings, unless the test named its own.
void removeOwnSettings();

} // namespace corvanto
