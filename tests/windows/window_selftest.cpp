// A test-only run of the window: the buttons are pressed through WM_COMMAND, every box and dialog
// is answered from a script and recorded, and what each screen showed goes to a JSON file.
#include "windows/window_selftest.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/file_io.h"
#include "base/json_writer.h"
#include "base/utf8.h"
#include "flows/flows.h"
#include "flows/screen_texts.h"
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
  if (argc == 5 && std::wstring_view(argv[1]) == L"--selftest")
    options = SelftestOptions{false, Utf8FromWide(argv[2]), Utf8FromWide(argv[3]),
                              Utf8FromWide(argv[4]), true};
  else if (argc == 4 && std::wstring_view(argv[1]) == L"--driven")
    options =
        SelftestOptions{true, Utf8FromWide(argv[2]), "", "", std::wstring_view(argv[3]) == L"yes"};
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
  // The open dialog picks the inventory of the last capture; the save dialog puts the suggested
  // name in the report folder.
  state.ui.fileDialog = [&state, options](bool save, const std::string& title,
                                          const std::string& filename, const std::string& ext) {
    const std::string answer =
        save ? WithDefaultExtension(joinPath(options.ReportFolder, filename), ext)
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
  (void)CreateNewFile(options.ResultPath, w.finish());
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
  // Presses `command` (0: none) and records the calls it made and every control afterwards.
  const auto step = [&](const char* name, int command) {
    pendingCalls().clear();
    if (command != 0) SendMessageW(state.mainWnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
    waitForAction(state);
    w.beginObject();
    w.key("name");
    w.string(name);
    writeCalls(w);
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
  w.endArray();
  w.endObject();

  // A failed write leaves no result file, which the test reports.
  (void)CreateNewFile(options.ResultPath, w.finish());
  SendMessageW(state.mainWnd, WM_CLOSE, 0, 0);
}

} // namespace corvanto
