// Whether window tests can run: Windows always has a desktop; Wine needs an X display.
#pragma once

#include <windows.h>

namespace corvanto {

inline bool WindowsCannotBeShown() {
  // Only Wine's ntdll exports wine_get_version.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const bool wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  return wine && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0;
}

} // namespace corvanto
