// The test program of the window: the product's window, driven by a script instead of a person.
// Usage: corvanto_window_selftest.exe --selftest RESULT CONFIG REPORTS
//        corvanto_window_selftest.exe --backup-selftest RESULT BACKUP AFTER-BACKUP REPORTS KEY
//        corvanto_window_selftest.exe --driven RESULT yes|no
#include <windows.h>

#include "window/main_window.h"
#include "windows/window_selftest.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace corvanto;
  const std::optional<SelftestOptions> options = selftestOptionsFromCommandLine();
  if (!options) return 2;
  if (options->Driven)
    return RunWindowProgram({.Installed = [&](WindowState& s) { installSelftestUi(s, *options); },
                             .Shown = {},
                             .Ended = [&](WindowState&) { writeDrivenResult(*options); }});
  return RunWindowProgram({.Installed = [&](WindowState& s) { installSelftestUi(s, *options); },
                           .Shown = [&](WindowState& s) { runSelftest(s, *options); },
                           .Ended = {}});
}
