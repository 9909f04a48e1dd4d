// The window program: the main window with its three screens, run on the calling thread until the
// window is closed.
#pragma once

#include <functional>

#include "window/window_state.h"

namespace corvanto {

// What a test program adds to a run of the window; the product passes none.
struct WindowHooks {
  // Called once the controls and the primitives exist, before the first screen is shown.
  std::function<void(WindowState&)> Installed;
  // Called from the message loop once the window is shown.
  std::function<void(WindowState&)> Shown;
  // Called once the window is gone and its last long step has ended.
  std::function<void(WindowState&)> Ended;
};

// The class of the main window, by which another process finds it.
inline constexpr const wchar_t* kMainWindowClass = L"QuillmereHubCorvantoV3";

// Initialises COM for the dialogs, creates the window and runs its message loop. Returns the
// program's exit code (0); a window that cannot be made ends the run early.
int RunWindowProgram(const WindowHooks& hooks);

// Handles one message taken from the thread's queue as the window's loop does: the keys of the
// window (Tab, Enter, Alt + a letter) go to its controls the way a dialog's do, Escape does
// nothing there, and the rest is translated and dispatched. A test program that runs the
// window's messages itself passes each one here.
void DispatchWindowMessage(WindowState& s, MSG& message);

} // namespace corvanto
