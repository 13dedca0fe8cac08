#pragma once

#include <windows.h>

#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// A message-only window of class `className` (registered on first use) whose messages go to
// `procedure`, with `owner` in its GWLP_USERDATA: the way back to an object on the thread that
// made it, for work done on other threads.
inline ScopedWindow MessageWindow(HINSTANCE instance, const wchar_t* className, WNDPROC procedure,
                                  void* owner) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(instance, className, &wc)) {
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
  }
  ScopedWindow window(CreateWindowExW(0, className, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      instance, nullptr));
  SetWindowLongPtrW(window.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

}  // namespace kestrovane::win32
