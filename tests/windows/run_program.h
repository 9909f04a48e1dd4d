// Runs a program of the build as its own process and waits for it, for tests that check what a
// whole run of it left behind.
#pragma once

#include <windows.h>

#include <string>

#include "base/utf8.h"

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

} // namespace corvanto
