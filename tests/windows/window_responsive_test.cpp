// The window while it works: another process starts a capture of a large configuration folder
// through the window's own controls and keeps sending it messages. The window must answer each
// within half a second, show the stages of the scan as they pass, stop the capture at its stop
// button, and on being closed ask whether to stop: a confirmed stop leaves no inventory at all, a
// declined one lets the capture finish.
#include <windows.h>

#include <commctrl.h>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "flows/screen_texts.h"
#include "inventory/inventory.h"
#include "support/config_dir.h"
#include "window/layout.h"
#include "window/main_window.h"
#include "windows/display.h"

namespace corvanto {

using testing_support::ConfigDir;
using testing_support::ReadAll;
namespace json = boost::json;
namespace t = screen_texts;
using Clock = std::chrono::steady_clock;

namespace {

// A message the window leaves unanswered this long counts as a window that does not respond.
constexpr auto kDeaf = std::chrono::milliseconds(500);
constexpr UINT kSendLimitMs = 10000;
constexpr auto kRunLimit = std::chrono::seconds(120);
constexpr const char* kSaved = "CAPTURA ANTERIOR GUARDADA";
constexpr const char* kStopped = "Captura detenida: no se ha guardado ningún inventario.";

// The folder CMake generated for this test, next to the test program.
std::string largeConfig() {
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW(L"large_config", MAX_PATH, full, nullptr);
  return Utf8FromWide(full);
}

// The window program started as its own process, driven from here.
class DrivenWindow {
public:
  DrivenWindow(const std::string& resultPath, bool stopAnswer) {
    std::string exe = CORVANTO_WINDOW_EXE;
    for (char& c : exe)
      if (c == '/') c = '\\';
    std::wstring cmd = WideFromUtf8("\"" + exe + "\" --driven \"" + resultPath + "\" " +
                                    (stopAnswer ? "yes" : "no"));
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    started_ = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &pi_);
    for (int i = 0; started_ && i < 300 && window_ == nullptr; ++i) {
      window_ = findOwnWindow();
      if (window_ == nullptr) Sleep(100);
    }
  }
  ~DrivenWindow() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 1);
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  DrivenWindow(const DrivenWindow&) = delete;
  DrivenWindow& operator=(const DrivenWindow&) = delete;

  HWND window() const { return window_; }
  HWND control(int id) const { return GetDlgItem(window_, id); }

  // How long the window took to answer a message that does nothing.
  Clock::duration ping() const {
    const auto start = Clock::now();
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kSendLimitMs, &answer);
    return Clock::now() - start;
  }

  std::string text(int id) const {
    std::vector<wchar_t> buffer(8192, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(control(id), WM_GETTEXT, buffer.size(),
                        reinterpret_cast<LPARAM>(buffer.data()), SMTO_NORMAL, kSendLimitMs,
                        &copied);
    return Utf8FromWide(buffer.data());
  }

  // The capture screen with `folder` in its folder box, then the capture button.
  void startCapture(const std::string& folder) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window_, WM_COMMAND, kCmdAnswerNo, 0, SMTO_NORMAL, kSendLimitMs, &ignored);
    const std::wstring wide = WideFromUtf8(folder);
    SendMessageTimeoutW(control(kIdFolderEdit), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL, kSendLimitMs,
                        &ignored);
    PostMessageW(window_, WM_COMMAND, kCmdGo, 0);
  }

  // Waits for the program to end by itself; its exit code, or -1.
  int waitForExit() const {
    if (WaitForSingleObject(pi_.hProcess, 120000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<int>(code);
  }

private:
  // The main window of the program started here (another copy may run beside it).
  HWND findOwnWindow() const {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, kMainWindowClass, nullptr)) != nullptr) {
      DWORD pid = 0;
      GetWindowThreadProcessId(found, &pid);
      if (pid == pi_.dwProcessId) return found;
    }
    return nullptr;
  }

  bool started_ = false;
  PROCESS_INFORMATION pi_{};
  HWND window_ = nullptr;
};

std::vector<std::string> inventoriesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PathFromUtf8(folder), ec))
    names.push_back(PathToUtf8(e.path().filename()));
  return names;
}

