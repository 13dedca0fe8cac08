#include "app_window.h"

#include "resource.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kClassName[] = L"" APPLICATION_WINDOW_CLASS;
constexpr UINT kActivatePopup = WM_APP + 1;

}  // namespace

AppWindow::AppWindow(HINSTANCE instance) {
  // The taskbar button shows the application icon.
  RegisterClassOnce(instance, kClassName, &ObjectWindowProc<AppWindow>, L"MAINICON");
  // No area of its own: the window exists for its taskbar button.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  window_.Reset(CreateWindowExW(
      0, kClassName, L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x,
      y, 0, 0, nullptr, nullptr, instance, this));
}

AppWindow::~AppWindow() {
  // The window outlives nothing of this object: it stops calling back before it goes.
  SetWindowLongPtrW(Hwnd(), GWLP_USERDATA, 0);
}

void AppWindow::SetTitle(const std::string& title) {
  SetWindowTextW(Hwnd(), Widen(title).c_str());
}

void AppWindow::MainWindowShown(bool shown) {
  mainHiddenByMinimize_ = false;
  if (!shown) {
    ShowWindow(Hwnd(), SW_HIDE);
  } else if (IsIconic(Hwnd())) {
    ShowWindow(Hwnd(), SW_RESTORE);
  } else {
    ShowWindow(Hwnd(), SW_SHOWNOACTIVATE);
  }
}

void AppWindow::Minimize() {
  ShowWindow(Hwnd(), SW_MINIMIZE);
}

// The application window has no area: whoever activates it (its taskbar button, Alt+Tab) means
// the window it owns, or the dialog or box open above that.
void AppWindow::ActivatePopup() {
  if (IsIconic(Hwnd()) || GetActiveWindow() != Hwnd()) return;
  HWND popup = GetLastActivePopup(Hwnd());
  if (popup == Hwnd()) popup = main_;
  if (popup && IsWindowVisible(popup) && IsWindowEnabled(popup)) SetActiveWindow(popup);
}

LRESULT AppWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The main window ends the program, whichever of the two hears of it first.
      if (main_) SendMessageW(main_, message, wParam, lParam);
      return 0;
    case WM_CLOSE:
      // The taskbar button's close command closes the main window; the program decides the rest.
      if (main_) SendMessageW(main_, WM_CLOSE, 0, 0);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(window, kActivatePopup, 0, 0);
      break;
    case kActivatePopup:
      ActivatePopup();
      return 0;
    case WM_SIZE:
      // Minimised and restored by whatever means: the taskbar button, its menu, the keyboard.
      if (wParam == SIZE_MINIMIZED && main_ && IsWindowVisible(main_)) {
        mainHiddenByMinimize_ = true;
        ShowWindow(main_, SW_HIDE);
      } else if (wParam != SIZE_MINIMIZED && mainHiddenByMinimize_) {
        mainHiddenByMinimize_ = false;
        ShowWindow(main_, SW_SHOW);
        SetForegroundWindow(main_);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kestrovane::win32
