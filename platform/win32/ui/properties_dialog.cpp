#include "properties_dialog.h"

#include <commctrl.h>

#include <cstring>
#include <utility>
#include <vector>

#include "resource.h"
#include "resources.h"
#include "scoped.h"
#include "system/utf.h"
#include "window_proc.h"
#include "window_text.h"

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kClassName[] = L"" PROPERTIES_WINDOW_CLASS;
// The slider: 1 to 60 units, a step of one for the arrow keys and of two for Page Up and Down.
constexpr int kFewestUnits = 1;
constexpr int kMostUnits = 60;
constexpr int kArrowStep = 1;
constexpr int kPageStep = 2;
constexpr int kThumbLength = 16;  // pixels at 96 dpi
// The number of copies kept: 0 (all) to 9999, four digits.
constexpr int kMostCopiesKept = 9999;
constexpr int kCopiesDigits = 4;
// The list of files: the name's column in dialog units, the state's takes the rest.
constexpr int kFileColumnWidth = 56;
constexpr int kFileColumn = 0;
constexpr int kStateColumn = 1;
// Posted when the user's click left no row selected.
constexpr UINT kSelectChosen = WM_APP + 1;
// Posted when the last file but one went.
constexpr UINT kFocusAfterRemoval = WM_APP + 2;

void AddColumn(HWND list, int column, const std::wstring& text, int width) {
  LVCOLUMNW item{};
  item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  item.cx = width;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  item.iSubItem = column;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
               reinterpret_cast<LPARAM>(&item));
}

