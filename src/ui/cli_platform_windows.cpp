// Windows side of the command-line front end: the console, LOCALAPPDATA, localtime_s and the
// shell's "open" verb. Only Win32 calls and their UTF-8/UTF-16 conversion live here.
#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "ui/cli_platform.h"

bool IsTerminal(CliStream stream) {
  FILE* f = stream == CliStream::In ? stdin : stream == CliStream::Out ? stdout : stderr;
  return _isatty(_fileno(f)) != 0;
}

std::string LocalAppDataRoot() {
  const wchar_t* v = _wgetenv(L"LOCALAPPDATA");
  return v == nullptr ? std::string() : Utf8FromWide(v);
}

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

std::uintptr_t OpenWithDesktop(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const HINSTANCE result =
      ShellExecuteW(/*hwnd=*/nullptr, L"open", wide.c_str(),
                    /*parameters=*/nullptr, /*directory=*/nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<std::uintptr_t>(result);
}
