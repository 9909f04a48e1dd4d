// Windows error codes turned into short UTF-8 texts.
// Only Win32 calls and their UTF-8/UTF-16 conversion live here; no rule is decided in this file.
#include "base/win_error.h"

#include <windows.h>

#include "base/utf8.h"

namespace corvanto {

std::string WindowsErrorText(unsigned long code) {
  wchar_t buf[512];
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 /*source=*/nullptr, code, /*language=*/0, buf,
                                 sizeof(buf) / sizeof(buf[0]), /*arguments=*/nullptr);
  std::string text = Utf8FromWide(std::wstring_view(buf, n));
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

} // namespace corvanto