// Row `row` as `file` says: its name, its state, and the warning sign while it fails.
void SetRow(HWND list, int row, const FileRow& file, bool insert) {
  const std::wstring name = Widen(file.name);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = row;
  item.pszText = const_cast<wchar_t*>(name.c_str());
  item.iImage = file.failing ? 0 : I_IMAGENONE;
  SendMessageW(list, insert ? LVM_INSERTITEMW : LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  const std::wstring state = Widen(file.state);
  LVITEMW cell{};
  cell.iSubItem = kStateColumn;
  cell.pszText = const_cast<wchar_t*>(state.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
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

void AddHint(HWND tooltip, HWND dialog, const std::wstring& text, int control) {
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, control));
  tool.lpszText = const_cast<wchar_t*>(text.c_str());  // the tooltip keeps a copy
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

}  // namespace

PropertiesDialog::PropertiesDialog(HINSTANCE instance, AppWindow& application, Language language)
    : instance_(instance), language_(language), application_(application) {
  // The template's CLASS names this class; DefDlgProc makes its windows dialogs.
  RegisterClassOnce(instance, kClassName, &DefDlgProcW, L"MAIN", DLGWINDOWEXTRA);
  Create(instance, IDD_PROPERTIES, language, application.Hwnd());
  application.SetMainWindow(Hwnd());
}

PropertiesDialog::~PropertiesDialog() {
  application_.SetMainWindow(nullptr);
  // The window and its tooltip go before the font and the picture they use.
  tooltip_.Reset();
  Destroy();
}

bool PropertiesDialog::OnInit() {
  const HWND window = Hwnd();
  font_ = CyrillicFont(window);
  SetControlsFont(window, font_.Get());
  for (const int label : {IDC_SOURCE_LABEL, IDC_KEEP_COPIES_LABEL, IDC_KEEP_COPIES_UNIT,
                          IDC_COPY_FOLDER_LABEL, IDC_EXCLUSIONS_LABEL}) {
    FitToText(Item(label));
  }

  const HWND slider = Item(IDC_INTERVAL);
  SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(kFewestUnits, kMostUnits));
  SendMessageW(slider, TBM_SETLINESIZE, 0, kArrowStep);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, kPageStep);
  ScreenDc dc;
  SendMessageW(slider, TBM_SETTHUMBLENGTH,
               static_cast<WPARAM>(MulDiv(kThumbLength, GetDeviceCaps(dc.get(), LOGPIXELSY), 96)),
               0);

  // The list of files: whole rows chosen, the warning sign before a failing file's name. The
  // list destroys its image list when it goes.
  const HWND files = Item(IDC_FILES_LIST);
  SendMessageW(files, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP,
               LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  const int iconSize = GetSystemMetrics(SM_CXSMICON);
  HIMAGELIST signs = ImageList_Create(iconSize, iconSize, ILC_COLOR32 | ILC_MASK, 1, 0);
  const ScopedIcon warning{static_cast<HICON>(
      LoadImageW(instance_, L"WARNING", IMAGE_ICON, iconSize, iconSize, LR_DEFAULTCOLOR))};
  if (signs && warning) ImageList_AddIcon(signs, warning.Get());
  SendMessageW(files, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(signs));
  RECT units{0, 0, kFileColumnWidth, 0};
  MapDialogRect(window, &units);
  RECT inside{};
  GetClientRect(files, &inside);
  AddColumn(files, kFileColumn, LoadStringInLanguage(instance_, IDS_FILE_COLUMN, language_),
            units.right);
  // The state's column to the list's edge, a scroll bar's width kept for a longer list.
  AddColumn(files, kStateColumn, LoadStringInLanguage(instance_, IDS_STATE_COLUMN, language_),
            inside.right - units.right - GetSystemMetrics(SM_CXVSCROLL));
  EnableWindow(Item(IDC_REMOVE_FILE), FALSE);

  SendDlgItemMessageW(window, IDC_KEEP_COPIES_ARROWS, UDM_SETRANGE32, 0, kMostCopiesKept);
  SendDlgItemMessageW(window, IDC_KEEP_COPIES, EM_LIMITTEXT, kCopiesDigits, 0);

  folderPicture_ = LoadFolderPicture(instance_);
  SendDlgItemMessageW(window, IDC_BROWSE, BM_SETIMAGE, IMAGE_BITMAP,
                      reinterpret_cast<LPARAM>(folderPicture_.Get()));

  tooltip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                 instance_, nullptr));
  const std::pair<int, UINT> hints[] = {{IDCANCEL, IDS_CLOSE_HINT},
                                        {IDC_BROWSE, IDS_BROWSE_HINT},
                                        {IDC_THIN_COPIES, IDS_THIN_COPIES_HINT}};
  for (const auto& [control, hint] : hints) {
    AddHint(tooltip_.Get(), window, LoadStringInLanguage(instance_, hint, language_), control);
  }
  // No focus yet: setting it would activate the hidden window, and its first showing would then
  // find it active already and never draw it so.
  return false;
}

void PropertiesDialog::ShowFiles(const std::vector<FileRow>& rows, std::size_t chosen) {
  const bool wasSeveral = rows_.size() > 1;
  // Our own changes of the list are not the user's choice.
  showingFiles_ = true;
  const HWND list = Item(IDC_FILES_LIST);
  // Told every second: only what changed is written, so the list does not flicker.
  if (rows.size() != rows_.size()) {
    // Drawn once when filled, not after each of hundreds of rows.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, rows.size(), 0);
    for (std::size_t row = 0; row < rows.size(); ++row) {
      SetRow(list, static_cast<int>(row), rows[row], true);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  } else {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (!(rows[row] == rows_[row])) SetRow(list, static_cast<int>(row), rows[row], false);
    }
  }
  rows_ = rows;
  chosen_ = chosen;
  SelectChosen();
  showingFiles_ = false;
  const bool several = rows.size() > 1;
  EnableWindow(Item(IDC_REMOVE_FILE), several);
  // "Удалить" went grey under the keyboard, or the question before it kept the keyboard, which
  // comes back to the button: the list takes it, once the window is active again.
  if (!several && wasSeveral) PostMessageW(Hwnd(), kFocusAfterRemoval, 0, 0);
}

