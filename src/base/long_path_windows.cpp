// The long-path form of a path for the Windows calls.
#include "base/long_path_windows.h"

#include <algorithm>
#include <windows.h>

#include "base/utf8.h"

namespace corvanto {

std::wstring LongPathW(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  if (wide.starts_with(L"\\\\?\\")) return wide;
  // Made absolute first: the prefixed form is taken literally, without a current folder, "." or
  // "..". GetFullPathNameW works on the text alone and asks nothing of the file system.
  const DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (need > 0) {
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), need, full.data(), nullptr);
    if (got > 0 && got < need) {
      full.resize(got);
      wide = std::move(full);
    }
  }
  if (wide.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + wide.substr(2);
  return L"\\\\?\\" + wide;
}

} // namespace corvanto