// The titles of the boxes the program was asked to show, from its result file.
std::vector<std::string> askedTitles(const std::string& resultPath) {
  std::vector<std::string> titles;
  boost::system::error_code ec;
  const json::value root = json::parse(ReadAll(resultPath), ec);
  if (ec) return {"(no result file)"};
  for (const json::value& c : root.at("calls").as_array())
    titles.emplace_back(c.at("kind").as_string().c_str() + std::string(":") +
                        c.at("title").as_string().c_str());
  return titles;
}

struct StatusShown {
  std::string Text;
  bool BarVisible = false;
  bool ActionsEnabled = false;
};

// The texts the status box was given, recorded by the program as it set them.
std::vector<StatusShown> statusesShown(const std::string& resultPath) {
  std::vector<StatusShown> shown;
  boost::system::error_code ec;
  const json::value root = json::parse(ReadAll(resultPath), ec);
  if (ec) return shown;
  for (const json::value& s : root.at("statuses").as_array())
    shown.push_back({s.at("text").as_string().c_str(), s.at("barVisible").as_bool(),
                     s.at("actionsEnabled").as_bool()});
  return shown;
}

class WindowAtWork : public testing::Test {
protected:
  void SetUp() override {
    if (WindowsCannotBeShown())
      GTEST_SKIP() << "no display for windows (tools/test-windows.sh starts one)";
    ASSERT_TRUE(std::filesystem::is_directory(PathFromUtf8(largeConfig()))) << largeConfig();
    const std::wstring appData = WideFromUtf8(appData_.root());
    SetEnvironmentVariableW(L"LOCALAPPDATA", appData.c_str());
  }

  std::string appFolder() const { return appData_.path("QuillmereHub/Corvanto"); }
  std::string resultPath() const { return results_.path("driven.json"); }

  // Waits until the capture's scan shows its progress bar.
  static bool waitForScan(const DrivenWindow& w) {
    for (const auto end = Clock::now() + kRunLimit; Clock::now() < end; Sleep(10))
      if (IsWindowVisible(w.control(kIdProgressBar))) return true;
    return false;
  }

  ConfigDir appData_, results_;
};

TEST_F(WindowAtWork, AnswersThroughoutACaptureAndShowsItsStages) {
  DrivenWindow w(resultPath(), true);
  ASSERT_NE(w.window(), nullptr);
  w.startCapture(largeConfig());

  Clock::duration slowest{};
  std::string status;
  for (const auto end = Clock::now() + kRunLimit; Clock::now() < end; Sleep(20)) {
    slowest = std::max(slowest, w.ping());
    status = w.text(kIdStatusEdit);
    if (status.rfind(kSaved, 0) == 0) break;
  }
  ASSERT_EQ(status.rfind(kSaved, 0), 0u) << status;
  EXPECT_LT(slowest, kDeaf)
      << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()
      << " ms without an answer";

  // Done: the bar is gone and the buttons are back.
  EXPECT_FALSE(IsWindowVisible(w.control(kIdProgressBar)));
  EXPECT_TRUE(IsWindowEnabled(w.control(kCmdGo)));
  EXPECT_TRUE(IsWindowVisible(w.control(kCmdExport)));

  // Closed when idle: no question.
  PostMessageW(w.window(), WM_CLOSE, 0, 0);
  ASSERT_EQ(w.waitForExit(), 0);
  EXPECT_TRUE(askedTitles(resultPath()).empty())
      << testing::PrintToString(askedTitles(resultPath()));
  const std::vector<std::string> saved = inventoriesIn(appFolder());
  ASSERT_EQ(saved.size(), 1u) << appData_.listing();
  EXPECT_FALSE(Failed(LoadSnapshotUnchecked(appFolder() + "\\" + saved[0]).Err));

  // Every progress line the window showed, as it set it: with the bar moving and the actions off,
  // naming a stage of the scan. How many lines a run shows depends on the machine's speed.
  std::set<std::string> stages;
  std::size_t progressLines = 0;
  for (const StatusShown& shown : statusesShown(resultPath())) {
    const std::size_t at = shown.Text.find(t::kStagePrefix);
    if (at == std::string::npos) continue;
    ++progressLines;
    EXPECT_TRUE(shown.BarVisible) << shown.Text;
    EXPECT_FALSE(shown.ActionsEnabled) << shown.Text;
    const std::string line = shown.Text.substr(at + std::string_view(t::kStagePrefix).size());
    if (const std::size_t dots = line.find("... "); dots != std::string::npos)
      stages.insert(line.substr(0, dots));
  }
  std::printf("slowest answer: %lld ms; progress lines shown: %zu; stages named: %zu\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()),
              progressLines, stages.size());
  EXPECT_GE(stages.size(), 1u);
}

