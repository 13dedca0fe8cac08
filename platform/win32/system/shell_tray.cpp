#include "system/shell_tray.h"

#include <algorithm>

#include "system/utf.h"

namespace kestrovane::win32 {

static_assert(sizeof(void*) != 4 || kFirstTrayRecordSize == 88,
              "the 32-bit program sends the 88-byte first layout of NOTIFYICONDATAA");

NOTIFYICONDATAA FirstLayoutTrayRecord(HWND window, HICON icon, const std::string& tip) {
  NOTIFYICONDATAA record{};
  // Wider than 88 bytes only where handles are 64 bits: the build the tests run.
  record.cbSize = kFirstTrayRecordSize;
  record.hWnd = window;
  record.uID = kTrayIconId;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = kTrayCallbackMessage;
  record.hIcon = icon;
  const std::wstring wide = Widen(tip);
  const int size = static_cast<int>(wide.size());
  std::string ansi(static_cast<std::size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), size,
                                                                nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), static_cast<int>(ansi.size()),
                      nullptr, nullptr);
  // The record's zeros end the tip.
  std::copy_n(ansi.begin(), std::min(ansi.size(), kFirstLayoutTipSize - 1), record.szTip);
  return record;
}

void ShellTray::ShowIcon(TrayIcon icon, const std::string& tip) {
  // No drawing of its own for the warning yet: the program's icon stands for it.
  const HICON handle = LoadIconW(instance_, icon == TrayIcon::Blank ? L"NONE" : L"MAIN");
  if (added_ && handle == shownIcon_ && tip == shownTip_) return;
  NOTIFYICONDATAA record = FirstLayoutTrayRecord(window_, handle, tip);
  // An icon the shell did not take (no taskbar yet) is offered again at the next call.
  if (!Shell_NotifyIconA(added_ ? NIM_MODIFY : NIM_ADD, &record)) return;
  added_ = true;
  shownIcon_ = handle;
  shownTip_ = tip;
}

void ShellTray::RemoveIcon() {
  if (!added_) return;
  NOTIFYICONDATAA record{};
  record.cbSize = kFirstTrayRecordSize;
  record.hWnd = window_;
  record.uID = kTrayIconId;
  Shell_NotifyIconA(NIM_DELETE, &record);
  added_ = false;
}

}  // namespace kestrovane::win32
