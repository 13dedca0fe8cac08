#include "properties_dialog.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "resource.h"
#include "scoped.h"
#include "single_instance.h"
#include "system/utf.h"
#include "window_proc.h"
#include "window_text.h"

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kClassName[] = L"" PROPERTIES_WINDOW_CLASS;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMilliseconds = 1000;
// The slider: 1 to 60 units, a step of one for the arrow keys and of two for Page Up and Down.
constexpr int kFewestUnits = 1;
constexpr int kMostUnits = 60;
constexpr int kArrowStep = 1;
constexpr int kPageStep = 2;
constexpr int kThumbLength = 16;  // pixels at 96 dpi
// The number of copies kept: 0 (all) to 9999, four digits.
constexpr int kMostCopiesKept = 9999;
constexpr int kCopiesDigits = 4;

// The template's font in the Cyrillic character set: the Cyrillic variant of MS Sans Serif, or
// a font of that size that has the letters, on a system of any language.
ScopedFont CyrillicFont(HWND dialog) {
  LOGFONTW font{};
  const auto templateFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  if (!GetObjectW(templateFont, sizeof font, &font)) return {};
  font.lfCharSet = RUSSIAN_CHARSET;
  return ScopedFont{CreateFontIndirectW(&font)};
}

BOOL CALLBACK SetFont(HWND control, LPARAM font) {
  SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return TRUE;
}

// A short label takes the width of its text, keeping its place: the text may be wider in a
// Cyrillic font that is not MS Sans Serif's own.
void FitToText(HWND label) {
  const std::wstring text = WindowText(label);
  ScreenDc dc;
  const HGDIOBJ old =
      SelectObject(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT extent{0, 0, 0, 0};
  DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc.get(), old);
  SetWindowPos(label, nullptr, 0, 0, extent.right, extent.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The bitmap resource with its white made the button's face colour, whatever its colour depth.
ScopedBitmap LoadFolderPicture(HINSTANCE instance) {
  ScopedBitmap source{static_cast<HBITMAP>(
      LoadImageW(instance, L"FOLDER", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))};
  if (!source) return {};
  BITMAP info{};
  GetObjectW(source.Get(), sizeof info, &info);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = info.bmWidth;
  format.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<std::size_t>(info.bmWidth) *
                            static_cast<std::size_t>(info.bmHeight));
  ScreenDc dc;
  if (!GetDIBits(dc.get(), source.Get(), 0, static_cast<UINT>(info.bmHeight), pixels.data(),
                 &format, DIB_RGB_COLORS)) {
    return {};
  }
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const DWORD faceBgr = (static_cast<DWORD>(GetRValue(face)) << 16) |
                        (static_cast<DWORD>(GetGValue(face)) << 8) | GetBValue(face);
  for (DWORD& pixel : pixels) {
    if ((pixel & 0xFFFFFFu) == 0xFFFFFFu) pixel = faceBgr;
  }
  void* bits = nullptr;
  ScopedBitmap picture{CreateDIBSection(dc.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0)};
  if (!picture) return {};
  std::memcpy(bits, pixels.data(), pixels.size() * sizeof(DWORD));
  return picture;
}

void AddHint(HWND tooltip, HWND dialog, HINSTANCE instance, int control, UINT text) {
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, control));
  tool.hinst = instance;
  tool.lpszText = MAKEINTRESOURCEW(text);  // the tooltip loads the string itself
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// A shortcut's start state (minimised, say) applies to the first showing of the window.
bool StartsMinimized() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  if (!(startup.dwFlags & STARTF_USESHOWWINDOW)) return false;
  switch (startup.wShowWindow) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      return true;
    default:
      return false;
  }
}

// The tray menu at `at`; the command chosen, or 0.
UINT ChooseFromTrayMenu(HINSTANCE instance, HWND owner, POINT at) {
  const ScopedMenu menu{LoadMenuW(instance, MAKEINTRESOURCEW(IDM_TRAY))};
  if (!menu) return 0;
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

PropertiesDialog::PropertiesDialog(HINSTANCE instance, AppWindow& application)
    : instance_(instance),
      application_(application),
      taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")),
      startedAgain_(StartedAgainMessage()) {
  // The template's CLASS names this class; DefDlgProc makes its windows dialogs.
  RegisterClassOnce(instance, kClassName, &DefDlgProcW, L"MAIN", DLGWINDOWEXTRA);
  window_.Reset(CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_PROPERTIES), application.Hwnd(),
                                   &DialogProc, reinterpret_cast<LPARAM>(this)));
  application.SetMainWindow(Hwnd());
}

PropertiesDialog::~PropertiesDialog() {
  // The window's last messages must not reach an object that is going away.
  SetWindowLongPtrW(Hwnd(), DWLP_USER, 0);
  application_.SetMainWindow(nullptr);
}

