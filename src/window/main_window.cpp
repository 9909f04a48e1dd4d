// The main window: its controls, its three screens and its commands, and the message loop.
#include "window/main_window.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <utility>

#include "base/utf8.h"
#include "flows/flows.h"
#include "flows/screen_texts.h"
#include "window/dialog_text.h"
#include "window/dpi.h"
#include "window/key_dialog.h"
#include "window/layout.h"
#include "window/primitives.h"
#include "window/window_state.h"

namespace corvanto {

namespace {

constexpr const wchar_t* kClassName = kMainWindowClass;
// Posted once the window is shown when a test program drives it.
constexpr UINT kRunShownHook = WM_APP + 1;
// Posted by the worker when a long step has returned, and when a scan reports a new stage.
constexpr UINT kStepDone = WM_APP + 2;
constexpr UINT kStageReported = WM_APP + 3;
// Posted by the worker when the backup it reads turns out to be encrypted: the key is asked here.
constexpr UINT kKeyRequested = WM_APP + 4;
// Time of one marquee cycle step, in milliseconds.
constexpr UINT kMarqueeMs = 40;
// The timer that counts the seconds of a running step, so a long stage still shows it lives.
constexpr UINT_PTR kElapsedTimer = 1;
constexpr UINT kElapsedMs = 250;

// The buttons that start or change an action, disabled while one runs.
constexpr int kActionButtons[] = {kCmdGo,     kCmdChangeAnswer, kCmdBrowse,
                                  kCmdImport, kCmdExport,       kCmdChooseBackup};

namespace t = screen_texts;

// The window's font at `scale`; null when it cannot be made.
HFONT createFont(double scale) {
  return CreateFontW(-scaleUnits(16, scale), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
}

// Creates one child control of the main window at scaled coordinates, with the window's font.
// A control that cannot be created is a null handle, and later calls on it do nothing.
HWND createChild(const WindowState& s, const ControlSpec& c) {
  const std::wstring cls = WideFromUtf8(c.ClassName);
  const std::wstring text = WideFromUtf8(c.Text);
  const double scale = scaleForDpi(s.uiScale, s.dpi);
  const HWND h = CreateWindowExW(
      c.ExStyle, cls.c_str(), text.c_str(), c.Style | WS_CHILD | WS_VISIBLE, scaleUnits(c.X, scale),
      scaleUnits(c.Y, scale), scaleUnits(c.Width, scale), scaleUnits(c.Height, scale), s.mainWnd,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.Id)), s.instance, /*param=*/nullptr);
  if (h != nullptr && s.font != nullptr)
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), /*redraw=*/TRUE);
  return h;
}

void createControls(WindowState& s) {
  for (const ControlSpec& c : kControls) {
    const HWND h = createChild(s, c);
    s.controls.push_back(h);
    if (c.Group == ControlGroup::Intro)
      s.introControls.push_back(h);
    else if (c.Group == ControlGroup::Work)
      s.workControls.push_back(h);
    switch (c.Role) {
    case ControlRole::FolderEdit:
      s.folderEdit = h;
      break;
    case ControlRole::PriorLabel:
      s.priorLabel = h;
      break;
    case ControlRole::BeforeEdit:
      s.beforeEdit = h;
      break;
    case ControlRole::ImportButton:
      s.importButton = h;
      break;
    case ControlRole::GoAction:
      s.goAction = h;
      break;
    case ControlRole::ExportButton:
      s.exportButton = h;
      break;
    case ControlRole::StatusEdit:
      s.statusEdit = h;
      break;
    default:
      break;
    }
  }
}

// Switches to screen `next` and shows what the screen model says it holds.
void showFlow(WindowState& s, Screen next) {
  s.screen = next;
  const bool question = next == Screen::Question;
  for (const HWND h : s.introControls)
    ShowWindow(h, question ? SW_SHOWNORMAL : SW_HIDE);
  for (const HWND h : s.workControls)
    ShowWindow(h, question ? SW_HIDE : SW_SHOWNORMAL);
  const ScreenView view = EnterScreen(next, s.ui, s.flow);
  if (!question) {
    setText(s.goAction, view.ActionText);
    setText(s.priorLabel, view.PriorText);
    ShowWindow(s.beforeEdit, view.BeforeBox ? SW_SHOWNORMAL : SW_HIDE);
    ShowWindow(s.importButton, view.BeforeBox ? SW_SHOWNORMAL : SW_HIDE);
    ShowWindow(s.exportButton, SW_HIDE);
  }
  s.screenStatus = view.StatusText;
  // A backup still chosen is what the new screen reads too.
  if (!question && backupStillChosen(s.chosenBackup, getText(s.folderEdit)))
    setText(s.statusEdit, backupStatusText(s.chosenBackup));
  else
    setText(s.statusEdit, view.StatusText);
}

