#include "ui/win32/dpi.h"

namespace rescase::win32 {

namespace {

// The address of user32's `name`, or nullptr on a Windows without it.
// user32 is loaded in every program with a window, so the handle stays
// valid.
template <class Function>
Function* User32Function(const char* name) {
  static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  // The cast from FARPROC to the real type is how GetProcAddress is used.
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

UINT fallback::SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

BOOL fallback::AdjustWindowRectForDpi(RECT* rect, DWORD style, DWORD exStyle) {
  return AdjustWindowRectEx(rect, style, FALSE, exStyle);
}

UINT SystemDpi() {
  static auto* const getDpiForSystem = User32Function<UINT WINAPI()>("GetDpiForSystem");
  return getDpiForSystem != nullptr ? getDpiForSystem() : fallback::SystemDpi();
}

UINT WindowDpi(HWND window) {
  static auto* const getDpiForWindow = User32Function<UINT WINAPI(HWND)>("GetDpiForWindow");
  const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, DWORD exStyle, UINT dpi) {
  static auto* const adjustForDpi =
      User32Function<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr) return adjustForDpi(rect, style, FALSE, exStyle, dpi);
  return fallback::AdjustWindowRectForDpi(rect, style, exStyle);
}

}  // namespace rescase::win32