void PropertiesDialog::SetUp(HWND window) {
  font_ = CyrillicFont(window);
  if (font_) EnumChildWindows(window, &SetFont, reinterpret_cast<LPARAM>(font_.Get()));
  for (const int label : {IDC_SOURCE_LABEL, IDC_KEEP_COPIES_LABEL, IDC_KEEP_COPIES_UNIT}) {
    FitToText(GetDlgItem(window, label));
  }

  const HWND slider = GetDlgItem(window, IDC_INTERVAL);
  SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(kFewestUnits, kMostUnits));
  SendMessageW(slider, TBM_SETLINESIZE, 0, kArrowStep);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, kPageStep);
  ScreenDc dc;
  SendMessageW(slider, TBM_SETTHUMBLENGTH,
               static_cast<WPARAM>(MulDiv(kThumbLength, GetDeviceCaps(dc.get(), LOGPIXELSY), 96)),
               0);

  SendDlgItemMessageW(window, IDC_KEEP_COPIES_ARROWS, UDM_SETRANGE32, 0, kMostCopiesKept);
  SendDlgItemMessageW(window, IDC_KEEP_COPIES, EM_LIMITTEXT, kCopiesDigits, 0);

  folderPicture_ = LoadFolderPicture(instance_);
  SendDlgItemMessageW(window, IDC_BROWSE, BM_SETIMAGE, IMAGE_BITMAP,
                      reinterpret_cast<LPARAM>(folderPicture_.Get()));

  tooltip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                 instance_, nullptr));
  AddHint(tooltip_.Get(), window, instance_, IDCANCEL, IDS_CLOSE_HINT);
  AddHint(tooltip_.Get(), window, instance_, IDC_BROWSE, IDS_BROWSE_HINT);
}

void PropertiesDialog::Attach(TrayApp& app, ShellTray& tray) {
  app_ = &app;
  tray_ = &tray;
}

void PropertiesDialog::Detach() {
  KillTimer(Hwnd(), kTickTimer);
  app_ = nullptr;
  tray_ = nullptr;
}

void PropertiesDialog::StartTicking() {
  // A timer of the window: menus, dialogs and message boxes dispatch its ticks too.
  SetTimer(Hwnd(), kTickTimer, kTickMilliseconds, nullptr);
}

void PropertiesDialog::ShowInterval(int count) {
  SendDlgItemMessageW(Hwnd(), IDC_INTERVAL, TBM_SETPOS, TRUE, count);
  SetDlgItemInt(Hwnd(), IDC_INTERVAL_NUMBER, static_cast<UINT>(count), TRUE);
  FitToText(Item(IDC_INTERVAL_NUMBER));
}

void PropertiesDialog::ShowUnit(Unit unit) {
  // Checking also makes the checked button its group's tab stop, so Tab enters the group there.
  CheckRadioButton(Hwnd(), IDC_HOURS, IDC_MINUTES, unit == Unit::Hours ? IDC_HOURS : IDC_MINUTES);
}

void PropertiesDialog::ShowSource(const std::string& path) {
  // Our own change of the text is not the user's.
  showingSource_ = true;
  SetWindowTextIfChanged(Item(IDC_SOURCE), Widen(path));
  showingSource_ = false;
}

void PropertiesDialog::ShowDailyOnly(bool dailyOnly) {
  SetChecked(IDC_DAILY_ONLY, dailyOnly);
}

void PropertiesDialog::ShowSkipUnchanged(bool skip) {
  SetChecked(IDC_SKIP_UNCHANGED, skip);
}

void PropertiesDialog::ShowKeepCopies(int count) {
  // Our own change of the number is not the user's.
  showingKeepCopies_ = true;
  SetDlgItemInt(Hwnd(), IDC_KEEP_COPIES, static_cast<UINT>(count), FALSE);
  showingKeepCopies_ = false;
}

void PropertiesDialog::ShowStartAtLogin(bool on) {
  SetChecked(IDC_START_AT_LOGIN, on);
}