// The controls made apart from the table, hidden until an action runs.
ControlSpec progressSpec() {
  return {"msctls_progress32", "",          kProgressX, kProgressY,     kProgressWidth,
          kProgressHeight,     PBS_MARQUEE, 0,          kIdProgressBar, ControlGroup::Work,
          ControlRole::None};
}
ControlSpec stopSpec() {
  return {"BUTTON", t::kStop,           kStopX,           kStopY, kStopWidth, kStopHeight, 0, 0,
          kCmdStop, ControlGroup::Work, ControlRole::None};
}
ControlSpec backupSpec() {
  return {"BUTTON",
          kChooseBackupButton,
          kBackupX,
          kBackupY,
          kBackupWidth,
          kBackupHeight,
          0,
          0,
          kCmdChooseBackup,
          ControlGroup::Work,
          ControlRole::None};
}

void createWorkingControls(WindowState& s) {
  s.progressBar = createChild(s, progressSpec());
  s.stopButton = createChild(s, stopSpec());
  ShowWindow(s.progressBar, SW_HIDE);
  ShowWindow(s.stopButton, SW_HIDE);
  // Shown and hidden with the work screens.
  s.backupButton = createChild(s, backupSpec());
  ShowWindow(s.backupButton, SW_HIDE);
  s.workControls.push_back(s.backupButton);
}

// The bar moves while a long step runs: the amount of work of a step is not known beforehand.
void showProgress(WindowState& s, bool running) {
  SendMessageW(s.progressBar, PBM_SETMARQUEE, running ? TRUE : FALSE, kMarqueeMs);
  ShowWindow(s.progressBar, running ? SW_SHOWNORMAL : SW_HIDE);
  if (running) {
    s.stepStartedMs = GetTickCount64();
    SetTimer(s.mainWnd, kElapsedTimer, kElapsedMs, nullptr);
  } else {
    KillTimer(s.mainWnd, kElapsedTimer);
  }
}

void setBusy(WindowState& s, bool busy) {
  s.busy = busy;
  for (const int id : kActionButtons)
    EnableWindow(GetDlgItem(s.mainWnd, id), busy ? FALSE : TRUE);
  if (!busy) {
    // The export button comes back in its place when the last capture left it.
    ShowWindow(s.stopButton, SW_HIDE);
    if (s.flow.exportButtonVisible) ShowWindow(s.exportButton, SW_SHOWNORMAL);
  }
}

// A capture or an audit can be stopped while it runs: its stop button takes the export button's
// place.
void offerStop(WindowState& s) {
  s.stopAsked = false;
  ShowWindow(s.exportButton, SW_HIDE);
  EnableWindow(s.stopButton, TRUE);
  ShowWindow(s.stopButton, SW_SHOWNORMAL);
}

// Runs a part of the action that belongs on the window thread: its boxes, dialogs and texts.
void runActionStep(WindowState& s, const std::function<void()>& step) {
  s.inActionStep = true;
  if (step) step();
  s.inActionStep = false;
}

// The action button or the export button: the flow's long steps go to the worker, and the
// buttons come back when its last message has been shown.
void startAction(WindowState& s, int id) {
  setBusy(s, true);
  s.keyHandoff.reopen();
  if (id == kCmdGo) offerStop(s);
  runActionStep(s, [&s, id] {
    if (id == kCmdExport)
      StartExport(s.ui, s.flow, [&s](bool) { setBusy(s, false); });
    else
      StartScreenAction(s.screen, s.ui, s.flow, [&s] { setBusy(s, false); });
  });
}

