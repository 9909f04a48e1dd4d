// The test program of the window: the product's window, driven by a script instead of a person.
// Usage: corvanto_window_selftest.exe --selftest RESULT CONFIG REPORTS
//        corvanto_window_selftest.exe --backup-selftest RESULT BACKUP AFTER-BACKUP REPORTS KEY
//        corvanto_window_selftest.exe --driven RESULT yes|no
//        corvanto_window_selftest.exe --show-remembered RESULT
#include <windows.h>

#include "window/main_window.h"
#include "windows/window_selftest.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace corvanto;
  const std::optional<SelftestOptions> options = selftestOptionsFromCommandLine();
  if (!options) return 2;
  const auto install = [&](WindowState& s) { installSelftestUi(s, *options); };
  int code = 0;
  if (options->Driven)
    code = RunWindowProgram({.Installed = install, .Shown = {}, .Ended = [&](WindowState&) {
                               writeDrivenResult(*options);
                             }});
  else if (options->ShowRemembered)
    code = RunWindowProgram({.Installed = install,
                             .Shown = [&](WindowState& s) { writeRememberedFolder(s, *options); },
                             .Ended = {}});
  else
    code = RunWindowProgram({.Installed = install,
                             .Shown = [&](WindowState& s) { runSelftest(s, *options); },
                             .Ended = {}});
  removeOwnSettings();
  return code;
}
