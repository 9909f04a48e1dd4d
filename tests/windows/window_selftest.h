// A test-only run of the window: it presses the buttons itself, answers every box and dialog
// from a script instead of showing it, and writes what each screen showed to a JSON file.
#pragma once

#include <optional>
#include <string>

#include "window/window_state.h"

namespace corvanto {

struct SelftestOptions {
  std::string ResultPath;   // the JSON file written at the end (created new)
  std::string ConfigFolder; // what the folder picker answers
  std::string ReportFolder; // where the save dialog puts the report
};

// The options when the command line is "--selftest RESULT CONFIG REPORTS"; nothing otherwise.
std::optional<SelftestOptions> selftestOptionsFromCommandLine();

// Replaces the window's message boxes, question, dialogs, folder picker and page opener with ones
// that record the call and answer from the script. Call once the controls exist.
void installSelftestUi(WindowState& state, const SelftestOptions& options);

// Runs the script on the shown window, writes the result file and closes the window.
void runSelftest(WindowState& state, const SelftestOptions& options);

} // namespace corvanto