void PropertiesDialog::SelectChosen() {
  if (chosen_ >= rows_.size()) return;
  const HWND list = Item(IDC_FILES_LIST);
  const auto row = static_cast<WPARAM>(chosen_);
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  if ((static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, row, both)) & both) == both) return;
  const bool wasShowing = std::exchange(showingFiles_, true);
  LVITEMW state{};
  state.stateMask = both;
  state.state = both;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
  showingFiles_ = wasShowing;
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

void PropertiesDialog::ShowCopyFolder(const std::string& path) {
  // Our own change of the text is not the user's.
  showingCopyFolder_ = true;
  SetWindowTextIfChanged(Item(IDC_COPY_FOLDER), Widen(path));
  showingCopyFolder_ = false;
}

void PropertiesDialog::ShowDailyOnly(bool dailyOnly) {
  SetChecked(IDC_DAILY_ONLY, dailyOnly);
}

void PropertiesDialog::ShowSkipUnchanged(bool skip) {
  SetChecked(IDC_SKIP_UNCHANGED, skip);
}

void PropertiesDialog::EnableSkipUnchanged(bool enabled) {
  EnableWindow(Item(IDC_SKIP_UNCHANGED), enabled);
}

void PropertiesDialog::ShowExclusions(const std::optional<std::string>& patterns) {
  const int show = patterns ? SW_SHOWNA : SW_HIDE;
  ShowWindow(Item(IDC_EXCLUSIONS_LABEL), show);
  ShowWindow(Item(IDC_EXCLUSIONS), show);
  showingExclusions_ = true;
  SetWindowTextIfChanged(Item(IDC_EXCLUSIONS), Widen(patterns.value_or(std::string())));
  showingExclusions_ = false;
}

void PropertiesDialog::ShowKeepCopies(int count) {
  // Our own change of the number is not the user's.
  showingKeepCopies_ = true;
  SetDlgItemInt(Hwnd(), IDC_KEEP_COPIES, static_cast<UINT>(count), FALSE);
  showingKeepCopies_ = false;
}

void PropertiesDialog::ShowThinCopies(bool thin) {
  SetChecked(IDC_THIN_COPIES, thin);
}

void PropertiesDialog::ShowCopyOnSave(bool on) {
  SetChecked(IDC_COPY_ON_SAVE, on);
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

void PropertiesDialog::Minimize() {
  // The application window carries the taskbar button; minimised, it hides this one with it, as
  // the title bar's button does.
  application_.Minimize();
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

bool PropertiesDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The user's actions wait for the program; the dialog manager answers meanwhile.
  if (!events_ && message != WM_INITDIALOG) return false;
  switch (message) {
    case WM_NOTIFY:
      return OnFilesNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case kFocusAfterRemoval: {
      const HWND focus = GetFocus();
      if (IsWindowVisible(Hwnd()) && (!focus || focus == Item(IDC_REMOVE_FILE))) {
        SendMessageW(Hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_FILES_LIST)), TRUE);
      }
      return true;
    }
    case kSelectChosen:
      if (SendDlgItemMessageW(Hwnd(), IDC_FILES_LIST, LVM_GETSELECTEDCOUNT, 0, 0) == 0) {
        SelectChosen();
      }
      return true;
    default:
      return Dialog::OnMessage(message, wParam, lParam);
  }
}

bool PropertiesDialog::OnFilesNotify(const NMHDR& header) {
  if (header.idFrom != IDC_FILES_LIST || header.code != LVN_ITEMCHANGED) return false;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  if (showingFiles_ || !(change.uChanged & LVIF_STATE) || change.iItem < 0) return true;
  const bool selected = (change.uNewState & LVIS_SELECTED) != 0;
  if (selected && !(change.uOldState & LVIS_SELECTED)) {
    if (static_cast<std::size_t>(change.iItem) != chosen_) {
      chosen_ = static_cast<std::size_t>(change.iItem);
      events_->FileChosen(chosen_);
    }
  } else if (!selected && (change.uOldState & LVIS_SELECTED)) {
    // A click beside the rows leaves none: the chosen file stays chosen, and shows so. Looked at
    // once the click is over, as a click on another row first unselects this one.
    PostMessageW(Hwnd(), kSelectChosen, 0, 0);
  }
  return true;
}

