#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "app/views.h"

namespace kestrovane::win32 {

// The notification-area record as Windows XP's shell takes it, in UTF-16: texts in any
// language whatever the system's code page, a tip of up to 127 characters, and a balloon. Later
// fields (a GUID, a balloon icon) are not sent: Windows XP refuses a record that has them.
inline constexpr DWORD kTrayRecordSize = NOTIFYICONDATAW_V2_SIZE;
// The first private window message. Our end-to-end tests post it as the shell does.
inline constexpr UINT kTrayCallbackMessage = WM_USER;
inline constexpr UINT kTrayIconId = 1;

// The record for `window`'s icon with its tip, cut to what the record holds.
NOTIFYICONDATAW TrayRecord(HWND window, HICON icon, const std::string& tip);

// A balloon over the icon, added to `record`: its title and message cut to what the record
// holds, with the warning sign or the information sign.
void AddBalloon(NOTIFYICONDATAW& record, const std::string& title, const std::string& message,
                bool warning);

// The program's icon in the notification area through Shell_NotifyIconW. The shell reports the
// user's clicks on it to `window` with kTrayCallbackMessage, the mouse message in lParam.
//
// A notification goes out with the next icon shown, which the program shows right after it:
// the balloon then warns when the icon does, and tells when it does not. While the icon blinks
// blank the balloon waits for the program's own icon, a second at most.
class ShellTray final : public TrayView {
 public:
  ShellTray(HINSTANCE instance, HWND window) : instance_(instance), window_(window) {}
  ~ShellTray() override { RemoveIcon(); }
  ShellTray(const ShellTray&) = delete;
  ShellTray& operator=(const ShellTray&) = delete;

  // Kept for the menu, which the application window makes each time it opens.
  void ShowFiles(const std::vector<std::string>& names) override { files_ = names; }
  const std::vector<std::string>& Files() const { return files_; }
  void ShowIcon(TrayIcon icon, const std::string& tip) override;
  void RemoveIcon() override;
  void Notify(const std::string& title, const std::string& message) override;
  bool Available() override { return true; }

 private:
  struct Balloon {
    std::string title;
    std::string message;
  };

  HINSTANCE instance_;
  HWND window_;
  bool added_ = false;
  HICON shownIcon_ = nullptr;
  std::string shownTip_;
  std::optional<Balloon> balloon_;  // to go out with the next icon
  std::vector<std::string> files_;
};

}  // namespace kestrovane::win32