void onStepDone(WindowState& s) {
  std::function<void()> then = s.work.finish();
  showProgress(s, false);
  // The line of the running stage belongs to the step that has just ended: a status set while it
  // ran (a cancelled key, say) stays without it, whatever the step's last tick wrote.
  setText(s.statusEdit, s.statusBase);
  // The answer to the stop question decides whether the action goes on.
  if (s.askingToStop) {
    s.heldContinuation = std::move(then);
    return;
  }
  runActionStep(s, then);
}

// The status text of the action with the running stage and its seconds below it.
void showStage(WindowState& s) {
  if (!s.work.running()) return;
  const std::string stage = s.work.stage();
  // Tenths of a second, written with a decimal comma.
  const ULONGLONG tenths = (GetTickCount64() - s.stepStartedMs) / 100;
  const std::string seconds = std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
  setText(s.statusEdit, s.statusBase + "\r\n\r\n" + t::kStagePrefix +
                            (stage.empty() ? std::string() : stage + "... ") + seconds + " s");
}

// Whether the window may close while an action runs: the user is asked; a step already begun
// runs to its end before the program ends, and nothing after it starts.
bool confirmStop(WindowState& s) {
  // A box or dialog of the action is open and answers first.
  if (s.inActionStep || s.askingKey) return false;
  s.askingToStop = true;
  const bool stop = s.ui.askYesNo(t::kStopTitle, t::kStopQuestion);
  s.askingToStop = false;
  if (stop) {
    // The running scan, if any, ends at its next file, so the window closes soon; a worker
    // waiting for a backup's key is answered as if the key had been cancelled.
    s.stopAsked = true;
    s.work.stop();
    s.keyHandoff.close(KeyCancelled());
    s.keyRequestHeld = false;
    s.heldContinuation = {};
    return true;
  }
  if (std::exchange(s.keyRequestHeld, false)) PostMessageW(s.mainWnd, kKeyRequested, 0, 0);
  if (s.heldContinuation) runActionStep(s, std::exchange(s.heldContinuation, {}));
  return false;
}

// The worker reading a backup needs its key: the dialog asks for it here, on the window thread,
// while the worker waits.
void onKeyRequested(WindowState& s) {
  if (!s.keyHandoff.waiting() || s.askingKey) return;
  // The question whether to stop is open: the key is asked once it is answered, if at all.
  if (s.askingToStop) {
    s.keyRequestHeld = true;
    return;
  }
  Result<std::string> key;
  if (s.stopAsked) {
    key.Err = KeyCancelled();
  } else {
    s.askingKey = true;
    key = AskBackupKey(s.mainWnd, s.font, scaleForDpi(s.uiScale, s.dpi), s.keyDialogShown);
    s.askingKey = false;
    if (key.Err.Message == kKeyCancelledMessage) s.ui.setText(UiBox::Status, kKeyCancelledStatus);
  }
  s.keyHandoff.answer(key);
  WipeText(key.Value);
}

// Opens a backup file for the folder box: the backup is read in place of the folder until the
// box is changed.
void chooseBackup(WindowState& s) {
  const std::string path = s.ui.fileDialog(false, kChooseBackupTitle, "", kBackupExtension);
  if (path.empty()) return;
  s.chosenBackup = path;
  setText(s.folderEdit, path);
  setText(s.statusEdit, backupStatusText(path));
}

// The folder box changed: a typed path or a folder from "Examinar" is read again instead of the
// chosen backup, and the screen's status text comes back in place of the backup's.
void onFolderEdited(WindowState& s) {
  if (s.chosenBackup.empty() || backupStillChosen(s.chosenBackup, getText(s.folderEdit))) return;
  const bool showingBackup = getText(s.statusEdit) == backupStatusText(s.chosenBackup);
  s.chosenBackup.clear();
  if (showingBackup) setText(s.statusEdit, s.screenStatus);
}

