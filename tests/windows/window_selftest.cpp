// A test-only run of the window: the buttons are pressed through WM_COMMAND, every box and dialog
// is answered from a script and recorded, and what each screen showed goes to a JSON file.
#include "windows/window_selftest.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/file_io.h"
#include "base/json_writer.h"
#include "base/utf8.h"
#include "flows/flows.h"
#include "flows/screen_texts.h"
#include "window/dialog_text.h"
#include "window/key_dialog.h"
#include "window/layout.h"
#include "window/main_window.h"
#include "window/primitives.h"

namespace corvanto {

namespace {

// What the shell answers in a prefix or desktop with no program for the page ("no association"),
// so the flow's "open it yourself" message is exercised.
constexpr std::uintptr_t kNoAssociation = 31;
constexpr DWORD kDrivenStagePauseMs = 100;

struct Call {
  std::string Kind; // msgbox, askYesNo, fileDialog, browseFolder, openPage
  std::string Title;
  std::string Text;
  std::int64_t Icon = 0;
  std::string Answer;
};

// The calls of the running step; the script moves them into the step's record.
std::vector<Call>& pendingCalls() {
  static std::vector<Call> calls;
  return calls;
}

void record(Call call) {
  pendingCalls().push_back(std::move(call));
}

// A text the status box was given, with the state of the window at that moment: taken as the
// window sets it, so a driven test sees every stage however fast the scan runs.
struct StatusShown {
  std::string Text;
  bool BarVisible = false;
  bool ActionsEnabled = false; // the action, "Cambiar respuesta" and "Examinar"
};

std::vector<StatusShown>& statusesShown() {
  static std::vector<StatusShown> shown;
  return shown;
}

LRESULT CALLBACK recordStatus(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
  if (message == WM_SETTEXT && lParam != 0) {
    const HWND window = GetParent(edit);
    const auto enabled = [window](int id) { return IsWindowEnabled(GetDlgItem(window, id)) != 0; };
    statusesShown().push_back(
        {Utf8FromWide(reinterpret_cast<const wchar_t*>(lParam)),
         IsWindowVisible(GetDlgItem(window, kIdProgressBar)) != FALSE,
         enabled(kCmdGo) || enabled(kCmdChangeAnswer) || enabled(kCmdBrowse)});
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// How the script answers the key dialog of a backup.
enum class KeyAnswer {
  Cancel,      // "Cancelar"
  Wrong,       // a key in the right shape that is not this backup's, sent with Enter
  Right,       // the backup's key, then "Aceptar"
  CloseWindow, // closing the main window is tried first (it must stay), then "Cancelar"
  Escape,      // Escape pressed in the key field
};

// The answers for the key dialogs of the running step, in order.
std::deque<KeyAnswer>& keyAnswers() {
  static std::deque<KeyAnswer> answers;
  return answers;
}

// What a key dialog showed and how it was answered.
struct KeyDialogSeen {
  std::string Title, Text, Answer;
  bool Masked = false;          // a password field with a password character
  bool HeldTyped = false;       // the field took what was typed
  bool Inside = false;          // inside the main window, its items inside it
  bool OwnerDisabled = false;   // the main window waits for the answer
  bool ActionsDisabled = false; // the action and the backup button cannot start anything
  bool WindowStayed = true;     // closing the main window meanwhile did not close it
};

std::vector<KeyDialogSeen>& keyDialogsSeen() {
  static std::vector<KeyDialogSeen> seen;
  return seen;
}

bool within(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Whether every item of the dialog lies inside its client area.
bool itemsInside(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  bool inside = true;
  int items = 0;
  for (HWND h = GetWindow(dialog, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    inside = inside && within(r, client);
    ++items;
  }
  return inside && items == 4;
}

// Types `text` into `field` one character at a time, as the keyboard would.
void type(HWND field, const std::string& text) {
  for (const char c : text)
    SendMessageW(field, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
}

// Records the key dialog just shown and answers it as the script says (cancel when it says
// nothing).
void answerKeyDialog(const WindowState& state, const SelftestOptions& options, HWND dialog) {
  const KeyAnswer answer = keyAnswers().empty() ? KeyAnswer::Cancel : keyAnswers().front();
  if (!keyAnswers().empty()) keyAnswers().pop_front();
  const HWND field = GetDlgItem(dialog, kIdKeyField);
  KeyDialogSeen seen;
  seen.Title = getText(dialog);
  seen.Text = getText(FindWindowExW(dialog, nullptr, L"STATIC", nullptr));
  seen.Masked = (GetWindowLongW(field, GWL_STYLE) & ES_PASSWORD) != 0 &&
                SendMessageW(field, EM_GETPASSWORDCHAR, 0, 0) != 0;
  RECT dialogRect{}, mainRect{};
  GetWindowRect(dialog, &dialogRect);
  GetWindowRect(state.mainWnd, &mainRect);
  seen.Inside = within(dialogRect, mainRect) && itemsInside(dialog);
  seen.OwnerDisabled = IsWindowEnabled(state.mainWnd) == FALSE;
  seen.ActionsDisabled = IsWindowEnabled(GetDlgItem(state.mainWnd, kCmdGo)) == FALSE &&
                         IsWindowEnabled(state.backupButton) == FALSE;
  const std::string wrongKey = "AAAA-BBBB-CCCC-DDDD-EEEE-FFFF-GGGG";
  switch (answer) {
  case KeyAnswer::Cancel:
    seen.Answer = "cancel";
    SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    break;
  case KeyAnswer::Wrong:
    seen.Answer = "wrong";
    type(field, wrongKey);
    seen.HeldTyped = getText(field) == wrongKey;
    // Enter in the field answers as "Aceptar" does.
    PostMessageW(field, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(field, WM_KEYUP, VK_RETURN, 0);
    break;
  case KeyAnswer::Right:
    seen.Answer = "right";
    type(field, options.Key);
    seen.HeldTyped = getText(field) == options.Key;
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    break;
  case KeyAnswer::Escape:
    seen.Answer = "escape";
    PostMessageW(field, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(field, WM_KEYUP, VK_ESCAPE, 0);
    break;
  case KeyAnswer::CloseWindow:
    seen.Answer = "closeWindow";
    SendMessageW(state.mainWnd, WM_CLOSE, 0, 0);
    seen.WindowStayed = IsWindow(state.mainWnd) != FALSE && IsWindow(dialog) != FALSE;
    SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    break;
  }
  keyDialogsSeen().push_back(seen);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') return folder + "\\" + name;
  return folder + name;
}

// The registry key of what the window remembers: the test's own when it names one (it reads and
// removes it), else one of this process.
bool testNamedSettings() {
  return GetEnvironmentVariableW(L"CORVANTO_SELFTEST_SETTINGS", nullptr, 0) > 0;
}
std::wstring settingsKey() {
  wchar_t name[256] = {};
  if (GetEnvironmentVariableW(L"CORVANTO_SELFTEST_SETTINGS", name, 256) > 0) return name;
  return L"Software\\QuillmereHub\\CorvantoSelftest-" + std::to_wstring(GetCurrentProcessId());
}

// The window's own folder picker and file dialogs, which the script replaces and uses again where
// it answers a real dialog.
struct RealDialogs {
  std::function<std::string(bool, const std::string&, const std::string&, const std::string&)>
      FileDialog;
  std::function<std::string()> BrowseFolder;
};
RealDialogs& realDialogs() {
  static RealDialogs dialogs;
  return dialogs;
}

// What the script saw of a real system dialog: its title and the classes of its windows.
struct SystemDialogSeen {
  bool Found = false;
  std::string Title;
  std::vector<std::string> Classes;
};
SystemDialogSeen& systemDialogSeen() {
  static SystemDialogSeen seen;
  return seen;
}
// How the script answers the system dialog once it is on screen.
std::function<void(HWND dialog)>& systemDialogAnswer() {
  static std::function<void(HWND)> answer;
  return answer;
}
constexpr UINT kDialogPollMs = 200;
constexpr int kDialogPolls = 150;  // 30 s: a dialog that never comes is closed, and the test fails
constexpr int kAnsweredPolls = 25; // 5 s for an answered dialog to close
int& dialogPollsLeft() {
  static int left = 0;
  return left;
}

BOOL CALLBACK collectClass(HWND h, LPARAM out) {
  wchar_t cls[128] = {};
  GetClassNameW(h, cls, 128);
  reinterpret_cast<std::vector<std::string>*>(out)->push_back(Utf8FromWide(cls) + "#" +
                                                              std::to_string(GetDlgCtrlID(h)));
  return TRUE;
}

BOOL CALLBACK findDialog(HWND h, LPARAM out) {
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  if (IsWindowVisible(h) && std::wstring_view(cls) == L"#32770") {
    *reinterpret_cast<HWND*>(out) = h;
    return FALSE;
  }
  return TRUE;
}

// Looks, from inside the dialog's own message loop, for the system dialog the window opened on
// this thread; once it is there, records it and answers it. A dialog the answer did not close is
// cancelled a few seconds later, so the script goes on (and the test fails on what it got).
VOID CALLBACK pollForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findDialog, reinterpret_cast<LPARAM>(&dialog));
  SystemDialogSeen& seen = systemDialogSeen();
  if (dialog == nullptr) {
    if (--dialogPollsLeft() <= 0 || seen.Found) KillTimer(nullptr, timer);
    return;
  }
  if (seen.Found) {
    if (--dialogPollsLeft() <= 0) {
      KillTimer(nullptr, timer);
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    return;
  }
  seen.Found = true;
  seen.Title = getText(dialog);
  EnumChildWindows(dialog, collectClass, reinterpret_cast<LPARAM>(&seen.Classes));
  dialogPollsLeft() = kAnsweredPolls;
  if (systemDialogAnswer()) systemDialogAnswer()(dialog);
}

// Answers the next system dialog with `answer` once it shows.
void answerSystemDialog(std::function<void(HWND)> answer) {
  systemDialogSeen() = {};
  systemDialogAnswer() = std::move(answer);
  dialogPollsLeft() = kDialogPolls;
  SetTimer(nullptr, 0, kDialogPollMs, pollForDialog);
}

// The dialog's file name box, where a name is typed.
HWND fileNameBox(HWND dialog) {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumChildWindows(
      dialog,
      [](HWND h, LPARAM out) -> BOOL {
        wchar_t cls[16] = {};
        GetClassNameW(h, cls, 16);
        if (std::wstring_view(cls) == L"Edit" && IsWindowVisible(h)) {
          reinterpret_cast<Search*>(out)->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The dialog's default button, as Enter presses it.
void acceptDialog(HWND dialog) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

} // namespace

// The script's answers in place of the folder picker and the file dialogs.
void installScriptedDialogs(WindowState& state, const SelftestOptions& options);

void removeOwnSettings() {
  if (testNamedSettings()) return;
  RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey().c_str());
}

void writeRememberedFolder(WindowState& state, const SelftestOptions& options) {
  // A failed write leaves no result file, which the test reports.
  (void)WriteNewFile(options.ResultPath, getText(state.folderEdit));
  SendMessageW(state.mainWnd, WM_CLOSE, 0, 0);
}

std::optional<SelftestOptions> selftestOptionsFromCommandLine() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return std::nullopt;
  std::optional<SelftestOptions> options;
  const auto arg = [argv](int i) { return Utf8FromWide(argv[i]); };
  const std::wstring_view mode = argc > 1 ? argv[1] : L"";
  SelftestOptions o;
  if (argc == 5 && mode == L"--selftest") {
    o.ResultPath = arg(2);
    o.ConfigFolder = arg(3);
    o.ReportFolder = arg(4);
    options = o;
  } else if (argc == 7 && mode == L"--backup-selftest") {
    o.ResultPath = arg(2);
    o.Backup = arg(3);
    o.AfterBackup = arg(4);
    o.ReportFolder = arg(5);
    o.Key = arg(6);
    options = o;
  } else if (argc == 4 && mode == L"--driven") {
    o.Driven = true;
    o.ResultPath = arg(2);
    o.StopAnswer = std::wstring_view(argv[3]) == L"yes";
    options = o;
  } else if (argc == 3 && mode == L"--show-remembered") {
    o.ShowRemembered = true;
    o.ResultPath = arg(2);
    options = o;
  }
  LocalFree(argv);
  return options;
}

void installSelftestUi(WindowState& state, const SelftestOptions& options) {
  state.settingsKey = settingsKey();
  realDialogs().FileDialog = state.ui.fileDialog;
  realDialogs().BrowseFolder = state.browseFolder;
  if (options.Driven) {
    SetWindowSubclass(state.statusEdit, recordStatus, 0, 0);
    // Each stage of the scan lasts a moment at least, so a test that samples the window from
    // outside finds the scan running even on a fast machine.
    state.ui.scanProgress = [inner = state.ui.scanProgress](std::string_view stage) {
      inner(stage);
      Sleep(kDrivenStagePauseMs);
    };
  }
  state.ui.msgbox = [](const std::string& title, const std::string& text, int icon) {
    record({"msgbox", title, text, icon, ""});
  };
  // Yes, so a comparison whose identity cannot be verified goes on; the stop question as told.
  state.ui.askYesNo = [options](const std::string& title, const std::string& text) {
    const bool yes = title != screen_texts::kStopTitle || options.StopAnswer;
    record({"askYesNo", title, text, 0, yes ? "yes" : "no"});
    return yes;
  };
  installScriptedDialogs(state, options);
  state.ui.openPage = [](const std::string& path) {
    record({"openPage", "", path, 0, "31"});
    return kNoAssociation;
  };
  // The real key dialog, answered from the script once it is shown.
  state.keyDialogShown = [&state, options](HWND dialog) {
    answerKeyDialog(state, options, dialog);
  };
}

void installScriptedDialogs(WindowState& state, const SelftestOptions& options) {
  // The open dialog picks the backup or the inventory of the last capture; the save dialog puts
  // the suggested name in the report folder.
  state.ui.fileDialog = [&state, options](bool save, const std::string& title,
                                          const std::string& filename, const std::string& ext) {
    const std::string answer =
        save ? WithDefaultExtension(joinPath(options.ReportFolder, filename), ext)
        : ext == kBackupExtension
            ? (state.screen == Screen::Audit ? options.AfterBackup : options.Backup)
            : state.flow.lastSavedSnapshot;
    record({"fileDialog", title, filename + "|" + ext + (save ? "|save" : "|open"), 0, answer});
    return answer;
  };
  state.browseFolder = [options] {
    record({"browseFolder", "", "", 0, options.ConfigFolder});
    return options.ConfigFolder;
  };
}

namespace {

// Runs the window's messages until the action started by the last command has ended; its long
// steps report back through them.
void waitForAction(WindowState& state) {
  MSG message;
  while (state.busy) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchWindowMessage(state, message);
  }
}

// Runs the messages already queued, as the window's loop does.
void pumpPending(WindowState& state) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchWindowMessage(state, message);
  }
}

// The control that has the keyboard: where the keys go.
HWND keyboardTarget(const WindowState& state) {
  const HWND focus = GetFocus();
  return focus != nullptr ? focus : state.mainWnd;
}

// The ids of the controls the keyboard reached, one per key pressed in the running step.
std::vector<int>& focusTrail() {
  static std::vector<int> trail;
  return trail;
}

// A key pressed and released where the keyboard is, Shift held or not, as the keyboard sends it;
// its messages run through the window's loop.
void pressKey(WindowState& state, WPARAM key, bool shift = false) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(keys);
  const HWND target = keyboardTarget(state);
  PostMessageW(target, WM_KEYDOWN, key, 1);
  PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
  pumpPending(state);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  focusTrail().push_back(GetDlgCtrlID(GetFocus()));
}

// Alt + a letter, as the keyboard's translation gives it to the window.
void pressAlt(WindowState& state, char letter) {
  // Bit 29: Alt is held.
  PostMessageW(keyboardTarget(state), WM_SYSCHAR, static_cast<WPARAM>(letter),
               static_cast<LPARAM>(0x20000001));
  pumpPending(state);
  focusTrail().push_back(GetDlgCtrlID(GetFocus()));
}

// Waits, without running the window's messages, until the worker reading a backup waits for its
// key: its question is then queued and not yet shown. Bounded, so a worker that never asks
// cannot hold the script.
void waitUntilKeyAsked(const WindowState& state) {
  for (int i = 0; i < 200 && !state.keyHandoff.waiting(); ++i)
    Sleep(50);
}

void writeCalls(JsonWriter& w) {
  w.key("calls");
  w.beginArray();
  for (const Call& c : pendingCalls()) {
    w.beginObject();
    w.key("kind");
    w.string(c.Kind);
    w.key("title");
    w.string(c.Title);
    w.key("text");
    w.string(c.Text);
    w.key("icon");
    w.integer(c.Icon);
    w.key("answer");
    w.string(c.Answer);
    w.endObject();
  }
  w.endArray();
}

void writeKeyDialogs(JsonWriter& w) {
  w.key("keyDialogs");
  w.beginArray();
  for (const KeyDialogSeen& k : keyDialogsSeen()) {
    w.beginObject();
    w.key("title");
    w.string(k.Title);
    w.key("text");
    w.string(k.Text);
    w.key("answer");
    w.string(k.Answer);
    for (const auto& [name, value] :
         {std::pair{"masked", k.Masked}, std::pair{"heldTyped", k.HeldTyped},
          std::pair{"inside", k.Inside}, std::pair{"ownerDisabled", k.OwnerDisabled},
          std::pair{"actionsDisabled", k.ActionsDisabled},
          std::pair{"windowStayed", k.WindowStayed}}) {
      w.key(name);
      w.boolean(value);
    }
    w.endObject();
  }
  w.endArray();
}

} // namespace

void writeDrivenResult(const SelftestOptions& options) {
  JsonWriter w;
  w.beginObject();
  writeCalls(w);
  w.key("statuses");
  w.beginArray();
  for (const StatusShown& shown : statusesShown()) {
    w.beginObject();
    w.key("text");
    w.string(shown.Text);
    w.key("barVisible");
    w.boolean(shown.BarVisible);
    w.key("actionsEnabled");
    w.boolean(shown.ActionsEnabled);
    w.endObject();
  }
  w.endArray();
  w.endObject();
  // A failed write leaves no result file, which the test reports.
  (void)WriteNewFile(options.ResultPath, w.finish());
}

namespace {

void writeRect(JsonWriter& w, const char* name, const RECT& r) {
  w.key(name);
  w.beginObject();
  w.key("x");
  w.integer(r.left);
  w.key("y");
  w.integer(r.top);
  w.key("width");
  w.integer(r.right - r.left);
  w.key("height");
  w.integer(r.bottom - r.top);
  w.endObject();
}

// The window's size and client area, its icons and what the keyboard is on.
void writeWindow(JsonWriter& w, const WindowState& state) {
  RECT client{};
  GetClientRect(state.mainWnd, &client);
  RECT frame{};
  GetWindowRect(state.mainWnd, &frame);
  w.key("window");
  w.beginObject();
  w.key("x");
  w.integer(frame.left);
  w.key("y");
  w.integer(frame.top);
  w.key("width");
  w.integer(frame.right - frame.left);
  w.key("height");
  w.integer(frame.bottom - frame.top);
  w.key("clientWidth");
  w.integer(client.right);
  w.key("clientHeight");
  w.integer(client.bottom);
  // The program's own icons, not the system's default one.
  const auto icon = [&state](int which) {
    const auto h = reinterpret_cast<HICON>(GetClassLongPtrW(state.mainWnd, which));
    return h != nullptr && h != LoadIconW(nullptr, IDI_APPLICATION);
  };
  w.key("icon");
  w.boolean(icon(GCLP_HICON));
  w.key("smallIcon");
  w.boolean(icon(GCLP_HICONSM));
  w.key("exists");
  w.boolean(IsWindow(state.mainWnd) != FALSE);
  w.key("focus");
  w.integer(GetDlgCtrlID(GetFocus()));
  // The button Enter presses, as the window tells the keyboard.
  const LRESULT defId = SendMessageW(state.mainWnd, DM_GETDEFID, 0, 0);
  w.key("default");
  w.integer(HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : 0);
  w.endObject();
}

// Whether the status box shows the first line of its text's last paragraph without scrolling.
bool lastParagraphShown(HWND status) {
  const std::wstring text = WideFromUtf8(getText(status));
  const std::size_t at = text.rfind(L"\r\n\r\n");
  if (at == std::wstring::npos) return false;
  const LRESULT pos = SendMessageW(status, EM_POSFROMCHAR, at + 4, 0);
  if (pos == -1) return false;
  const int y = static_cast<short>(HIWORD(pos));
  RECT shown{};
  SendMessageW(status, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&shown));
  TEXTMETRICW metrics{};
  const HDC dc = GetDC(status);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(status, WM_GETFONT, 0, 0)));
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(status, dc);
  return SendMessageW(status, EM_GETFIRSTVISIBLELINE, 0, 0) == 0 && y >= shown.top &&
         y + metrics.tmHeight <= shown.bottom;
}

} // namespace

void runSelftest(WindowState& state, const SelftestOptions& options) {
  JsonWriter w;
  w.beginObject();
  writeWindow(w, state);

  w.key("steps");
  w.beginArray();
  // Presses `command` (0: none), the key dialogs it shows answered with `keys`, does `meanwhile`
  // at once (keys, say) while the action runs, and records the calls it made, the keyboard's way,
  // the system dialog it answered and every control afterwards.
  const auto step = [&](const char* name, int command, std::deque<KeyAnswer> keys = {},
                        const std::function<void()>& meanwhile = {}) {
    pendingCalls().clear();
    keyDialogsSeen().clear();
    focusTrail().clear();
    systemDialogSeen() = {};
    keyAnswers() = std::move(keys);
    if (command != 0) SendMessageW(state.mainWnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
    if (meanwhile) meanwhile();
    waitForAction(state);
    RECT client{};
    GetClientRect(state.mainWnd, &client);
    w.beginObject();
    w.key("name");
    w.string(name);
    writeCalls(w);
    writeKeyDialogs(w);
    writeWindow(w, state);
    // The folder box shows its text from the start (its first character is in view).
    const LRESULT first = SendMessageW(state.folderEdit, EM_POSFROMCHAR, 0, 0);
    w.key("folderStartShown");
    w.boolean(GetWindowTextLengthW(state.folderEdit) > 0 && first != -1 &&
              static_cast<short>(LOWORD(first)) >= 0);
    w.key("statusEndShown");
    w.boolean(lastParagraphShown(state.statusEdit));
    w.key("focusTrail");
    w.beginArray();
    for (const int id : focusTrail())
      w.integer(id);
    w.endArray();
    const SystemDialogSeen& dialog = systemDialogSeen();
    w.key("systemDialog");
    w.beginObject();
    w.key("found");
    w.boolean(dialog.Found);
    w.key("title");
    w.string(dialog.Title);
    w.key("classes");
    w.beginArray();
    for (const std::string& c : dialog.Classes)
      w.string(c);
    w.endArray();
    w.endObject();
    RECT backup{};
    GetWindowRect(state.backupButton, &backup);
    MapWindowPoints(HWND_DESKTOP, state.mainWnd, reinterpret_cast<POINT*>(&backup), 2);
    w.key("backupButton");
    w.beginObject();
    w.key("visible");
    w.boolean(IsWindowVisible(state.backupButton) != FALSE);
    w.key("enabled");
    w.boolean(IsWindowEnabled(state.backupButton) != FALSE);
    w.key("inside");
    w.boolean(state.backupButton != nullptr && within(backup, client));
    w.endObject();
    w.key("controls");
    w.beginArray();
    for (std::size_t i = 0; i < state.controls.size(); ++i) {
      const HWND h = state.controls[i];
      RECT r{};
      GetWindowRect(h, &r);
      MapWindowPoints(HWND_DESKTOP, state.mainWnd, reinterpret_cast<POINT*>(&r), 2);
      const bool inside = h != nullptr && r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                          r.bottom <= client.bottom;
      w.beginObject();
      w.key("id");
      w.integer(kControls[i].Id);
      w.key("text");
      w.string(getText(h));
      w.key("visible");
      w.boolean(IsWindowVisible(h) != FALSE);
      w.key("enabled");
      w.boolean(IsWindowEnabled(h) != FALSE);
      w.key("inside");
      w.boolean(inside);
      writeRect(w, "rect", r);
      w.endObject();
    }
    w.endArray();
    w.endObject();
  };
  const auto keys = [&state](std::initializer_list<WPARAM> pressed, bool shift = false) {
    return [&state, pressed, shift] {
      for (const WPARAM key : pressed)
        pressKey(state, key, shift);
    };
  };
  const auto alt = [&state](char letter) { return [&state, letter] { pressAlt(state, letter); }; };
  // The window's own dialog for one step, answered by `answer` once it shows.
  const auto realDialog = [&state](std::function<void(HWND)> answer) {
    answerSystemDialog(std::move(answer));
    state.browseFolder = realDialogs().BrowseFolder;
    state.ui.fileDialog = realDialogs().FileDialog;
  };
  const auto scriptedDialogs = [&state, &options] { installScriptedDialogs(state, options); };
  // Asks the window's save dialog for a report, as the audit does, answered by accepting the
  // suggested name where the dialog opened; the path it gave is the call's answer.
  const auto askReportPath = [&state] {
    const std::string path = state.ui.fileDialog(true, "Guardar informe en una carpeta local",
                                                 "informe_prueba.html", "html");
    record({"fileDialog", "real", "informe_prueba.html|html|save", 0, path});
  };

  if (options.Backup.empty()) {
    step("start", 0);
    // The keyboard alone: Tab and Shift+Tab between the answers, Alt+N answers NO.
    step("tabOnQuestion", 0, {}, keys({VK_TAB, VK_TAB}));
    step("shiftTabOnQuestion", 0, {}, keys({VK_TAB}, /*shift=*/true));
    step("answerNo", 0, {}, alt('n'));
    // Around the capture screen and back to the folder box, and back two with Shift+Tab.
    step("tabOnCapture", 0, {}, keys({VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB}));
    step("shiftTabOnCapture", 0, {}, keys({VK_TAB, VK_TAB}, /*shift=*/true));
    // Escape on the main window, in a box and in the status box, closes nothing.
    step("escape", 0, {}, [&state] {
      SetFocus(state.folderEdit);
      pressKey(state, VK_ESCAPE);
      SetFocus(state.statusEdit);
      pressKey(state, VK_ESCAPE);
    });
    // Alt+E presses "Examinar": the picker (the script's) fills the folder box.
    step("browse", 0, {}, alt('e'));
    // Enter in the folder box starts the screen's action.
    step("capture", 0, {}, [&state] {
      SetFocus(state.folderEdit);
      pressKey(state, VK_RETURN);
    });
    step("export", kCmdExport);
    // The caret at the end of the folder box, as after typing, before the screen changes.
    step("caretAtEnd", 0, {}, [&state] {
      SetFocus(state.folderEdit);
      const int length = GetWindowTextLengthW(state.folderEdit);
      SendMessageW(state.folderEdit, EM_SETSEL, static_cast<WPARAM>(length), length);
    });
    step("changeAnswer", kCmdChangeAnswer);
    // Tab to "SÍ" and Enter presses the button that has the keyboard.
    step("answerYes", 0, {}, keys({VK_TAB, VK_RETURN}));
    step("help", kCmdHelp);
    // The report's dialog, before any report of this run: it opens in Documents.
    step("reportDialogFirst", 0, {}, [&] {
      realDialog(acceptDialog);
      askReportPath();
      scriptedDialogs();
    });
    step("import", kCmdImport);
    step("emptyBefore", 0, {}, [&state] { setText(state.beforeEdit, ""); });
    // The newest capture in one step (Alt+U), then the audit compares with it.
    step("useLatest", 0, {}, alt('u'));
    step("audit", kCmdGo);
    // The report's dialog after a report of this run: it opens in that report's folder.
    step("reportDialogAgain", 0, {}, [&] {
      realDialog(acceptDialog);
      askReportPath();
      scriptedDialogs();
    });
    // The real import dialog opens among the captures: the newest one's name alone picks it.
    step("realImport", 0, {}, [&] {
      const std::string latest = state.view.LatestCapture;
      const std::string name = latest.substr(latest.find_last_of('\\') + 1);
      realDialog([name](HWND dialog) {
        setText(fileNameBox(dialog), name);
        acceptDialog(dialog);
      });
      SendMessageW(state.mainWnd, WM_COMMAND, kCmdImport, 0);
      scriptedDialogs();
    });
    // The real folder picker: the item dialog in folder mode, opened at the folder in the box;
    // the name of a folder inside it chooses that folder.
    step("realBrowse", 0, {}, [&] {
      realDialog([](HWND dialog) {
        setText(fileNameBox(dialog), "custom_components");
        acceptDialog(dialog);
      });
      SendMessageW(state.mainWnd, WM_COMMAND, kCmdBrowse, 0);
      scriptedDialogs();
    });
    // Shrunk below its minimum, the window stops there; maximised, it spreads out.
    step("shrunk", 0, {}, [&state] {
      SetWindowPos(state.mainWnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    });
    step("maximised", 0, {}, [&state] { ShowWindow(state.mainWnd, SW_MAXIMIZE); });
    step("restored", 0, {}, [&state] { ShowWindow(state.mainWnd, SW_RESTORE); });
  } else {
    using enum KeyAnswer;
    step("answerNo", kCmdAnswerNo);
    step("chooseBackup", kCmdChooseBackup);
    step("captureCancelled", kCmdGo, {CloseWindow});
    step("captureEscaped", kCmdGo, {Escape});
    step("captureWrongKey", kCmdGo, {Wrong});
    step("capture", kCmdGo, {Right});
    // "Detener" while the worker waits for the key, its question not yet shown: the question is
    // dropped and the worker let go.
    step("captureStopped", kCmdGo, {Right}, [&state] {
      waitUntilKeyAsked(state);
      SendMessageW(state.mainWnd, WM_COMMAND, static_cast<WPARAM>(kCmdStop), 0);
    });
    step("chooseAgain", kCmdChooseBackup);
    // A character typed at the end of the folder box: the box names a folder again.
    const int length = GetWindowTextLengthW(state.folderEdit);
    SendMessageW(state.folderEdit, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(state.folderEdit, WM_CHAR, L'2', 0);
    step("typedInFolderBox", 0);
    step("captureTypedFolder", kCmdGo, {Right});
    step("changeAnswer", kCmdChangeAnswer);
    step("answerYes", kCmdAnswerYes);
    step("chooseForAudit", kCmdChooseBackup);
    step("import", kCmdImport);
    step("audit", kCmdGo, {Right});
    // The window closed (and the stop confirmed) while the worker waits for the key: it is let
    // go, and the program ends with nothing written. On the capture screen, whose first long
    // step reads the backup.
    step("backToCapture", kCmdChangeAnswer);
    step("answerNoAgain", kCmdAnswerNo);
    step("chooseBeforeClosing", kCmdChooseBackup);
    step("closedWhileReading", kCmdGo, {Right}, [&state] {
      waitUntilKeyAsked(state);
      SendMessageW(state.mainWnd, WM_CLOSE, 0, 0);
    });
  }
  w.endArray();
  w.endObject();

  // A failed write leaves no result file, which the test reports.
  (void)WriteNewFile(options.ResultPath, w.finish());
  SendMessageW(state.mainWnd, WM_CLOSE, 0, 0);
}

} // namespace corvanto
