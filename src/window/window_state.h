// The state of the main window, one instance per process: its handles, the current screen, the
// font and the primitives its commands use. Shared by the window procedure and the
// test program that drives it.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "flows/screens.h"
#include "flows/ui.h"
#include "window/background_work.h"
#include "window/key_handoff.h"
#include "window/settings.h"

namespace corvanto {

struct WindowState {
  HINSTANCE instance = nullptr;
  HWND mainWnd = nullptr;
  Screen screen = Screen::Question;
  // What the current screen showed when it was entered (its offer of the newest capture too).
  ScreenView view;
  std::vector<HWND> controls; // every control, indexed by its Slot
  HWND folderEdit = nullptr;
  HWND priorLabel = nullptr;
  HWND beforeEdit = nullptr;
  HWND importButton = nullptr;
  HWND useLatestButton = nullptr;
  HWND latestLabel = nullptr;
  HWND goAction = nullptr;
  HWND exportButton = nullptr;
  HWND statusEdit = nullptr;
  HWND progressBar = nullptr;  // shown while a long step runs
  HWND stopButton = nullptr;   // shown while a capture or an audit runs
  HWND backupButton = nullptr; // chooses a backup file in place of the folder
  // The keyboard: the control that had the focus when the window was last left (it gets it back),
  // and the push button Enter presses (the focused one, otherwise the screen's action).
  HWND lastFocus = nullptr;
  HWND defaultButton = nullptr;
  HFONT font = nullptr;
  bool fontOwned = false;
  // The layout's scale chosen for the screen's size in 96-dpi units, and the density of the
  // screen the window is on; coordinates in pixels are layout units × scaleForDpi(uiScale, dpi).
  double uiScale = 1.0;
  int dpi = 96;

  // What the flows and the commands talk to the user through; the self-test replaces them.
  Ui ui;
  std::function<std::string()> browseFolder;
  FlowState flow;

  // An action is under way (from its button to its last message): its buttons are disabled.
  bool busy = false;
  // The user asked to stop the running action (its stop button, or closing the window); read by
  // the worker's scan.
  std::atomic<bool> stopAsked{false};
  // The long steps of the action, off the window thread.
  BackgroundWork work;
  // The status text the action set last; the stage of a running scan is shown below it.
  std::string statusBase;
  ULONGLONG stepStartedMs = 0; // when the running long step began
  // The question whether to stop is open; a step that ends meanwhile waits for the answer.
  bool askingToStop = false;
  std::function<void()> heldContinuation;
  // A box or dialog of the action is open on the window thread (between long steps).
  bool inActionStep = false;

  // The backup file chosen in place of the folder; it is read while the folder box shows exactly
  // its path. The status text of the screen, given back when the folder is chosen again.
  std::string chosenBackup;
  std::string screenStatus;
  // The key of an encrypted backup: asked by the worker reading it, answered here by the dialog.
  KeyHandoff keyHandoff;
  bool askingKey = false;      // the key dialog is open
  bool keyRequestHeld = false; // asked while the stop question was open; asked again after it
  // The key dialog was cancelled: the action stops, and says so when it has ended.
  bool keyCancelled = false;
  // Where the report of the last audit of this run was saved; the next report is offered there.
  std::string lastReportFolder;
  // The registry key (under HKEY_CURRENT_USER) of what the window remembers between runs; a test
  // program points it elsewhere before the window reads it.
  std::wstring settingsKey = kSettingsKey;
  // Test programs only: called with the key dialog once it is shown.
  std::function<void(HWND dialog)> keyDialogShown;
};

} // namespace corvanto
