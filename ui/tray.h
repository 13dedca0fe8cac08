#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "ui/handles.h"

namespace kestrovane {

inline constexpr std::uint32_t TrayCallbackMessage = 0x400;  // the first private window message
inline constexpr std::uint32_t kTrayIconId = 1;
inline constexpr std::uint32_t kTrayFlagsAll = 7;  // message, icon and tip valid
inline constexpr std::intptr_t kMouseLeftDoubleClick = 0x203;
inline constexpr std::intptr_t kMouseRightDown = 0x204;

// The notification-area record, field for field as the Windows shell takes it in its first
// layout; the Windows face copies it into the native structure.
struct TTrayData {
  std::uint32_t cbSize = 0;
  WindowHandle hWnd = 0;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  IconHandle hIcon = 0;
  std::array<char, 64> szTip{};

  std::string Tip() const {
    return std::string(szTip.begin(), std::find(szTip.begin(), szTip.end(), '\0'));
  }
};

inline constexpr std::uint32_t kTrayDataSize = 88;  // the record's size in a 32-bit program

enum class TrayOp : std::uint32_t { Add = 0, Modify = 1, Delete = 2 };

// The notification area of the desktop.
class TrayShell {
 public:
  virtual ~TrayShell() = default;
  virtual bool Notify(TrayOp op, const TTrayData& data) = 0;
  virtual TPoint CursorPos() = 0;
  // False on a desktop that has no notification area.
  virtual bool IsAvailable() = 0;
};

// Icon resources of the program, by name; the same name always gives the same handle.
// (Methods here avoid the names that Windows' headers turn into macros.)
class IconLoader {
 public:
  virtual ~IconLoader() = default;
  virtual IconHandle Load(const std::string& name) = 0;
};

}  // namespace kestrovane
