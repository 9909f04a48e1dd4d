// The window's remembered folder, in HKEY_CURRENT_USER. Only Win32 registry calls and their
// UTF-8/UTF-16 conversion live here.
#include "window/settings.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace corvanto {

namespace {

constexpr const wchar_t* kFolderValue = L"CarpetaConfig";
// A path is at most 32,767 units and its NUL; a longer value is not a folder this window wrote.
constexpr DWORD kMaxValueBytes = 32768 * sizeof(wchar_t);

} // namespace

std::string RememberedFolder(const std::wstring& key) {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), kFolderValue, RRF_RT_REG_SZ, nullptr, nullptr,
                   &bytes) != ERROR_SUCCESS ||
      bytes == 0 || bytes > kMaxValueBytes)
    return {};
  std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), kFolderValue, RRF_RT_REG_SZ, nullptr,
                   value.data(), &bytes) != ERROR_SUCCESS)
    return {};
  return Utf8FromWide(std::wstring_view(value.data()));
}

bool RememberFolder(const std::string& folder, const std::wstring& key) {
  const std::wstring value = WideFromUtf8(folder);
  const std::wstring_view text(value.c_str()); // up to a NUL the text may hold
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  if (bytes > kMaxValueBytes) return false;
  return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), kFolderValue, REG_SZ, value.c_str(),
                         bytes) == ERROR_SUCCESS;
}

} // namespace corvanto
