#pragma once

#include <windows.h>

#include "app/language.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// The template's font in the Cyrillic character set: the Cyrillic variant of MS Sans Serif, or
// a font of that size that has the letters, on a system of any language.
ScopedFont CyrillicFont(HWND dialog);
// `font` for every control of `dialog`; none: they keep the template's.
void SetControlsFont(HWND dialog, HFONT font);

// A modeless dialog made from a template of the resource script, as an object: its dialog
// procedure hands the template's messages to the handlers below, which a dialog overrides for
// what it answers. A handler returns true when it has dealt with the message; the dialog
// manager does the rest.
class Dialog {
 public:
  virtual ~Dialog() { Destroy(); }
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  HWND Hwnd() const { return window_; }
  HWND Item(int id) const { return GetDlgItem(window_, id); }

 protected:
  Dialog() = default;
  // The dialog of template `id` in `language`, owned by `owner`; OnInit runs before this
  // returns.
  void Create(HINSTANCE instance, int id, Language language, HWND owner);
  // The window goes, and no message reaches this object any more. A dialog whose members the
  // window uses (its font, its pictures) calls this in its own destructor, before they go.
  void Destroy();

  // WM_INITDIALOG. True gives the keyboard focus to the first control.
  virtual bool OnInit() { return true; }
  // WM_COMMAND from the control `id`: a click goes on to OnButtonClicked.
  virtual bool OnCommand(int code, int id);
  virtual bool OnButtonClicked(int /*id*/) { return false; }
  // WM_HSCROLL from a horizontal slider or scroll bar.
  virtual bool OnHorizontalScroll(HWND /*control*/) { return false; }
  // The close box, Alt+F4 or the system menu's close command.
  virtual bool OnClose() { return false; }
  // WM_SYSCOMMAND: the system menu's and the caption buttons' commands.
  virtual bool OnSystemCommand(WPARAM /*command*/) { return false; }
  // Every message: the dispatch to the handlers above.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
};

}  // namespace kestrovane::win32
