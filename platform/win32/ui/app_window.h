#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "app/language.h"
#include "app/views.h"
#include "system/scoped_handle.h"
#include "system/shell_tray.h"
#include "window_proc.h"

namespace kestrovane::win32 {

// The application's own hidden top-level window (class APPLICATION_WINDOW_CLASS). It carries
// the title and the icon of the taskbar button, owns the properties window, and shows the
// button exactly while the properties window is shown or the application is minimised. It is
// also the window of the program's own messages: the tray icon reports to it, the shell
// announces its restart and a later start of the program asks for the window there, its timer
// ticks once a second, and the end of the session reaches it.
class AppWindow {
 public:
  // The tray menu comes in `language`.
  explicit AppWindow(HINSTANCE instance, Language language = Language::Russian);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  HWND Hwnd() const { return window_.Get(); }
  void SetTitle(const std::string& title);

  // From now on the tray's, the shell's and the system's events go to `events`, until Detach,
  // which comes before `events` goes. Before, a later start gets no answer here.
  void Attach(ProgramEvents& events) { events_ = &events; }
  void Detach();
  // ProgramEvents::Tick once a second, also while a menu, a dialog or a message box is open.
  void StartTicking();

  // The tray menu lists the files `tray` was last told: with several, "Открыть папку" and
  // "Копии..." are submenus of their names.
  void SetTray(const ShellTray& tray) { tray_ = &tray; }
  // The properties window: the taskbar button's close command closes it, activating the
  // application activates it, and the tray menu opens with it.
  void SetMainWindow(HWND window) { main_ = window; }
  // The taskbar button comes and goes with the main window.
  void MainWindowShown(bool shown);
  // Minimising the main window minimises the application; the main window is hidden meanwhile
  // and comes back when the taskbar button restores the application.
  void Minimize();

 private:
  friend LRESULT CALLBACK ObjectWindowProc<AppWindow>(HWND, UINT, WPARAM, LPARAM);
  struct Message {
    HWND window;
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
  };
  // A message and its handler; a message of the program's waits for Attach, the window's own
  // are handled from the start.
  struct Route {
    UINT message;
    LRESULT (AppWindow::*handle)(const Message&);
    bool program;
  };

  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT Default(const Message& m);
  LRESULT OnTrayIcon(const Message& m);
  LRESULT OnStartedAgain(const Message& m);
  LRESULT OnCopyData(const Message& m);
  LRESULT OnTaskbarCreated(const Message& m);
  LRESULT OnTimer(const Message& m);
  LRESULT OnQueryEndSession(const Message& m);
  LRESULT OnEndSession(const Message& m);
  LRESULT OnClose(const Message& m);
  LRESULT OnActivate(const Message& m);
  LRESULT OnActivatePopup(const Message& m);
  LRESULT OnSize(const Message& m);
  void ActivatePopup();

  HINSTANCE instance_;
  Language language_;
  std::array<Route, 11> routes_;
  ProgramEvents* events_ = nullptr;
  const ShellTray* tray_ = nullptr;
  HWND main_ = nullptr;
  bool mainHiddenByMinimize_ = false;
  ScopedWindow window_;  // last: its first messages find the routes in place
};

}  // namespace kestrovane::win32
