// The main window: its controls, its three screens and its commands, its keyboard and layout, and
// the message loop.
#include "window/main_window.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"
#include "flows/flows.h"
#include "flows/screen_texts.h"
#include "window/dialog_text.h"
#include "window/dpi.h"
#include "window/key_dialog.h"
#include "window/layout.h"
#include "window/primitives.h"
#include "window/settings.h"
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
// The icon of the program, in its resources.
constexpr WORD kIconResource = 1;

// The buttons that start or change an action, disabled while one runs.
constexpr int kActionButtons[] = {kCmdGo,     kCmdChangeAnswer, kCmdBrowse,   kCmdImport,
                                  kCmdExport, kCmdChooseBackup, kCmdUseLatest};

namespace t = screen_texts;

HWND& handleAt(WindowState& s, Slot slot) {
  return s.controls[static_cast<std::size_t>(slot)];
}

// The window's font at `scale`; null when it cannot be made.
HFONT createFont(double scale) {
  return CreateFontW(-scaleUnits(16, scale), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
}

// Whether a control's text is drawn with its access key (buttons and labels; a box shows its text
// as it is).
bool showsAccessKey(const ControlSpec& c) {
  return std::string_view(c.ClassName) == "BUTTON" || std::string_view(c.ClassName) == "STATIC";
}

// Sets the text of a control of the table, with its access key where it draws one.
void setControlText(WindowState& s, Slot slot, const std::string& text) {
  setText(handleAt(s, slot), showsAccessKey(controlAt(slot)) ? WithAccessKey(text) : text);
}

// Creates one child control of the main window (placed by the layout afterwards), with the
// window's font. A control that cannot be created is a null handle, and later calls on it do
// nothing.
HWND createChild(const WindowState& s, const ControlSpec& c) {
  const std::wstring cls = WideFromUtf8(c.ClassName);
  const std::wstring text = WideFromUtf8(showsAccessKey(c) ? WithAccessKey(c.Text) : c.Text);
  const HWND h = CreateWindowExW(c.ExStyle, cls.c_str(), text.c_str(),
                                 c.Style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, s.mainWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.Id)), s.instance,
                                 /*param=*/nullptr);
  if (h != nullptr && s.font != nullptr)
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), /*redraw=*/TRUE);
  return h;
}

void createControls(WindowState& s) {
  s.controls.assign(kSlotCount, nullptr);
  for (const ControlSpec& c : kControls)
    handleAt(s, c.Place) = createChild(s, c);
  using enum Slot;
  s.folderEdit = handleAt(s, FolderEdit);
  s.priorLabel = handleAt(s, PriorLabel);
  s.beforeEdit = handleAt(s, BeforeEdit);
  s.importButton = handleAt(s, Import);
  s.useLatestButton = handleAt(s, UseLatest);
  s.latestLabel = handleAt(s, LatestLabel);
  s.goAction = handleAt(s, Go);
  s.exportButton = handleAt(s, Export);
  s.statusEdit = handleAt(s, StatusEdit);
  s.progressBar = handleAt(s, Progress);
  s.stopButton = handleAt(s, Stop);
  s.backupButton = handleAt(s, ChooseBackup);
}

// Puts every control where the layout says for the window's client area and the current screen.
void layOut(WindowState& s) {
  RECT client{};
  GetClientRect(s.mainWnd, &client);
  const double scale = scaleForDpi(s.uiScale, s.dpi);
  const bool question = s.screen == Screen::Question;
  const std::array<UnitRect, kSlotCount> rects =
      LayOutControls({.WidthUnits = client.right / scale,
                      .HeightUnits = client.bottom / scale,
                      .Question = question,
                      .BeforeRow = !question && s.view.BeforeBox,
                      .LatestRow = !question && s.view.BeforeBox && !s.view.LatestCapture.empty()});
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const HWND h = s.controls[i];
    const UnitRect& r = rects[i];
    // A control the screen does not show keeps its place: a text box shrunk to nothing would
    // scroll its text out of sight for when it is shown again.
    if (h == nullptr || r.Width <= 0 || r.Height <= 0) continue;
    MoveWindow(h, scaleUnits(r.X, scale), scaleUnits(r.Y, scale), scaleUnits(r.Width, scale),
               scaleUnits(r.Height, scale), /*repaint=*/FALSE);
  }
  InvalidateRect(s.mainWnd, nullptr, /*erase=*/TRUE);
}

// The smallest window whose client area holds the layout's minimum at the current scale.
POINT minimumWindowSize(const WindowState& s) {
  const double scale = scaleForDpi(s.uiScale, s.dpi);
  RECT r{0, 0, scaleUnits(kMinClientUnitsWide, scale), scaleUnits(kMinClientUnitsHigh, scale)};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, /*menu=*/FALSE, /*exStyle=*/0);
  return {r.right - r.left, r.bottom - r.top};
}

