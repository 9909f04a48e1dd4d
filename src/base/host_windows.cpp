// Windows answers to the host questions: the console, LOCALAPPDATA, localtime_s / gmtime_s and
// the shell's "open" verb. Only Win32 calls and their UTF-8/UTF-16 conversion live here.
#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/host.h"
#include "base/utf8.h"

namespace corvanto {

bool IsTerminal(StdStream stream) {
  FILE* f = stream == StdStream::In ? stdin : stream == StdStream::Out ? stdout : stderr;
  return _isatty(_fileno(f)) != 0;
}

std::size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    return 0;
  }
  // The width is that of the visible window, not of the screen buffer; Right and Left are both
  // inclusive, so a window from column 0 to 119 gives 120.
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? static_cast<std::size_t>(width) : 0;
}

std::string LocalAppDataRoot() {
  // The wide form keeps a non-ASCII folder name intact until it is converted to UTF-8; an unset
  // variable gives "".
  const wchar_t* v = _wgetenv(L"LOCALAPPDATA");
  return v == nullptr ? std::string() : Utf8FromWide(v);
}

bool LocalTime(std::time_t t, std::tm& out) {
  return localtime_s(&out, &t) == 0;
}

bool UtcTime(std::time_t t, std::tm& out) {
  return gmtime_s(&out, &t) == 0;
}

std::tm LocalTimeNow() {
  std::tm local{};
  // A failed conversion is not reported; the result then stays all zero.
  LocalTime(std::time(nullptr), local);
  return local;
}

std::uintptr_t OpenWithDesktop(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const HINSTANCE result =
      ShellExecuteW(/*hwnd=*/nullptr, L"open", wide.c_str(),
                    /*parameters=*/nullptr, /*directory=*/nullptr, SW_SHOWNORMAL);
  // The returned HINSTANCE carries only the shell's result code, which is why it is passed on as a
  // number.
  return reinterpret_cast<std::uintptr_t>(result);
}

std::optional<std::string> ReadHiddenLine(const std::string& prompt) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (in == INVALID_HANDLE_VALUE || in == nullptr || GetConsoleMode(in, &mode) == 0) {
    return std::nullopt; // not a console
  }
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  // Line input stays on, so ReadConsoleW returns only once Enter is pressed.
  if (SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT) ==
      0) {
    return std::nullopt;
  }
  std::wstring line;
  wchar_t buf[256];
  bool ended = false;
  // The 4096 cap is checked before each read of up to 256 characters, so the line can exceed it by
  // at most 255.
  while (!ended && line.size() < 4096) {
    DWORD got = 0;
    if (ReadConsoleW(in, buf, 256, &got, /*control=*/nullptr) == 0 || got == 0) {
      break;
    }
    line.append(buf, got);
    ended = line.find(L'\n') != std::wstring::npos;
  }
  // Every path that changed the mode passes here, including a failed read.
  SetConsoleMode(in, mode);
  std::fputs("\n", stderr); // the typed line break was not echoed
  // Enter arrives as "\r\n", so "abc\r\n" becomes "abc"; anything after the first break is
  // dropped.
  if (const auto cut = line.find_first_of(L"\r\n"); cut != std::wstring::npos) {
    line.resize(cut);
  }
  // A read that ended with nothing, such as closed input, gives no line, while Enter alone gives
  // "".
  if (!ended && line.empty()) {
    return std::nullopt;
  }
  return Utf8FromWide(line);
}

} // namespace corvanto
