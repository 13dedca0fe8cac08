#pragma once

// Owning handles for the Windows objects the window side makes, so that every one of them is
// released on every path.

#include <windows.h>

#include <memory>
#include <type_traits>

namespace kestrovane::win32 {

struct WindowDeleter {
  void operator()(HWND window) const { DestroyWindow(window); }
};
struct GdiDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct MenuDeleter {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};

using ScopedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;
using ScopedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;
using ScopedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;
using ScopedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using ScopedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// A screen device context for measuring.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace kestrovane::win32
