#include "system/shell_tray.h"

#include <cstring>

namespace kestrovane::win32 {

static_assert(sizeof(void*) != 4 || kFirstTrayRecordSize == kTrayDataSize,
              "the 32-bit program sends the 88-byte first layout of NOTIFYICONDATAA");

NOTIFYICONDATAA NativeTrayRecord(const TTrayData& data) {
  static_assert(sizeof data.szTip == 64, "the first layout's tip holds 64 bytes");
  NOTIFYICONDATAA record{};
  // The native size rather than data.cbSize: they agree in the 32-bit program, and the 64-bit
  // build (run by the tests) must describe its own wider record.
  record.cbSize = kFirstTrayRecordSize;
  record.hWnd = reinterpret_cast<HWND>(data.hWnd);
  record.uID = data.uID;
  record.uFlags = data.uFlags;
  record.uCallbackMessage = data.uCallbackMessage;
  record.hIcon = reinterpret_cast<HICON>(data.hIcon);
  std::memcpy(record.szTip, data.szTip.data(), sizeof data.szTip);
  return record;
}

bool ShellTray::Notify(TrayOp op, const TTrayData& data) {
  NOTIFYICONDATAA record = NativeTrayRecord(data);
  return Shell_NotifyIconA(static_cast<DWORD>(op), &record) != FALSE;
}

TPoint ShellTray::CursorPos() {
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

}  // namespace kestrovane::win32
