#include "app_window.h"

#include <string>
#include <vector>

#include "resource.h"
#include "resources.h"
#include "scoped.h"
#include "single_instance.h"
#include "system/shell_tray.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kClassName[] = L"" APPLICATION_WINDOW_CLASS;
constexpr UINT kActivatePopup = WM_APP + 1;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMilliseconds = 1000;

// Turns the item `command` into a submenu of `files`, keeping its text; file i's command is
// `first` + i. A name's "&" is shown, not taken for the mark of a key.
void ListFiles(HMENU menu, UINT command, UINT first, const std::vector<std::string>& files) {
  HMENU list = CreatePopupMenu();
  if (!list) return;
  for (std::size_t i = 0; i < files.size() && i < IDM_FILES_RANGE; ++i) {
    std::wstring name;
    for (const wchar_t c : Widen(files[i])) name.append(c == L'&' ? 2 : 1, c);
    AppendMenuW(list, MF_STRING, first + i, name.c_str());
  }
  wchar_t text[128] = {};
  GetMenuStringW(menu, command, text, 128, MF_BYCOMMAND);
  if (!ModifyMenuW(menu, command, MF_BYCOMMAND | MF_POPUP | MF_STRING,
                   reinterpret_cast<UINT_PTR>(list), text)) {
    DestroyMenu(list);
  }
}