bool isChildControl(const WindowState& s, HWND h) {
  return h != nullptr && h != s.mainWnd && IsChild(s.mainWnd, h);
}

bool canTakeFocus(HWND h) {
  return h != nullptr && IsWindowVisible(h) && IsWindowEnabled(h);
}

bool isPushButton(HWND h) {
  wchar_t cls[16] = {};
  if (GetClassNameW(h, cls, 16) == 0 || lstrcmpiW(cls, L"Button") != 0) return false;
  const LONG type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Where the keyboard starts on the current screen: the first answer on the question; on a work
// screen the folder box while it is empty, then the action.
HWND firstFocus(const WindowState& s) {
  if (s.screen == Screen::Question) return s.controls[static_cast<std::size_t>(Slot::AnswerNo)];
  if (getText(s.folderEdit).empty() || !canTakeFocus(s.goAction)) return s.folderEdit;
  return s.goAction;
}

// Gives the keyboard to `h`, now when the window is active, otherwise when it next is.
void focusControl(WindowState& s, HWND h) {
  s.lastFocus = h;
  if (GetActiveWindow() == s.mainWnd) SetFocus(h);
}

// The push button Enter presses: the one that has the focus, otherwise the screen's action while
// it can be pressed. It is drawn as the default button, as a dialog draws it.
void syncDefaultButton(WindowState& s) {
  const HWND focus = GetFocus();
  if (isChildControl(s, focus)) s.lastFocus = focus;
  HWND wanted = nullptr;
  if (isChildControl(s, focus) && isPushButton(focus))
    wanted = focus;
  else if (s.screen != Screen::Question && canTakeFocus(s.goAction))
    wanted = s.goAction;
  if (wanted == s.defaultButton) return;
  if (s.defaultButton != nullptr)
    SendMessageW(s.defaultButton, BM_SETSTYLE, BS_PUSHBUTTON, /*redraw=*/TRUE);
  if (wanted != nullptr) SendMessageW(wanted, BM_SETSTYLE, BS_DEFPUSHBUTTON, /*redraw=*/TRUE);
  s.defaultButton = wanted;
}

// The focus moves to `target` (a label passes it on to the control after it); a text box is
// selected whole, as in a dialog.
void moveFocus(WindowState& s, HWND target) {
  if (target == nullptr) return;
  SetFocus(target);
  if ((SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0)
    SendMessageW(target, EM_SETSEL, 0, -1);
  syncDefaultButton(s);
}

// Switches to screen `next` and shows what the screen model says it holds.
void showFlow(WindowState& s, Screen next) {
  s.screen = next;
  s.view = EnterScreen(next, s.ui, s.flow);
  const bool question = next == Screen::Question;
  const bool latest = !question && s.view.BeforeBox && !s.view.LatestCapture.empty();
  for (const ControlSpec& c : kControls) {
    bool shown = c.Group == ControlGroup::Always || (c.Group == ControlGroup::Intro) == question;
    switch (c.Place) {
    case Slot::BeforeEdit:
    case Slot::Import:
      shown = shown && s.view.BeforeBox;
      break;
    case Slot::UseLatest:
    case Slot::LatestLabel:
      shown = latest;
      break;
    case Slot::Export: // hidden by every screen change, shown by a capture
    case Slot::Stop:
    case Slot::Progress: // only while an action runs
      shown = false;
      break;
    default:
      break;
    }
    ShowWindow(handleAt(s, c.Place), shown ? SW_SHOWNORMAL : SW_HIDE);
  }
  if (!question) {
    setControlText(s, Slot::Go, s.view.ActionText);
    setControlText(s, Slot::PriorLabel, s.view.PriorText);
    setText(s.latestLabel, s.view.LatestSaved);
  }
  // A backup still chosen is what the new screen reads too.
  if (!question && BackupStillChosen(s.chosenBackup, getText(s.folderEdit)))
    setText(s.statusEdit, BackupStatusText(s.chosenBackup));
  else
    setText(s.statusEdit, s.view.StatusText);
  s.screenStatus = s.view.StatusText;
  layOut(s);
  focusControl(s, firstFocus(s));
  syncDefaultButton(s);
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
  // A button about to be disabled would take the keyboard with it: it goes to the stop button
  // while that is shown, otherwise to the status box.
  const HWND focus = GetFocus();
  for (const int id : kActionButtons)
    EnableWindow(GetDlgItem(s.mainWnd, id), busy ? FALSE : TRUE);
  if (!busy) {
    // The export button comes back in its place when the last capture left it.
    ShowWindow(s.stopButton, SW_HIDE);
    if (s.flow.exportButtonVisible) ShowWindow(s.exportButton, SW_SHOWNORMAL);
  }
  const bool lost = isChildControl(s, focus) && !canTakeFocus(focus);
  if (busy && (lost || focus == nullptr))
    focusControl(s, canTakeFocus(s.stopButton) ? s.stopButton : s.statusEdit);
  else if (!busy && (!canTakeFocus(s.lastFocus) || s.lastFocus == s.stopButton ||
                     s.lastFocus == s.statusEdit))
    focusControl(s, firstFocus(s));
  syncDefaultButton(s);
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

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The end of a capture or an audit: a folder that served a finished action is remembered for the
// next run, a report's folder for the next report, and a cancelled key says so.
void actionEnded(WindowState& s, const ActionOutcome& outcome, const std::string& folder) {
  if (outcome.Done && !folder.empty()) (void)RememberFolder(folder, s.settingsKey);
  if (!outcome.ReportPath.empty()) s.lastReportFolder = folderOf(outcome.ReportPath);
  if (std::exchange(s.keyCancelled, false)) s.ui.setText(UiBox::Status, kKeyCancelledStatus);
  setBusy(s, false);
}

// The action button or the export button: the flow's long steps go to the worker, and the
// buttons come back when its last message has been shown.
void startAction(WindowState& s, int id) {
  // The stop button is shown first, so it takes the keyboard from the disabled action button.
  if (id == kCmdGo) offerStop(s);
  setBusy(s, true);
  s.keyHandoff.reopen();
  s.keyCancelled = false;
  // The folder the action reads, unless a backup is read in its place.
  const std::string box = getText(s.folderEdit);
  const std::string folder =
      BackupStillChosen(s.chosenBackup, box) ? std::string() : std::string(TrimAscii(box));
  runActionStep(s, [&s, id, folder] {
    if (id == kCmdExport)
      StartExport(s.ui, s.flow, [&s](bool) { setBusy(s, false); });
    else
      StartScreenAction(s.screen, s.ui, s.flow, [&s, folder](const ActionOutcome& outcome) {
        actionEnded(s, outcome, folder);
      });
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
// while the worker waits. Cancelling the dialog stops the action: it ends without a message box,
// its status saying the key was not given.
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
    if (key.Err.Message == kKeyCancelledMessage) {
      s.keyCancelled = true;
      s.stopAsked = true;
    }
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
  setText(s.statusEdit, BackupStatusText(path));
}

// The folder box changed: a typed path or a folder from "Examinar" is read again instead of the
// chosen backup, and the screen's status text comes back in place of the backup's.
void onFolderEdited(WindowState& s) {
  if (s.chosenBackup.empty() || BackupStillChosen(s.chosenBackup, getText(s.folderEdit))) return;
  const bool showingBackup = getText(s.statusEdit) == BackupStatusText(s.chosenBackup);
  s.chosenBackup.clear();
  if (showingBackup) setText(s.statusEdit, s.screenStatus);
}

// Where each of the window's file dialogs opens: an inventory among the captures of this
// computer, a report in the folder of the last report of this run or else in Documents, never in
// the application folder or beside a backup; a backup where the last one was chosen.
FileDialogRequest dialogRequest(const WindowState& s, bool save, const std::string& title,
                                const std::string& filename, const std::string& ext) {
  FileDialogRequest r;
  r.Save = save;
  r.Title = title;
  r.FileName = filename;
  r.Ext = ext;
  if (save) {
    r.Purpose = DialogPurpose::Report;
    r.StartFolder = s.lastReportFolder.empty() ? DocumentsFolder() : s.lastReportFolder;
  } else if (ext == kBackupExtension) {
    r.Purpose = DialogPurpose::Backup;
  } else {
    r.Purpose = DialogPurpose::Inventory;
    r.StartFolder = folderOf(latestSnapshot(s.ui));
  }
  return r;
}

// The flows' long steps and scan stages in the window, and its dialogs where they open.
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
    if (BackupStillChosen(s.chosenBackup, getText(s.folderEdit))) choice.Path = s.chosenBackup;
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
  s.ui.fileDialog = [&s](bool save, const std::string& title, const std::string& filename,
                         const std::string& ext) {
    return fileDialog(s.mainWnd, dialogRequest(s, save, title, filename, ext));
  };
  // The picker opens at the folder in the box.
  s.browseFolder = [&s] { return corvanto::browseFolder(s.mainWnd, getText(s.folderEdit)); };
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
      if (GetFocus() == nullptr) focusControl(s, s.statusEdit);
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
  case kCmdUseLatest:
    // The capture the screen offers, in one step; Importar otra... still chooses another.
    if (s.screen == Screen::Audit && !s.view.LatestCapture.empty())
      setText(s.beforeEdit, s.view.LatestCapture);
    break;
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
  for (const HWND h : s.controls)
    if (h != nullptr) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
  SetWindowPos(s.mainWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  layOut(s);
}

// The keyboard between the controls, as a dialog moves it: Tab and Shift+Tab (the next or
// previous control), or an access key's label (the control after it).
void onNextControl(WindowState& s, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(lParam) != 0) {
    moveFocus(s, reinterpret_cast<HWND>(wParam));
    return;
  }
  const HWND focus = GetFocus();
  moveFocus(s, GetNextDlgTabItem(s.mainWnd, isChildControl(s, focus) ? focus : nullptr,
                                 /*previous=*/wParam != 0));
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
  const bool ready = s != nullptr && !s->controls.empty();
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
  case WM_SIZE:
    if (ready && wParam != SIZE_MINIMIZED) layOut(*s);
    return 0;
  case WM_GETMINMAXINFO:
    if (s != nullptr && s->mainWnd != nullptr) {
      const POINT least = minimumWindowSize(*s);
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = least;
    }
    return 0;
  case WM_ACTIVATE:
    // The keyboard comes back to the control that had it when the window was left.
    if (!ready) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (LOWORD(wParam) == WA_INACTIVE) {
      if (isChildControl(*s, GetFocus())) s->lastFocus = GetFocus();
    } else {
      moveFocus(*s, canTakeFocus(s->lastFocus) ? s->lastFocus : firstFocus(*s));
    }
    return 0;
  case WM_SETFOCUS:
    if (ready) moveFocus(*s, canTakeFocus(s->lastFocus) ? s->lastFocus : firstFocus(*s));
    return 0;
  case WM_NEXTDLGCTL:
    if (ready) onNextControl(*s, wParam, lParam);
    return 0;
  case DM_GETDEFID:
    if (ready) syncDefaultButton(*s);
    if (ready && s->defaultButton != nullptr)
      return MAKELRESULT(GetDlgCtrlID(s->defaultButton), DC_HASDEFID);
    return 0;
  case kDpiChangedMessage:
    if (s != nullptr && LOWORD(wParam) > 0 && lParam != 0)
      onDpiChanged(*s, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    return 0;
  default:
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// The program's icon at `size` pixels, from its resources; the system's own where it has none.
HICON programIcon(HINSTANCE instance, int size) {
  const HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, size, size,
                                 LR_DEFAULTCOLOR | LR_SHARED);
  return icon != nullptr ? static_cast<HICON>(icon) : LoadIconW(nullptr, IDI_APPLICATION);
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

  // The window opens on the primary screen, at its density (96 unless the user scaled it).
  s.dpi = SystemDpi();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(WNDCLASSEXW);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = wndProc;
  wc.hInstance = s.instance;
  wc.hIcon = programIcon(s.instance, GetSystemMetrics(SM_CXICON));
  wc.hIconSm = programIcon(s.instance, GetSystemMetrics(SM_CXSMICON));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kClassName;
  if (RegisterClassExW(&wc) == 0) {
    // No window exists yet to own the box.
    msgbox(nullptr, "Error", "No se pudo registrar la ventana.", MB_ICONERROR);
    return;
  }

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
  s.ui = MakeWindowUi({.MainWnd = s.mainWnd,
                       .FolderEdit = s.folderEdit,
                       .BeforeEdit = s.beforeEdit,
                       .StatusEdit = s.statusEdit,
                       .ExportButton = s.exportButton});
  installWorker(s);
  if (hooks.Installed) hooks.Installed(s);
  // The folder of the last finished action, from an earlier run.
  setText(s.folderEdit, RememberedFolder(s.settingsKey));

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
    DispatchWindowMessage(s, message);
  }
}

} // namespace

void DispatchWindowMessage(WindowState& s, MSG& message) {
  const bool ours = s.mainWnd != nullptr &&
                    (message.hwnd == s.mainWnd || IsChild(s.mainWnd, message.hwnd) != FALSE);
  if (ours) {
    // The main window has nothing to cancel: Escape is not passed on (a multi-line box would
    // otherwise close the window with it).
    const bool escape = (message.message == WM_KEYDOWN || message.message == WM_KEYUP ||
                         message.message == WM_CHAR) &&
                        message.wParam == VK_ESCAPE;
    if (escape) return;
    if (IsDialogMessageW(s.mainWnd, &message)) {
      syncDefaultButton(s);
      return;
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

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
