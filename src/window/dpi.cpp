// Densities from user32 where it has the per-window calls (Windows 10 1607 and later, bound at
// run time so the program still starts on older systems), otherwise from the screen's device
// context.
#include "window/dpi.h"

#include "window/layout.h"

namespace corvanto {

namespace {

template <typename Fn> Fn user32Function(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

int screenDeviceDpi() {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kBaseDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

} // namespace

int SystemDpi() {
  using Fn = UINT(WINAPI*)();
  static const Fn forSystem = user32Function<Fn>("GetDpiForSystem");
  if (forSystem != nullptr) {
    const UINT dpi = forSystem();
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return screenDeviceDpi();
}

int WindowDpi(HWND window) {
  using Fn = UINT(WINAPI*)(HWND);
  static const Fn forWindow = user32Function<Fn>("GetDpiForWindow");
  if (forWindow != nullptr && window != nullptr) {
    const UINT dpi = forWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

} // namespace corvanto