// The flows' long steps and scan stages in the window.
void installWorker(WindowState& s) {
  s.work.attach(s.mainWnd, kStepDone, kStageReported);
  s.ui.runLong = [&s](std::function<void()> work, std::function<void()> then) {
    showProgress(s, true);
    s.work.start(std::move(work), std::move(then));
  };
  s.ui.scanProgress = [&s](std::string_view stage) { s.work.reportStage(stage); };
  s.ui.stopRequested = [&s] { return s.stopAsked.load(); };
  // The capture and the audit read the chosen backup while the folder box shows it. Its key is
  // asked from the worker reading it, so the question travels to this thread and back.
  s.ui.backup = [&s] {
    BackupChoice choice;
    if (backupStillChosen(s.chosenBackup, getText(s.folderEdit))) choice.Path = s.chosenBackup;
    choice.Key = [&s] {
      return s.keyHandoff.ask(
          [&s] { return PostMessageW(s.mainWnd, kKeyRequested, 0, 0) != FALSE; });
    };
    return choice;
  };
  // The stage is shown below the status text the action set last.
  s.ui.setText = [&s, inner = s.ui.setText](UiBox box, const std::string& text) {
    if (box == UiBox::Status) s.statusBase = text;
    inner(box, text);
  };
}

void onCommand(WindowState& s, int id) {
  // A command posted while an action runs is ignored, as its disabled button would be.
  if (s.busy && id != kCmdHelp && id != kCmdStop) return;
  switch (id) {
  case kCmdStop:
    // Taken once; the action says it has stopped when its running step has returned.
    if (s.busy) {
      s.stopAsked = true;
      s.keyHandoff.close(KeyCancelled());
      EnableWindow(s.stopButton, FALSE);
    }
    break;
  case kCmdBrowse: {
    const std::string path = s.browseFolder();
    if (!path.empty()) setText(s.folderEdit, path);
    break;
  }
  case kCmdChooseBackup:
    if (s.screen != Screen::Question) chooseBackup(s);
    break;
  case kCmdImport: {
    const std::string path = s.ui.fileDialog(false, t::kImportTitle, "", "json");
    if (!path.empty()) setText(s.beforeEdit, path);
    break;
  }
  case kCmdGo:
    if (s.screen != Screen::Question) startAction(s, id);
    break;
  case kCmdHelp:
    s.ui.msgbox(t::kHelpTitle, t::kHelpText, kIconInformation);
    break;
  case kCmdAnswerNo:
    showFlow(s, Screen::Capture);
    break;
  case kCmdAnswerYes:
    showFlow(s, Screen::Audit);
    break;
  case kCmdChangeAnswer:
    showFlow(s, Screen::Question);
    break;
  case kCmdExport:
    startAction(s, id);
    break;
  default:
    break;
  }
}

// The window went to a screen of another density, or the user changed the scaling: the same
// layout at the new density, in the rectangle Windows suggests (the same size in 96-dpi units).
void onDpiChanged(WindowState& s, int dpi, const RECT& suggested) {
  s.dpi = dpi;
  const double scale = scaleForDpi(s.uiScale, s.dpi);
  if (const HFONT font = createFont(scale); font != nullptr) {
    if (s.fontOwned) DeleteObject(s.font);
    s.font = font;
    s.fontOwned = true;
  }
  SetWindowPos(s.mainWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  for (std::size_t i = 0; i < s.controls.size() && i < kControls.size(); ++i) {
    const ControlSpec& c = kControls[i];
    const HWND h = s.controls[i];
    if (h == nullptr) continue;
    MoveWindow(h, scaleUnits(c.X, scale), scaleUnits(c.Y, scale), scaleUnits(c.Width, scale),
               scaleUnits(c.Height, scale), /*repaint=*/FALSE);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), /*redraw=*/FALSE);
  }
  for (const auto& [h, c] :
       {std::pair{s.progressBar, progressSpec()}, std::pair{s.stopButton, stopSpec()},
        std::pair{s.backupButton, backupSpec()}}) {
    if (h == nullptr) continue;
    MoveWindow(h, scaleUnits(c.X, scale), scaleUnits(c.Y, scale), scaleUnits(c.Width, scale),
               scaleUnits(c.Height, scale), /*repaint=*/FALSE);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), /*redraw=*/FALSE);
  }
  InvalidateRect(s.mainWnd, nullptr, /*erase=*/TRUE);
}

