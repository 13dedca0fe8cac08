#include "form_window.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "control_peers.h"
#include "system/utf.h"
#include "ui/tray.h"
#include "window_text.h"

namespace kestrovane::win32 {
namespace {

DWORD FormStyle(const TForm& form) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION;
  if (form.SystemMenu) style |= WS_SYSMENU;
  if (form.MinimizeBox) style |= WS_MINIMIZEBOX;
  if (form.MaximizeBox) style |= WS_MAXIMIZEBOX;
  if (form.BorderStyle == TBorderStyle::Sizeable) style |= WS_THICKFRAME;
  return style;
}

DWORD FormExStyle(const TForm& form) {
  return form.StayOnTop ? WS_EX_TOPMOST : 0;
}

void RegisterClassOnce(HINSTANCE instance, const std::wstring& name, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, name.c_str(), &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = name.c_str();
  RegisterClassExW(&wc);
}

int ScreenDpi() {
  ScreenDc dc;
  return GetDeviceCaps(dc.get(), LOGPIXELSY);
}

// A shortcut's start state (minimised, maximised) applies to the first showing of the window.
int StartupShowCommand() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
}

}  // namespace

FormWindow::FormWindow(TForm& form, HINSTANCE instance, AppWindow& application, UINT taskbarCreated,
                       const std::function<void()>& onTrayRestarted)
    : form_(form),
      instance_(instance),
      application_(application),
      taskbarCreated_(taskbarCreated),
      onTrayRestarted_(onTrayRestarted),
      dpi_(ScreenDpi()) {
  const std::wstring className = L"T" + Widen(form.Name());
  RegisterClassOnce(instance, className, &ObjectWindowProc<FormWindow>);

  // The window's texts are Russian: asking for the Cyrillic character set picks the Cyrillic
  // variant of the font, or a font that has the letters, whatever the system's code page is.
  font_.Reset(CreateFontW(Scale(form.Font.Height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                          RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, Widen(form.Font.Name).c_str()));

  const DWORD style = FormStyle(form);
  const DWORD exStyle = FormExStyle(form);
  RECT outer{0, 0, Scale(form.Bounds.Width), Scale(form.Bounds.Height)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  // Hidden, where the system places new windows; the core moves it to its stored place.
  window_.Reset(CreateWindowExW(exStyle, className.c_str(), Widen(form.Caption()).c_str(), style,
                                CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                                outer.bottom - outer.top, application.Hwnd(), nullptr, instance,
                                this));
  application.SetMainWindow(Hwnd());

  if (form.ShowHint) {
    tooltip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr,
                                   instance, nullptr));
  }
  ReportPosition();
}

FormWindow::~FormWindow() {
  // The window's last messages must not reach a form that is going away.
  SetWindowLongPtrW(Hwnd(), GWLP_USERDATA, 0);
  application_.SetMainWindow(nullptr);
}

int FormWindow::Scale(int pixels) const {
  return MulDiv(pixels, dpi_, 96);
}

