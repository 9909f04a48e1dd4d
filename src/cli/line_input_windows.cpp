// Typed lines on Windows: a console edits the line itself (arrow keys, its own history) and is
// read in UTF-16, so accents arrive whatever its code page; other input is read as it comes.
// Only Win32 calls and their UTF-8/UTF-16 conversion live here; no rule is decided in this file.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "cli/console.h"
#include "cli/line_input.h"

namespace corvanto {

namespace {

constexpr std::size_t kMaxInputLine = 64 * 1024;

} // namespace

std::optional<std::string> ReadTypedLine(std::string_view prompt, InputKind /*kind*/,
                                         StdStream stream) {
  WriteStream(stream, prompt);
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (in == nullptr || in == INVALID_HANDLE_VALUE || GetConsoleMode(in, &mode) == 0) {
    return ReadInputLine();
  }
  std::wstring line;
  wchar_t buffer[256];
  bool ended = false;
  while (!ended) {
    DWORD got = 0;
    if (ReadConsoleW(in, buffer, 256, &got, /*control=*/nullptr) == 0 || got == 0) break;
    line.append(buffer, got);
    ended = line.find(L'\n') != std::wstring::npos;
    if (line.size() > kMaxInputLine) line.resize(kMaxInputLine);
  }
  // Ctrl+Z at the start of a line is the console's end of input.
  if (line.empty() || line.front() == 0x1A) return std::nullopt;
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
    line.pop_back();
  return Utf8FromWide(line);
}

std::string HomeFolder() {
  const wchar_t* home = _wgetenv(L"USERPROFILE");
  return home == nullptr ? std::string() : Utf8FromWide(home);
}

} // namespace corvanto