LRESULT CALLBACK wndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state travels in the creation parameters and is kept with the window from its first
  // message on; messages before that have no state and get the default handling.
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* state = static_cast<WindowState*>(create->lpCreateParams);
    state->mainWnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  }
  auto* s = reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  case WM_CLOSE:
    if (s != nullptr && s->busy && !confirmStop(*s)) return 0;
    DestroyWindow(hwnd);
    return 0;
  case kStepDone:
    if (s != nullptr) onStepDone(*s);
    return 0;
  case kStageReported:
    if (s != nullptr) showStage(*s);
    return 0;
  case kKeyRequested:
    if (s != nullptr) onKeyRequested(*s);
    return 0;
  case WM_TIMER:
    if (s != nullptr && wParam == kElapsedTimer) showStage(*s);
    return 0;
  case WM_COMMAND:
    if (s == nullptr) return 0;
    if (HIWORD(wParam) == EN_CHANGE) {
      if (LOWORD(wParam) == kIdFolderEdit) onFolderEdited(*s);
      return 0;
    }
    onCommand(*s, static_cast<short>(LOWORD(wParam)));
    return 0;
  case kDpiChangedMessage:
    if (s != nullptr && LOWORD(wParam) > 0 && lParam != 0)
      onDpiChanged(*s, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    return 0;
  default:
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Registers the class, creates the window and its controls and runs the message loop; returns
// when the window has been destroyed or could not be made.
void runWindow(WindowState& s, const WindowHooks& hooks) {
  s.instance = GetModuleHandleW(nullptr);
  // Loads version 6 of the common controls, which the manifest names, so buttons, edit boxes and
  // progress bars are drawn in the system's visual style.
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&controls);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(WNDCLASSEXW);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = wndProc;
  wc.hInstance = s.instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kClassName;
  if (RegisterClassExW(&wc) == 0) {
    // No window exists yet to own the box.
    msgbox(nullptr, "Error", "No se pudo registrar la ventana.", MB_ICONERROR);
    return;
  }

  // The window opens on the primary screen, at its density (96 unless the user scaled it).
  s.dpi = SystemDpi();
  const WindowPlacement place =
      computeWindowPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), s.dpi);
  s.uiScale = place.UiScale;
  const std::wstring title = WideFromUtf8(t::kWindowTitle);
  if (CreateWindowExW(/*exStyle=*/0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, place.X,
                      place.Y, place.Width, place.Height, /*parent=*/nullptr, /*menu=*/nullptr,
                      s.instance, &s) == nullptr)
    return;

  s.font = createFont(place.Scale);
  s.fontOwned = s.font != nullptr;
  if (!s.fontOwned) s.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

  createControls(s);
  createWorkingControls(s);
  s.ui = MakeWindowUi({.MainWnd = s.mainWnd,
                       .FolderEdit = s.folderEdit,
                       .BeforeEdit = s.beforeEdit,
                       .StatusEdit = s.statusEdit,
                       .ExportButton = s.exportButton});
  s.browseFolder = [h = s.mainWnd] { return corvanto::browseFolder(h); };
  installWorker(s);
  if (hooks.Installed) hooks.Installed(s);

  showFlow(s, Screen::Question);
  ShowWindow(s.mainWnd, SW_SHOWNORMAL);
  UpdateWindow(s.mainWnd);
  if (hooks.Shown) PostMessageW(s.mainWnd, kRunShownHook, 0, 0);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (hooks.Shown && message.hwnd == s.mainWnd && message.message == kRunShownHook) {
      hooks.Shown(s);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

} // namespace

int RunWindowProgram(const WindowHooks& hooks) {
  // COM comes first, apartment-threaded, before any window exists: the folder picker and the
  // common dialogs need a single-threaded apartment on the thread that owns their window, and
  // whoever initialises COM on a thread first fixes its model for good (a later call in another
  // model fails with RPC_E_CHANGED_MODE). Every window and dialog of the program lives on this one
  // thread, which is the process's main thread for the whole run.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool comOwed = com == S_OK || com == S_FALSE;

  WindowState state;
  runWindow(state, hooks);
  // A worker still waiting for a backup's key is answered, so it can end.
  state.keyHandoff.close(KeyCancelled());
  // A stopped action's running step ends before the program does, so no file is left half
  // written.
  state.work.abandon();
  if (hooks.Ended) hooks.Ended(state);

  if (state.fontOwned) DeleteObject(state.font);
  if (comOwed) CoUninitialize();
  return 0;
}

} // namespace corvanto
