#pragma once
// The window's dpi on every Windows from 7 SP1 on. The per-monitor calls
// (Windows 10 version 1607) are looked up in user32 at run time; where they
// are missing the process is system-dpi aware at most (the manifest's
// "true/pm" reads as "true" there), every window has the system's dpi, and
// the classic calls give the same answers.

#include <windows.h>

namespace rescase::win32 {

// The system's dpi: GetDpiForSystem, or the screen's LOGPIXELSX.
UINT SystemDpi();

// The dpi of the monitor that `window` is on: GetDpiForWindow, or the
// system's.
UINT WindowDpi(HWND window);

// Grows `rect` from a client area to the frame of a window of that style
// at `dpi`: AdjustWindowRectExForDpi, or AdjustWindowRectEx, whose frame is
// the system's dpi, the only one there is without the per-monitor calls.
BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, DWORD exStyle, UINT dpi);

// What the calls above fall back on without the per-monitor calls, for the
// tests to hold against them.
namespace fallback {
UINT SystemDpi();
BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, DWORD exStyle);
}  // namespace fallback

}  // namespace rescase::win32