TEST_F(WindowAtWork, TheStopButtonEndsTheCaptureAndLeavesNoInventory) {
  DrivenWindow w(resultPath(), true);
  ASSERT_NE(w.window(), nullptr);
  w.startCapture(largeConfig());
  ASSERT_TRUE(waitForScan(w));
  // The stop button stands where the export button would be.
  EXPECT_TRUE(IsWindowVisible(w.control(kCmdStop)));
  EXPECT_TRUE(IsWindowEnabled(w.control(kCmdStop)));
  EXPECT_FALSE(IsWindowVisible(w.control(kCmdExport)));
  PostMessageW(w.window(), WM_COMMAND, kCmdStop, 0);
  const auto stoppedAt = Clock::now();

  std::string status;
  for (const auto end = Clock::now() + kRunLimit; Clock::now() < end; Sleep(20)) {
    status = w.text(kIdStatusEdit);
    if (status == kStopped || status.rfind(kSaved, 0) == 0) break;
  }
  ASSERT_EQ(status, kStopped);
  std::printf(
      "stopped after: %lld ms\n",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stoppedAt).count()));
  // Answered once the step that wrote the status has returned, so the controls are settled.
  w.ping();
  EXPECT_FALSE(IsWindowVisible(w.control(kIdProgressBar)));
  EXPECT_FALSE(IsWindowVisible(w.control(kCmdStop)));
  EXPECT_TRUE(IsWindowEnabled(w.control(kCmdGo)));
  EXPECT_FALSE(IsWindowVisible(w.control(kCmdExport)));
  EXPECT_TRUE(inventoriesIn(appFolder()).empty()) << appData_.listing();

  // Nothing runs any more: closed without a question.
  PostMessageW(w.window(), WM_CLOSE, 0, 0);
  ASSERT_EQ(w.waitForExit(), 0);
  EXPECT_TRUE(askedTitles(resultPath()).empty())
      << testing::PrintToString(askedTitles(resultPath()));
}

TEST_F(WindowAtWork, ClosingDuringACaptureAndStoppingLeavesNoInventory) {
  DrivenWindow w(resultPath(), true);
  ASSERT_NE(w.window(), nullptr);
  w.startCapture(largeConfig());
  ASSERT_TRUE(waitForScan(w));
  PostMessageW(w.window(), WM_CLOSE, 0, 0);
  ASSERT_EQ(w.waitForExit(), 0);

  EXPECT_EQ(askedTitles(resultPath()),
            std::vector<std::string>{std::string("askYesNo:") + t::kStopTitle});
  EXPECT_TRUE(inventoriesIn(appFolder()).empty()) << appData_.listing();
}

TEST_F(WindowAtWork, ClosingDuringACaptureAndGoingOnLetsItFinish) {
  DrivenWindow w(resultPath(), false);
  ASSERT_NE(w.window(), nullptr);
  w.startCapture(largeConfig());
  ASSERT_TRUE(waitForScan(w));
  PostMessageW(w.window(), WM_CLOSE, 0, 0);

  std::string status;
  for (const auto end = Clock::now() + kRunLimit; Clock::now() < end; Sleep(50)) {
    status = w.text(kIdStatusEdit);
    if (status.rfind(kSaved, 0) == 0) break;
  }
  EXPECT_EQ(status.rfind(kSaved, 0), 0u) << status;
  EXPECT_EQ(inventoriesIn(appFolder()).size(), 1u) << appData_.listing();

  PostMessageW(w.window(), WM_CLOSE, 0, 0);
  ASSERT_EQ(w.waitForExit(), 0);
  EXPECT_EQ(askedTitles(resultPath()),
            std::vector<std::string>{std::string("askYesNo:") + t::kStopTitle});
}

} // namespace

} // namespace corvanto
