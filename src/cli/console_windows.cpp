// The standard streams on Windows: a console is written in UTF-16 with WriteConsoleW, since the
// bytes of UTF-8 would be read in its code page (850 in a Spanish cmd) and the accents garbled;
// a redirected stream gets the UTF-8 bytes.
// Only Win32 calls and their UTF-8/UTF-16 conversion live here; no rule is decided in this file.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/utf8.h"
#include "cli/console.h"

namespace corvanto {

namespace {

// How many UTF-16 units one call hands to the console: older consoles refuse large writes.
constexpr std::size_t kConsoleChunk = 8192;

HANDLE handleOf(StdStream stream) {
  return GetStdHandle(stream == StdStream::Err ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

bool isConsole(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// The bytes of a UTF-8 sequence that the last write to a console left unfinished.
std::string& pendingOf(StdStream stream) {
  static std::string out;
  static std::string err;
  return stream == StdStream::Err ? err : out;
}

bool writeConsole(HANDLE h, const std::wstring& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t n = std::min(kConsoleChunk, text.size() - done);
    // A surrogate pair stays in one piece.
    if (n < text.size() - done && text[done + n - 1] >= 0xD800 && text[done + n - 1] <= 0xDBFF) {
      --n;
    }
    DWORD written = 0;
    if (WriteConsoleW(h, text.data() + done, static_cast<DWORD>(n), &written,
                      /*reserved=*/nullptr) == 0 ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

} // namespace

bool WriteStream(StdStream stream, std::string_view text) {
  std::FILE* f = stream == StdStream::Err ? stderr : stdout;
  const HANDLE h = handleOf(stream);
  if (!isConsole(h)) {
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fflush(f) == 0 && written;
  }
  // Whatever the C library still holds for the stream goes first.
  std::fflush(f);
  std::string& pending = pendingOf(stream);
  pending.append(text);
  const std::size_t complete = CompleteUtf8Length(pending);
  const std::wstring wide = WideFromUtf8(std::string_view(pending).substr(0, complete));
  pending.erase(0, complete);
  return writeConsole(h, wide);
}

void ClearTerminal() {
  const HANDLE h = handleOf(StdStream::Out);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!isConsole(h) || GetConsoleScreenBufferInfo(h, &info) == 0) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD home{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterW(h, L' ', cells, home, &done);
  FillConsoleOutputAttribute(h, info.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(h, home);
}

} // namespace corvanto
