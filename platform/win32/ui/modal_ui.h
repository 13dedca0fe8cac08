#pragma once

#include "ui/controls.h"

namespace kestrovane::win32 {

// The tray menu and the open dialog. Both run their own message loops, which go on delivering
// the timer's ticks to the form's window.
class ModalUi : public kestrovane::ModalUi {
 public:
  void Popup(TPopupMenu& menu, TPoint at) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog) override;
};

}  // namespace kestrovane::win32
