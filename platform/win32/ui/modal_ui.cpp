#include "modal_ui.h"

#include <windows.h>

#include <commdlg.h>

#include <string>

#include "scoped.h"
#include "system/utf.h"
#include "ui/form.h"

namespace kestrovane::win32 {
namespace {

HWND WindowOf(const TComponent& component) {
  return reinterpret_cast<HWND>(component.Owner().Handle());
}

// "description|pattern|…" as the dialog takes it: each part ended by a zero, the list by two.
std::wstring DialogFilter(const std::string& filter) {
  std::wstring list = Widen(filter);
  for (wchar_t& c : list) {
    if (c == L'|') c = L'\0';
  }
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

// Centred across the monitor, a third of the free height from its top.
void PlaceDialog(HWND dialog) {
  RECT frame{};
  GetWindowRect(dialog, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(GetWindow(dialog, GW_OWNER), MONITOR_DEFAULTTOPRIMARY),
                       &monitor)) {
    return;
  }
  const RECT& screen = monitor.rcMonitor;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = screen.left + (screen.right - screen.left - width) / 2;
  const int top = screen.top + (screen.bottom - screen.top - height) / 3;
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The Explorer-style dialog calls its hook from a child dialog; the real dialog is its parent,
// whose size is final once the dialog reports that it has set itself up.
UINT_PTR CALLBACK DialogHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE) {
    PlaceDialog(GetParent(child));
  }
  return 0;
}

}  // namespace

void ModalUi::Popup(TPopupMenu& menu, TPoint at) {
  ScopedMenu popup{CreatePopupMenu()};
  UINT id = 0;
  for (const TMenuItem* item : menu.Items) {
    ++id;  // 0 is "nothing chosen"
    if (item->IsSeparator()) {
      AppendMenuW(popup.Get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(popup.Get(), MF_STRING, id, Widen(item->Caption).c_str());
    }
  }
  const HWND owner = WindowOf(menu);
  // Windows documents this pair for notification-area menus: without the window in the
  // foreground the menu does not close when the user clicks elsewhere, and without the null
  // message it would close at once the next time it is opened.
  SetForegroundWindow(owner);
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(popup.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                     at.x, at.y, 0, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen > 0 && chosen <= menu.Items.size()) menu.Items[chosen - 1]->UserClick();
}

bool ModalUi::ExecuteOpenDialog(TOpenDialog& dialog) {
  const std::wstring filter = DialogFilter(dialog.Filter);
  const auto size = static_cast<std::size_t>(dialog.MaxFileName > 1 ? dialog.MaxFileName : 2);
  std::wstring name = Widen(dialog.FileName);  // the start name, cut to the buffer
  name.resize(size, L'\0');
  name.back() = L'\0';

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  // Owned by the form, so the program's window is disabled while the dialog is open.
  ofn.hwndOwner = WindowOf(dialog);
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(size);
  // Neither the file nor its folder need exist: a name typed for a file yet to come is taken.
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
  if (dialog.HideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
  if (dialog.EnableSizing) ofn.Flags |= OFN_ENABLESIZING;
  ofn.lpfnHook = &DialogHook;
  if (!GetOpenFileNameW(&ofn)) return false;
  dialog.FileName = Narrow(name.c_str());
  return true;
}

}  // namespace kestrovane::win32
