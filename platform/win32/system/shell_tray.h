#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstddef>

#include "ui/tray.h"

namespace kestrovane::win32 {

// The notification area through Shell_NotifyIconA and its first, 88-byte record: the layout
// every Windows since 95 accepts, and the one the program has always sent.
class ShellTray final : public TrayShell {
 public:
  bool Notify(TrayOp op, const TTrayData& data) override;
  TPoint CursorPos() override;
  bool IsAvailable() override { return true; }
};

// The first layout ends with its 64-byte tip (NOTIFYICONDATAA_V1_SIZE, as a constant).
inline constexpr DWORD kFirstTrayRecordSize = offsetof(NOTIFYICONDATAA, szTip) + 64;

// The native record, field for field from the core's. Its size is the first layout's: 88 bytes
// in the shipped 32-bit program, wider where handles are 64 bits.
NOTIFYICONDATAA NativeTrayRecord(const TTrayData& data);

}  // namespace kestrovane::win32
