#pragma once

// Owning handles for the Windows objects the window side makes (see system/scoped_handle.h),
// so that every one of them is released on every path.

#include <windows.h>

#include "system/scoped_handle.h"

namespace kestrovane::win32 {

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
