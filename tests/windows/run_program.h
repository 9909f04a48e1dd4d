// Runs a program of the build as its own process and waits for it, for tests that check what a
// whole run of it left behind.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/utf8.h"
#include "windows/display.h"

namespace corvanto {

// Starts `commandLine` and waits up to `limitMs`; the exit code, or -1 when it could not run to the
// end (a program still running then is ended).
inline int RunProgram(const std::string& commandLine, DWORD limitMs) {
  std::wstring cmd = WideFromUtf8(commandLine);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, limitMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  else
    TerminateProcess(pi.hProcess, 1); // a box that was shown for real would wait forever
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

// The path of a program of the build, as the command line takes it.
inline std::string WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A suite whose tests share one run of a program: `Record` holds what the run left behind
// (`failure`, why it gave nothing to check, and its `steps` by name) and `RunOnce` makes it before
// the first test. Without a display the suite is skipped.
template <class Record, void (*RunOnce)(Record&)> class SharedProgramRun : public testing::Test {
protected:
  using Step = typename decltype(Record::steps)::mapped_type;

  static void SetUpTestSuite() {
    if (WindowsCannotBeShown()) return;
    run_ = std::make_unique<Record>();
    RunOnce(*run_);
  }
  static void TearDownTestSuite() { run_.reset(); }

  void SetUp() override {
    if (WindowsCannotBeShown())
      GTEST_SKIP() << "no display for windows (tools/test-windows.sh starts one)";
    ASSERT_TRUE(run_->failure.empty()) << run_->failure;
  }

  // The step of that name; an empty one, and a failure, when the run has none.
  const Step& step(const std::string& name) {
    const auto it = run_->steps.find(name);
    EXPECT_NE(it, run_->steps.end()) << name;
    static const Step none;
    return it == run_->steps.end() ? none : it->second;
  }

  static inline std::unique_ptr<Record> run_;
};

} // namespace corvanto
