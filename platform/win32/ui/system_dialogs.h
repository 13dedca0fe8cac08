#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/views.h"

namespace kestrovane::win32 {

// The system's open dialog and message box. Both run their own message loops, which go on
// delivering the timer's ticks.
class SystemDialogs final : public Dialogs {
 public:
  // The open dialog is owned by `owner`, which it disables while it is open.
  explicit SystemDialogs(HWND owner) : owner_(owner) {}

  std::optional<std::string> ChooseFile(const std::string& startWith) override;
  void ShowError(const std::string& message, const std::string& caption) override;

 private:
  HWND owner_;
};

}  // namespace kestrovane::win32