bool PropertiesDialog::OnCommand(int code, int id) {
  switch (id) {
    case IDC_HOURS:
    case IDC_MINUTES:
      // The keyboard focus arriving chooses too: the arrow keys move it within the group.
      if (code != BN_SETFOCUS) break;
      events_->UnitChosen(id == IDC_HOURS ? Unit::Hours : Unit::Minutes);
      return true;
    case IDC_SOURCE:
      if (code != EN_CHANGE) break;
      // Our own change of the text is not the user's.
      if (!showingSource_) events_->SourceEdited(Narrow(WindowText(Item(IDC_SOURCE))));
      return true;
    case IDC_COPY_FOLDER:
      if (code != EN_CHANGE) break;
      if (!showingCopyFolder_) events_->CopyFolderEdited(Narrow(WindowText(Item(IDC_COPY_FOLDER))));
      return true;
    case IDC_EXCLUSIONS:
      if (code != EN_CHANGE) break;
      if (!showingExclusions_) events_->ExclusionsEdited(Narrow(WindowText(Item(IDC_EXCLUSIONS))));
      return true;
    case IDC_KEEP_COPIES:
      if (code != EN_CHANGE) break;
      // Typed, pasted or stepped by the arrows (which write the field). An empty field keeps
      // all, as 0 does; so does a pasted text that is no number, which the field lets through.
      if (!showingKeepCopies_) {
        BOOL number = FALSE;
        const UINT count = GetDlgItemInt(Hwnd(), IDC_KEEP_COPIES, &number, FALSE);
        events_->KeepCopiesChanged(number ? static_cast<int>(count) : 0);
      }
      return true;
    default:
      break;
  }
  return Dialog::OnCommand(code, id);
}

bool PropertiesDialog::OnButtonClicked(int id) {
  switch (id) {
    case IDCANCEL:  // the "Закрыть" button, or Esc
      events_->HideRequested();
      return true;
    case IDC_HOURS:
    case IDC_MINUTES:
      events_->UnitChosen(id == IDC_HOURS ? Unit::Hours : Unit::Minutes);
      return true;
    case IDC_BROWSE:
      events_->BrowseForFile();
      return true;
    case IDC_BROWSE_COPY_FOLDER:
      events_->BrowseForCopyFolder();
      return true;
    case IDC_ADD_FILE:
      events_->AddFile();
      return true;
    case IDC_ADD_FOLDER:
      events_->AddFolder();
      return true;
    case IDC_REMOVE_FILE:
      events_->RemoveFile();
      return true;
    case IDC_DAILY_ONLY:
      events_->DailyOnlyToggled(Checked(IDC_DAILY_ONLY));
      return true;
    case IDC_SKIP_UNCHANGED:
      events_->SkipUnchangedToggled(Checked(IDC_SKIP_UNCHANGED));
      return true;
    case IDC_THIN_COPIES:
      events_->ThinCopiesToggled(Checked(IDC_THIN_COPIES));
      return true;
    case IDC_COPY_ON_SAVE:
      events_->CopyOnSaveToggled(Checked(IDC_COPY_ON_SAVE));
      return true;
    case IDC_START_AT_LOGIN:
      events_->StartAtLoginToggled(Checked(IDC_START_AT_LOGIN));
      return true;
    default:
      return false;
  }
}

bool PropertiesDialog::OnHorizontalScroll(HWND control) {
  // Every report of the slider, moved or not.
  if (control != Item(IDC_INTERVAL)) return false;
  events_->IntervalMoved(static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0)));
  return true;
}

bool PropertiesDialog::OnClose() {
  events_->CloseRequested();
  return true;
}

bool PropertiesDialog::OnSystemCommand(WPARAM command) {
  if ((command & 0xFFF0) != SC_MINIMIZE) return false;
  application_.Minimize();
  return true;
}

}  // namespace kestrovane::win32