void PropertiesDialog::ShowProgress(std::int32_t maximum, std::int32_t position) {
  SendDlgItemMessageW(Hwnd(), IDC_PROGRESS, PBM_SETRANGE32, 0, maximum);
  SendDlgItemMessageW(Hwnd(), IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void PropertiesDialog::ShowTitle(const std::string& title) {
  application_.SetTitle(title);
}

void PropertiesDialog::Open() {
  application_.MainWindowShown(true);
  ShowWindow(Hwnd(), SW_SHOW);
  const bool minimized = !shownBefore_ && StartsMinimized();
  shownBefore_ = true;
  if (minimized) {
    application_.Minimize();
  } else {
    SetForegroundWindow(Hwnd());
  }
}

void PropertiesDialog::Close() {
  ShowWindow(Hwnd(), SW_HIDE);
  application_.MainWindowShown(false);
}

void PropertiesDialog::MoveTo(ScreenPoint topLeft) {
  SetWindowPos(Hwnd(), nullptr, topLeft.x, topLeft.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ScreenPoint PropertiesDialog::Position() {
  RECT frame{};
  GetWindowRect(Hwnd(), &frame);
  return {frame.left, frame.top};
}

INT_PTR CALLBACK PropertiesDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    reinterpret_cast<PropertiesDialog*>(lParam)->SetUp(window);
    // No focus yet: setting it would activate the hidden window, and its first showing would
    // then find it active already and never draw it so.
    return FALSE;
  }
  auto* self = reinterpret_cast<PropertiesDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!self || !self->app_) return FALSE;
  LRESULT result = 0;
  if (!self->Handle(message, wParam, lParam, result)) return FALSE;
  SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

bool PropertiesDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == kTrayCallbackMessage) {
    // In a dialog this number is also DM_GETDEFID, which the dialog manager answers; the
    // shell's reports carry a mouse message.
    if (lParam < WM_MOUSEFIRST || lParam > WM_MOUSELAST) return false;
    OnTrayMouse(lParam);
    return true;
  }
  if (startedAgain_ != 0 && message == startedAgain_) {
    // A later start of the program asks whether we run, then for the window.
    if (wParam == kShowYourself) app_->StartedAgain();
    result = kRunningAnswer;
    return true;
  }
  if (taskbarCreated_ != 0 && message == taskbarCreated_) {
    tray_->ShellRestarted();
    app_->TrayRestarted();
    return true;
  }
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return true;
    case WM_HSCROLL:
      // Every report of the slider, moved or not.
      if (reinterpret_cast<HWND>(lParam) != Item(IDC_INTERVAL)) return false;
      app_->IntervalMoved(static_cast<int>(SendMessageW(Item(IDC_INTERVAL), TBM_GETPOS, 0, 0)));
      return true;
    case WM_TIMER:
      if (wParam != kTickTimer) return false;
      app_->Tick();
      return true;
    case WM_CLOSE:
      app_->CloseRequested();
      return true;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) != SC_MINIMIZE) return false;
      application_.Minimize();
      return true;
    case WM_QUERYENDSESSION:
      result = TRUE;
      return true;
    case WM_ENDSESSION:
      // Log-off or shut-down: the process ends here, and nothing of the program runs on.
      if (wParam) {
        app_->SessionEnding();
        ExitProcess(0);
      }
      return true;
    default:
      return false;
  }
}

void PropertiesDialog::OnCommand(WORD id, WORD code) {
  switch (id) {
    case IDCANCEL:  // the "Закрыть" button, or Esc
      if (code == BN_CLICKED) app_->HideRequested();
      break;
    case IDC_HOURS:
    case IDC_MINUTES:
      // A click, or the keyboard focus arriving: the arrow keys move it within the group.
      if (code == BN_CLICKED || code == BN_SETFOCUS) {
        app_->UnitChosen(id == IDC_HOURS ? Unit::Hours : Unit::Minutes);
      }
      break;
    case IDC_SOURCE:
      if (code == EN_CHANGE && !showingSource_) {
        app_->SourceEdited(Narrow(WindowText(Item(IDC_SOURCE))));
      }
      break;
    case IDC_BROWSE:
      if (code == BN_CLICKED) app_->BrowseForFile();
      break;
    case IDC_DAILY_ONLY:
      if (code == BN_CLICKED) {
        app_->DailyOnlyToggled(Checked(IDC_DAILY_ONLY));
      }
      break;
    case IDC_SKIP_UNCHANGED:
      if (code == BN_CLICKED) {
        app_->SkipUnchangedToggled(Checked(IDC_SKIP_UNCHANGED));
      }
      break;
    case IDC_START_AT_LOGIN:
      if (code == BN_CLICKED) {
        app_->StartAtLoginToggled(Checked(IDC_START_AT_LOGIN));
      }
      break;
    case IDC_KEEP_COPIES:
      // Typed, pasted or stepped by the arrows (which write the field). An empty field keeps
      // all, as 0 does; so does a pasted text that is no number, which the field lets through.
      if (code == EN_CHANGE && !showingKeepCopies_) {
        BOOL number = FALSE;
        const UINT count = GetDlgItemInt(Hwnd(), IDC_KEEP_COPIES, &number, FALSE);
        app_->KeepCopiesChanged(number ? static_cast<int>(count) : 0);
      }
      break;
    default:
      break;
  }
}

void PropertiesDialog::OnTrayMouse(LPARAM mouseMessage) {
  if (mouseMessage == WM_LBUTTONDBLCLK) {
    app_->ShowProperties();
    return;
  }
  if (mouseMessage != WM_RBUTTONDOWN) return;
  POINT at{};
  GetCursorPos(&at);
  switch (ChooseFromTrayMenu(instance_, Hwnd(), at)) {
    case IDM_BACKUP_NOW:
      app_->BackupNow();
      break;
    case IDM_PROPERTIES:
      app_->ShowProperties();
      break;
    case IDM_OPEN_FOLDER:
      app_->OpenFolder();
      break;
    case IDM_QUIT:
      app_->Quit();
      break;
    default:
      break;
  }
}

}  // namespace kestrovane::win32
