#pragma once

#include <windows.h>

#include <string>

#include "system/scoped_handle.h"
#include "window_proc.h"

namespace kestrovane::win32 {

// The application's own hidden top-level window (class APPLICATION_WINDOW_CLASS): it carries
// the title and the icon of the taskbar button, owns the properties window, and shows the
// button exactly while the properties window is shown or the application is minimised.
class AppWindow {
 public:
  explicit AppWindow(HINSTANCE instance);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  HWND Hwnd() const { return window_.Get(); }
  void SetTitle(const std::string& title);

  // The properties window: the taskbar button's close command closes it, activating the
  // application activates it, and the end of the session reaches it.
  void SetMainWindow(HWND window) { main_ = window; }
  // The taskbar button comes and goes with the main window.
  void MainWindowShown(bool shown);
  // Minimising the main window minimises the application; the main window is hidden meanwhile
  // and comes back when the taskbar button restores the application.
  void Minimize();

 private:
  friend LRESULT CALLBACK ObjectWindowProc<AppWindow>(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void ActivatePopup();

  ScopedWindow window_;
  HWND main_ = nullptr;
  bool mainHiddenByMinimize_ = false;
};

}  // namespace kestrovane::win32
