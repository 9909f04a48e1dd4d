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

} // namespace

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
  }
  LocalFree(argv);
  return options;
}

void installSelftestUi(WindowState& state, const SelftestOptions& options) {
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
  state.ui.openPage = [](const std::string& path) {
    record({"openPage", "", path, 0, "31"});
    return kNoAssociation;
  };
  state.browseFolder = [options] {
    record({"browseFolder", "", "", 0, options.ConfigFolder});
    return options.ConfigFolder;
  };
  // The real key dialog, answered from the script once it is shown.
  state.keyDialogShown = [&state, options](HWND dialog) {
    answerKeyDialog(state, options, dialog);
  };
}

namespace {

// Runs the window's messages until the action started by the last command has ended; its long
// steps report back through them.
void waitForAction(const WindowState& state) {
  MSG message;
  while (state.busy) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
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

void runSelftest(WindowState& state, const SelftestOptions& options) {
  RECT client{};
  GetClientRect(state.mainWnd, &client);
  RECT frame{};
  GetWindowRect(state.mainWnd, &frame);

  JsonWriter w;
  w.beginObject();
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
  w.endObject();

  w.key("steps");
  w.beginArray();
  // Presses `command` (0: none), the key dialogs it shows answered with `keys`, does `meanwhile`
  // at once while the action runs, and records the calls it made and every control afterwards.
  const auto step = [&](const char* name, int command, std::deque<KeyAnswer> keys = {},
                        const std::function<void()>& meanwhile = {}) {
    pendingCalls().clear();
    keyDialogsSeen().clear();
    keyAnswers() = std::move(keys);
    if (command != 0) SendMessageW(state.mainWnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
    if (meanwhile) meanwhile();
    waitForAction(state);
    w.beginObject();
    w.key("name");
    w.string(name);
    writeCalls(w);
    writeKeyDialogs(w);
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
      w.key("inside");
      w.boolean(inside);
      w.endObject();
    }
    w.endArray();
    w.endObject();
  };

  if (options.Backup.empty()) {
    step("start", 0);
    step("answerNo", kCmdAnswerNo);
    step("browse", kCmdBrowse);
    step("capture", kCmdGo);
    step("export", kCmdExport);
    step("changeAnswer", kCmdChangeAnswer);
    step("answerYes", kCmdAnswerYes);
    step("help", kCmdHelp);
    step("import", kCmdImport);
    step("audit", kCmdGo);
  } else {
    using enum KeyAnswer;
    step("answerNo", kCmdAnswerNo);
    step("chooseBackup", kCmdChooseBackup);
    step("captureCancelled", kCmdGo, {CloseWindow});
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
