#pragma once

#include <windows.h>

#include <memory>

#include "form_window.h"
#include "scoped.h"
#include "ui/controls.h"

namespace kestrovane::win32 {

// A control of a form as a child window of the form's window, at the control's place (a group
// box's children at the group box's place plus their own).
class ControlWindow : public ComponentPeer {
 public:
  ControlWindow(FormWindow& form, TControl& control, const wchar_t* className, DWORD style,
                DWORD exStyle = 0);
  ~ControlWindow() override;
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

  // Re-reads what every control has (enabled, place), then the kind's own state.
  void Refresh() final;

  HWND Hwnd() const { return window_.Get(); }
  const TControl& Control() const { return control_; }

  // Notifications the form's window passes on: WM_COMMAND codes and WM_HSCROLL.
  virtual void Command(WORD) {}
  virtual void Scroll() {}

  // The peer of one of our child windows, or null for any other window.
  static ControlWindow* From(HWND window);

 protected:
  virtual void RefreshState() {}
  void RefreshCaption();
  FormWindow& Form() const { return form_; }

 private:
  RECT Place() const;

  FormWindow& form_;
  TControl& control_;
  ScopedWindow window_;
};

std::unique_ptr<ControlWindow> MakeControlWindow(FormWindow& form, TControl& control);

}  // namespace kestrovane::win32
