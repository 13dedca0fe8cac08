#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstddef>
#include <string>

#include "app/views.h"

namespace kestrovane::win32 {

// The first layout of the notification-area record ends with its 64-byte tip, where the
// structure of today's headers has room for 128 (NOTIFYICONDATAA_V1_SIZE, as a constant): 88
// bytes in the 32-bit program.
inline constexpr std::size_t kFirstLayoutTipSize = 64;
inline constexpr DWORD kFirstTrayRecordSize =
    offsetof(NOTIFYICONDATAA, szTip) + kFirstLayoutTipSize;
// The first private window message. Our end-to-end tests post it as the shell does.
inline constexpr UINT kTrayCallbackMessage = WM_USER;
inline constexpr UINT kTrayIconId = 1;

// The record for `window`'s icon in the first layout, which every Windows since 95 accepts and
// which the program has always sent; the tip is cut to the layout's 63 bytes of the system's
// code page.
NOTIFYICONDATAA FirstLayoutTrayRecord(HWND window, HICON icon, const std::string& tip);

// The program's icon in the notification area through Shell_NotifyIconA. The shell reports the
// user's clicks on it to `window` with kTrayCallbackMessage.
class ShellTray final : public TrayView {
 public:
  ShellTray(HINSTANCE instance, HWND window) : instance_(instance), window_(window) {}
  ~ShellTray() override { RemoveIcon(); }
  ShellTray(const ShellTray&) = delete;
  ShellTray& operator=(const ShellTray&) = delete;

  void ShowIcon(TrayIcon icon, const std::string& tip) override;
  void RemoveIcon() override;
  bool Available() override { return true; }

  // The shell restarted and rebuilt its notification area without our icon: the next
  // ShowIcon adds it anew.
  void ShellRestarted() { added_ = false; }

 private:
  HINSTANCE instance_;
  HWND window_;
  bool added_ = false;
  HICON shownIcon_ = nullptr;
  std::string shownTip_;
};

}  // namespace kestrovane::win32
