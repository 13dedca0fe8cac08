#pragma once

#include <windows.h>

namespace kestrovane::win32 {

// The window procedure of a class whose windows belong to objects: the object passed as the
// creation parameter receives every message from WM_NCCREATE on, through its Handle method.
template <class Owner>
LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!owner) return DefWindowProcW(window, message, wParam, lParam);
  return owner->Handle(window, message, wParam, lParam);
}

}  // namespace kestrovane::win32
