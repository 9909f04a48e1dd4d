// The pixel density the window is drawn at. The program declares itself per-monitor aware in its
// manifest, so Windows draws nothing scaled for it: it lays itself out at the density it is given.
#pragma once

#include <windows.h>

namespace corvanto {

// Sent when the window moves to a screen of another density or the user changes the scaling;
// the low word of wParam is the new density, lParam the suggested window rectangle.
inline constexpr UINT kDpiChangedMessage = 0x02E0;

// The density of the primary screen, where the window opens; 96 where the system cannot tell.
int SystemDpi();

// The density of the screen `window` is on; the system density where the system cannot tell
// (Windows before 10 has no per-window density).
int WindowDpi(HWND window);

} // namespace corvanto
