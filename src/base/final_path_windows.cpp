// The final form of a path on Windows.
// Only Win32 calls and their UTF-8/UTF-16 conversion live here; no rule is decided in this file.
#include "base/final_path.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "base/long_path_windows.h"
#include "base/utf8.h"

namespace corvanto {

namespace {

// The buffer GetFinalPathNameByHandleW fills: the longest path the system handles, in UTF-16
// units.
constexpr DWORD kFinalPathUnits = 32768;

// Closes the handle on every path out of the scope that owns it.
struct HandleCloser {
  HANDLE h;
  ~HandleCloser() { CloseHandle(h); }
};

} // namespace

std::optional<std::string> FinalPathOf(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  const std::wstring w = LongPathW(path);
  const HANDLE h = CreateFileW(w.c_str(), /*access=*/0,
                               /*share=*/FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               /*security=*/nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               /*template=*/nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const HandleCloser close{h};
  std::vector<wchar_t> buf(kFinalPathUnits);
  const DWORD n = GetFinalPathNameByHandleW(h, buf.data(), kFinalPathUnits, /*flags=*/0);
  if (n == 0 || n >= kFinalPathUnits) return std::nullopt;
  std::wstring_view text(buf.data(), n);
  return Utf8FromWide(text.substr(0, text.find(L'\0')));
}

} // namespace corvanto
