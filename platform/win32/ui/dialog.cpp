/*
 * Wraps a dialog template as an object: Create passes the object's address, the procedure stores
 * it in the window's DWLP_USER slot at WM_INITDIALOG, and each later message goes through
 * OnMessage to the virtual handlers; Destroy empties the slot first. The font helpers derive a
 * Cyrillic font from the template's and apply it to every child.
 */
#include "dialog.h"

#include "resources.h"

namespace kestrovane::win32 {
namespace {

// Returning TRUE keeps EnumChildWindows going through every child; FALSE in WM_SETFONT skips the
// redraw.
BOOL CALLBACK SetFont(HWND control, LPARAM font) {
  SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return TRUE;
}

}  // namespace

ScopedFont CyrillicFont(HWND dialog) {
  LOGFONTW font{};
  const auto templateFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  // On failure the empty font makes SetControlsFont do nothing.
  if (!GetObjectW(templateFont, sizeof font, &font)) return {};
  font.lfCharSet = RUSSIAN_CHARSET;
  return ScopedFont{CreateFontIndirectW(&font)};
}

void SetControlsFont(HWND dialog, HFONT font) {
  if (font) EnumChildWindows(dialog, &SetFont, reinterpret_cast<LPARAM>(font));
}

void Dialog::Create(HINSTANCE instance, int id, Language language, HWND owner) {
  CreateDialogInLanguage(instance, static_cast<UINT>(id), language, owner, &Procedure,
                         reinterpret_cast<LPARAM>(this));
}

void Dialog::Destroy() {
  if (!window_) return;
  // Emptied before DestroyWindow, so the destruction messages find no object and get FALSE.
  SetWindowLongPtrW(window_, DWLP_USER, 0);
  DestroyWindow(window_);
  window_ = nullptr;
}

bool Dialog::OnCommand(int code, int id) {
  return code == BN_CLICKED && OnButtonClicked(id);
}

bool Dialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInit();
    case WM_COMMAND:
      return OnCommand(HIWORD(wParam), LOWORD(wParam));
    case WM_HSCROLL:
      return OnHorizontalScroll(reinterpret_cast<HWND>(lParam));
    case WM_CLOSE:
      return OnClose();
    case WM_SYSCOMMAND:
      return OnSystemCommand(wParam);
    default:
      return false;
  }
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The messages before WM_INITDIALOG (the template's font) go to the dialog manager alone.
  if (message == WM_INITDIALOG) {
    // Stored before the dispatch below, so OnInit already sees the object and its window.
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    reinterpret_cast<Dialog*>(lParam)->window_ = window;
  }
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!dialog) return FALSE;
  return dialog->OnMessage(message, wParam, lParam) ? TRUE : FALSE;
}

}  // namespace kestrovane::win32
