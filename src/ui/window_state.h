// The state of the main window, one instance per process: its handles, the current screen, the
// font and the primitives its commands use. Shared by the window procedure and its self-test.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/ui.h"

struct WindowState {
  HINSTANCE instance = nullptr;
  HWND mainWnd = nullptr;
  // 0 the opening question, 1 the capture screen, anything else the audit screen.
  int mode = 0;
  std::vector<HWND> controls; // all eighteen, in creation order
  std::vector<HWND> introControls;
  std::vector<HWND> workControls;
  HWND folderEdit = nullptr;
  HWND priorLabel = nullptr;
  HWND beforeEdit = nullptr;
  HWND importButton = nullptr;
  HWND goAction = nullptr;
  HWND exportButton = nullptr;
  HWND statusEdit = nullptr;
  HFONT font = nullptr;
  bool fontOwned = false;
  double uiScale = 1.0;

  // What the flows and the commands talk to the user through; the self-test replaces them.
  Ui ui;
  std::function<std::string()> browseFolder;
  FlowState flow;
};
