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

// Registers one of the program's window classes, with the icon resource `icon` and `extraBytes`
// per window; a class registered before stays as it is.
inline void RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                              const wchar_t* icon, int extraBytes = 0) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = extraBytes;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, icon);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace kestrovane::win32