void FormWindow::Refresh() {
  SetWindowTextIfChanged(Hwnd(), Widen(form_.Caption()));
  if (form_.Icon() != icon_) {
    icon_ = form_.Icon();
    const auto icon = static_cast<LPARAM>(icon_);
    SendMessageW(Hwnd(), WM_SETICON, ICON_BIG, icon);
    SendMessageW(Hwnd(), WM_SETICON, ICON_SMALL, icon);
  }
  if (static_cast<bool>(IsWindowEnabled(Hwnd())) != form_.Enabled()) {
    EnableWindow(Hwnd(), form_.Enabled());
  }
  RECT now{};
  GetWindowRect(Hwnd(), &now);
  if (now.left != form_.Bounds.Left || now.top != form_.Bounds.Top) {
    SetWindowPos(Hwnd(), nullptr, form_.Bounds.Left, form_.Bounds.Top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowOrHide();
}

// The taskbar button (the application window's) comes and goes with the window.
void FormWindow::ShowOrHide() {
  if (form_.Visible() == shown_) return;
  shown_ = form_.Visible();
  if (!shown_) {
    ShowWindow(Hwnd(), SW_HIDE);
    application_.MainWindowShown(false);
    return;
  }
  application_.MainWindowShown(true);
  const int start = shownBefore_ ? SW_SHOWNORMAL : StartupShowCommand();
  shownBefore_ = true;
  switch (start) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      ShowWindow(Hwnd(), SW_SHOW);
      application_.Minimize();
      return;
    case SW_SHOWMAXIMIZED:
      ShowWindow(Hwnd(), SW_SHOWMAXIMIZED);
      break;
    default:
      ShowWindow(Hwnd(), SW_SHOW);
      break;
  }
  SetForegroundWindow(Hwnd());
}

void FormWindow::ReportPosition() {
  // A minimised window's position is the system's parking place, not the window's.
  if (IsIconic(Hwnd())) return;
  RECT outer{};
  GetWindowRect(Hwnd(), &outer);
  form_.UserMoved(outer.left, outer.top);
}

void FormWindow::AddControl(TControl& control, HWND child) {
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  if (tooltip_ && !control.Hint.empty()) {
    const std::wstring hint = Widen(control.Hint);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(child);
    tool.lpszText = const_cast<wchar_t*>(hint.c_str());  // copied by the tooltip
    SendMessageW(tooltip_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  controls_.emplace_back(&control, child);
  Arrange();
}

void FormWindow::RemoveControl(const TControl& control) {
  std::erase_if(controls_, [&control](const auto& entry) { return entry.first == &control; });
}

// Tab follows the z-order: first the form's tab sequence, then the other controls, and the
// group boxes last, under the controls they frame, so that those paint over them.
void FormWindow::Arrange() {
  std::vector<HWND> order;
  auto add = [this, &order](const TControl* control) {
    const auto entry = std::find_if(controls_.begin(), controls_.end(),
                                    [control](const auto& e) { return e.first == control; });
    if (entry == controls_.end()) return;
    if (std::find(order.begin(), order.end(), entry->second) == order.end()) {
      order.push_back(entry->second);
    }
  };
  for (const TControl* control : form_.TabSequence()) add(control);
  for (bool boxes : {false, true}) {
    for (const TComponent* component : form_.Components()) {
      const auto* control = dynamic_cast<const TControl*>(component);
      if (control && (control->Kind() == ControlKind::GroupBox) == boxes) add(control);
    }
  }
  HWND after = HWND_TOP;
  for (HWND window : order) {
    SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = window;
  }
}

void FormWindow::RestoreFocus() {
  if (!lastFocus_ || !IsWindow(lastFocus_) || !IsChild(Hwnd(), lastFocus_)) {
    lastFocus_ = GetNextDlgTabItem(Hwnd(), nullptr, FALSE);
  }
  if (lastFocus_) SetFocus(lastFocus_);
}

void FormWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (ControlWindow* control = ControlWindow::From(reinterpret_cast<HWND>(lParam))) {
    control->Command(HIWORD(wParam));
    return;
  }
  // The dialog keys of IsDialogMessage: Esc presses the cancel button, Enter the focused button.
  if (lParam != 0) return;
  if (LOWORD(wParam) == IDCANCEL) {
    form_.UserEscape();
  } else if (LOWORD(wParam) == IDOK) {
    const ControlWindow* focused = ControlWindow::From(GetFocus());
    if (focused && focused->Control().Kind() == ControlKind::Button) {
      SendMessageW(focused->Hwnd(), BM_CLICK, 0, 0);
    }
  }
}

LRESULT FormWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT answer; AnswerSessionEnd(message, wParam, answer)) return answer;
  if (taskbarCreated_ != 0 && message == taskbarCreated_) {
    // The shell restarted and rebuilt its notification area without our icon.
    if (onTrayRestarted_) onTrayRestarted_();
    return 0;
  }
  switch (message) {
    case TrayCallbackMessage:
      // The dialog keys also send this number (DM_GETDEFID, with LParam 0: no mouse action, so
      // the core does nothing), and take the 0 returned as "no default button".
      form_.UserMessage({message, wParam, static_cast<std::intptr_t>(lParam)});
      return 0;
    case WM_CLOSE:
      // The core decides: hide and save, or end the application.
      form_.UserClose();
      return 0;
    case WM_MOVE:
      if (window_) ReportPosition();
      break;
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_HSCROLL:
      if (ControlWindow* control = ControlWindow::From(reinterpret_cast<HWND>(lParam))) {
        control->Scroll();
      }
      return 0;
    case WM_TIMER:
      if (const auto timer = timers_.find(wParam); timer != timers_.end()) {
        timer->second->Tick();
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        application_.Minimize();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(window, focus)) lastFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_NEXTDLGCTL: {
      // Sent by the dialog keys on systems where IsDialogMessage leaves Tab to the window.
      const HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                       : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
      if (next) SetFocus(next);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kestrovane::win32