// The tray menu at `at`, owned by `owner`; the command chosen, or 0.
UINT ChooseFromTrayMenu(HINSTANCE instance, Language language, HWND owner, POINT at,
                        const std::vector<std::string>& files) {
  const ScopedMenu menu{LoadMenuInLanguage(instance, IDM_TRAY, language)};
  if (!menu) return 0;
  if (files.size() > 1) {
    // Destroyed with the menu, as submenus are.
    ListFiles(menu.Get(), IDM_OPEN_FOLDER, IDM_OPEN_FOLDER_FILE, files);
    ListFiles(menu.Get(), IDM_VERSIONS, IDM_VERSIONS_FILE, files);
  }
  // Windows documents this pair for notification-area menus: without the window in the
  // foreground the menu does not close when the user clicks elsewhere, and without the null
  // message it would close at once the next time it is opened.
  SetForegroundWindow(owner);
  const auto chosen = static_cast<UINT>(TrackPopupMenu(
      GetSubMenu(menu.Get(), 0), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
      at.x, at.y, 0, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  return chosen;
}

}  // namespace

AppWindow::AppWindow(HINSTANCE instance, Language language)
    : instance_(instance),
      language_(language),
      routes_{{
          // A registered number that could not be had is 0, which no message has.
          {kTrayCallbackMessage, &AppWindow::OnTrayIcon, true},
          {StartedAgainMessage(), &AppWindow::OnStartedAgain, true},
          {WM_COPYDATA, &AppWindow::OnCopyData, true},
          {RegisterWindowMessageW(L"TaskbarCreated"), &AppWindow::OnTaskbarCreated, true},
          {WM_TIMER, &AppWindow::OnTimer, true},
          {WM_QUERYENDSESSION, &AppWindow::OnQueryEndSession, false},
          {WM_ENDSESSION, &AppWindow::OnEndSession, true},
          {WM_CLOSE, &AppWindow::OnClose, false},
          {WM_ACTIVATE, &AppWindow::OnActivate, false},
          {kActivatePopup, &AppWindow::OnActivatePopup, false},
          {WM_SIZE, &AppWindow::OnSize, false},
      }} {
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

void AppWindow::Detach() {
  KillTimer(Hwnd(), kTickTimer);
  events_ = nullptr;
}

void AppWindow::StartTicking() {
  // A timer of the window: menus, dialogs and message boxes dispatch its ticks too.
  SetTimer(Hwnd(), kTickTimer, kTickMilliseconds, nullptr);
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
  const Message m{window, message, wParam, lParam};
  for (const Route& route : routes_) {
    if (route.message != message || route.message == 0) continue;
    if (route.program && !events_) break;
    return (this->*route.handle)(m);
  }
  return Default(m);
}

LRESULT AppWindow::Default(const Message& m) {
  return DefWindowProcW(m.window, m.id, m.wParam, m.lParam);
}

LRESULT AppWindow::OnTrayIcon(const Message& m) {
  // The mouse message in lParam; the shell reports more than the mouse with this number.
  switch (m.lParam) {
    case WM_LBUTTONDBLCLK:
      events_->ShowProperties();
      return 0;
    case WM_RBUTTONDOWN:
      break;
    default:
      return 0;
  }
  POINT at{};
  GetCursorPos(&at);
  // The menu goes with the properties window, which has the foreground with it and takes the
  // keyboard back once it closes, whether shown or not.
  const std::vector<std::string> none;
  const UINT chosen = ChooseFromTrayMenu(instance_, language_, main_ ? main_ : m.window, at,
                                         tray_ ? tray_->Files() : none);
  if (chosen >= IDM_OPEN_FOLDER_FILE && chosen < IDM_OPEN_FOLDER_FILE + IDM_FILES_RANGE) {
    events_->OpenFolder(chosen - IDM_OPEN_FOLDER_FILE);
    return 0;
  }
  if (chosen >= IDM_VERSIONS_FILE && chosen < IDM_VERSIONS_FILE + IDM_FILES_RANGE) {
    events_->ShowVersions(chosen - IDM_VERSIONS_FILE);
    return 0;
  }
  switch (chosen) {
    case IDM_BACKUP_NOW:
      events_->BackupNow();
      break;
    case IDM_PROPERTIES:
      events_->ShowProperties();
      break;
    case IDM_OPEN_FOLDER:
      events_->OpenFolder(0);
      break;
    case IDM_VERSIONS:
      events_->ShowVersions(0);
      break;
    case IDM_QUIT:
      events_->Quit();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT AppWindow::OnStartedAgain(const Message& m) {
  // A later start of the program asks whether we run, before it hands us its command.
  return m.wParam == kAreYouRunning ? kRunningAnswer : 0;
}

LRESULT AppWindow::OnCopyData(const Message& m) {
  // A later start's command: carried out, then answered to the window it names.
  const std::optional<std::string> request =
      ReadRequest(*reinterpret_cast<const COPYDATASTRUCT*>(m.lParam));
  // Windows hands it over whenever this thread waits on a message it sent itself, as the tray
  // icon's does under Wine, even before the settings are read: not taken then, the asker tries
  // again.
  if (!request || !events_->TakesCommands()) return FALSE;
  SendAnswer(reinterpret_cast<HWND>(m.wParam), m.window, events_->Answer(*request));
  return kRunningAnswer;
}

LRESULT AppWindow::OnTaskbarCreated(const Message&) {
  events_->TrayRestarted();
  return 0;
}

LRESULT AppWindow::OnTimer(const Message& m) {
  if (m.wParam != kTickTimer) return Default(m);
  events_->Tick();
  return 0;
}

LRESULT AppWindow::OnQueryEndSession(const Message&) {
  return TRUE;
}

LRESULT AppWindow::OnEndSession(const Message& m) {
  // Log-off or shut-down: the process ends here, and nothing of the program runs on.
  if (m.wParam) {
    events_->SessionEnding();
    ExitProcess(0);
  }
  return 0;
}

LRESULT AppWindow::OnClose(const Message&) {
  // The taskbar button's close command closes the main window; the program decides the rest.
  if (main_) SendMessageW(main_, WM_CLOSE, 0, 0);
  return 0;
}

LRESULT AppWindow::OnActivate(const Message& m) {
  if (LOWORD(m.wParam) != WA_INACTIVE) PostMessageW(m.window, kActivatePopup, 0, 0);
  return Default(m);
}

LRESULT AppWindow::OnActivatePopup(const Message&) {
  ActivatePopup();
  return 0;
}

LRESULT AppWindow::OnSize(const Message& m) {
  // Minimised and restored by whatever means: the taskbar button, its menu, the keyboard.
  if (m.wParam == SIZE_MINIMIZED && main_ && IsWindowVisible(main_)) {
    mainHiddenByMinimize_ = true;
    ShowWindow(main_, SW_HIDE);
  } else if (m.wParam != SIZE_MINIMIZED && mainHiddenByMinimize_) {
    mainHiddenByMinimize_ = false;
    ShowWindow(main_, SW_SHOW);
    SetForegroundWindow(main_);
  }
  return Default(m);
}

}  // namespace kestrovane::win32
