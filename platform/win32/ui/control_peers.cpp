/*
 * Gives each core control a native child window on its form, and keeps the two in step.
 * MakeControlWindow picks a peer class from the control's kind and refreshes it once. The
 * ControlWindow base then creates the child at the scaled position summed up the parent chain,
 * tags it with a window property that points back to the peer, and registers it with the form. Its
 * destructor undoes both. Each peer turns native notifications (Command, Scroll) into the core's
 * user calls, and RefreshState pushes the core's state into the window after Refresh has synced
 * the enabled state and position.
 */
#include "control_peers.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "system/utf.h"
#include "window_text.h"

namespace kestrovane::win32 {
namespace {

// Name of the window property under which every child stores its ControlWindow pointer; From reads
// it back.
constexpr wchar_t kPeerProperty[] = L"Kestrovane.ControlWindow";

// Tab stops in the form's tab order; each control starts its own group for the arrow keys,
// except radio buttons, which share one with the radio buttons before them.
DWORD NavigationStyle(const TControl& control) {
  const std::vector<TControl*> sequence = control.Owner().TabSequence();
  const auto at = std::find(sequence.begin(), sequence.end(), &control);
  DWORD style = WS_GROUP;
  // A control missing from the tab sequence gets WS_GROUP only, and so no tab stop.
  if (at == sequence.end()) return style;
  // A progress bar takes no input, so Tab passes it by.
  if (control.Kind() != ControlKind::ProgressBar) style |= WS_TABSTOP;
  // Example: sequence [radio A, radio B, check C], with A and B sharing a parent. A keeps
  // WS_GROUP, being first; B drops it, so arrows move between A and B; C starts a new group. A
  // radio after a radio of another parent keeps WS_GROUP.
  if (control.Kind() == ControlKind::RadioButton && at != sequence.begin()) {
    const TControl* previous = *(at - 1);
    if (previous->Kind() == ControlKind::RadioButton && previous->Parent() == control.Parent()) {
      style &= ~static_cast<DWORD>(WS_GROUP);
    }
  }
  return style;
}

class ButtonWindow : public ControlWindow {
 public:
  ButtonWindow(FormWindow& form, TButton& button)
      : ControlWindow(form, button, WC_BUTTONW, BS_PUSHBUTTON | NavigationStyle(button)),
        button_(button) {}
  void Command(WORD code) override {
    if (code == BN_CLICKED) button_.UserClick();
  }

 protected:
  void RefreshState() override { RefreshCaption(); }

 private:
  TButton& button_;
};

// The bitmap resource with its white made the button's face colour, whatever its colour depth.
ScopedBitmap LoadGlyph(HINSTANCE instance, const std::wstring& name) {
  ScopedBitmap source{static_cast<HBITMAP>(
      LoadImageW(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))};
  if (!source) return {};
  BITMAP info{};
  GetObjectW(source.Get(), sizeof info, &info);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = info.bmWidth;
  // A negative height makes row 0 the top row, so the pixels vector runs row by row from the top.
  format.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  // At 32 bits with BI_RGB, each pixel is exactly one DWORD, which the vector's element type
  // relies on.
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<std::size_t>(info.bmWidth) *
                            static_cast<std::size_t>(info.bmHeight));
  ScreenDc dc;
  // GetDIBits converts the source, whatever its depth, into this 32-bit layout; on failure no
  // glyph is returned.
  if (!GetDIBits(dc.get(), source.Get(), 0, static_cast<UINT>(info.bmHeight), pixels.data(),
                 &format, DIB_RGB_COLORS)) {
    return {};
  }
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // COLORREF keeps red in the low byte, while a DIB pixel keeps blue there, so the channels are
  // swapped: a COLORREF of 0x0000FF (red) becomes 0xFF0000.
  const DWORD faceBgr = (static_cast<DWORD>(GetRValue(face)) << 16) |
                        (static_cast<DWORD>(GetGValue(face)) << 8) | GetBValue(face);
  for (DWORD& pixel : pixels) {
    // The top byte is ignored; only pixels whose three channels are all 255 become the face
    // colour.
    if ((pixel & 0xFFFFFFu) == 0xFFFFFFu) pixel = faceBgr;
  }
  void* bits = nullptr;
  // A fresh DIB section in the same format receives the edited pixels through the bits pointer it
  // hands back.
  ScopedBitmap glyph{CreateDIBSection(dc.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0)};
  if (!glyph) return {};
  std::memcpy(bits, pixels.data(), pixels.size() * sizeof(DWORD));
  return glyph;
}

// A flat button showing a picture; like the speed button it stands for, Tab passes it by.
class SpeedButtonWindow : public ControlWindow {
 public:
  SpeedButtonWindow(FormWindow& form, TSpeedButton& button)
      : ControlWindow(form, button, WC_BUTTONW, BS_PUSHBUTTON | BS_BITMAP | BS_FLAT | WS_GROUP),
        button_(button),
        glyph_(LoadGlyph(form.Instance(), Widen(button.Glyph))) {
    // glyph_ is a member so that the bitmap lasts as long as the button shows it.
    SendMessageW(Hwnd(), BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(glyph_.Get()));
  }
  void Command(WORD code) override {
    if (code == BN_CLICKED) button_.UserClick();
  }

 private:
  TSpeedButton& button_;
  ScopedBitmap glyph_;
};

class GroupBoxWindow : public ControlWindow {
 public:
  GroupBoxWindow(FormWindow& form, TGroupBox& box)
      : ControlWindow(form, box, WC_BUTTONW, BS_GROUPBOX | WS_GROUP) {}

 protected:
  void RefreshState() override { RefreshCaption(); }
};

class LabelWindow : public ControlWindow {
 public:
  LabelWindow(FormWindow& form, TLabel& label)
      : ControlWindow(form, label, WC_STATICW,
                      (label.WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP) | WS_GROUP),
        label_(label) {}

 protected:
  void RefreshState() override {
    RefreshCaption();
    // A word-wrapping label keeps its designed size, since its height depends on its width.
    if (label_.AutoSize && !label_.WordWrap) FitText();
  }

 private:
  // An auto-sized label takes the size of its text, keeping its left and top.
  void FitText() {
    const std::wstring text = WindowText(Hwnd());
    ScreenDc dc;
    // The text is measured in the form's font; the old font goes back before the DC is released.
    const HGDIOBJ old = SelectObject(dc.get(), Form().Font());
    RECT extent{0, 0, 0, 0};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc.get(), old);
    // Starting from a zero rectangle, DT_CALCRECT leaves the text's width and height in right and
    // bottom.
    SetWindowPos(Hwnd(), nullptr, 0, 0, extent.right, extent.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  TLabel& label_;
};

class ImageWindow : public ControlWindow {
 public:
  // The icon is loaded at the scaled size of its bounds, and SS_REALSIZEIMAGE shows it at that
  // size.
  ImageWindow(FormWindow& form, TImage& image)
      : ControlWindow(form, image, WC_STATICW, SS_ICON | SS_REALSIZEIMAGE | WS_GROUP),
        icon_(static_cast<HICON>(LoadImageW(form.Instance(), Widen(image.Picture).c_str(),
                                            IMAGE_ICON, form.Scale(image.Bounds.Width),
                                            form.Scale(image.Bounds.Height), 0))) {
    SendMessageW(Hwnd(), STM_SETICON, reinterpret_cast<WPARAM>(icon_.Get()), 0);
  }

 private:
  ScopedIcon icon_;
};

// Checking is the core's: a click or the focus arriving asks it, and it sets the mark.
class RadioButtonWindow : public ControlWindow {
 public:
  RadioButtonWindow(FormWindow& form, TRadioButton& radio)
      : ControlWindow(form, radio, WC_BUTTONW, BS_RADIOBUTTON | BS_NOTIFY | NavigationStyle(radio)),
        radio_(radio) {}
  void Command(WORD code) override {
    // BS_NOTIFY sends BN_SETFOCUS, so moving into a radio with the arrow keys also checks it,
    // through the core.
    if (code == BN_CLICKED || code == BN_SETFOCUS) radio_.UserCheck();
  }

 protected:
  void RefreshState() override {
    RefreshCaption();
    // The mark also makes the checked button its group's tab stop, so Tab enters the group
    // there, as in a dialog; the arrow keys move within the group.
    SendMessageW(Hwnd(), BM_SETCHECK, radio_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  }

 private:
  TRadioButton& radio_;
};

class CheckBoxWindow : public ControlWindow {
 public:
  CheckBoxWindow(FormWindow& form, TCheckBox& box)
      : ControlWindow(form, box, WC_BUTTONW, BS_AUTOCHECKBOX | NavigationStyle(box)), box_(box) {}
  void Command(WORD code) override {
    if (code == BN_CLICKED) {
      // BS_AUTOCHECKBOX has already flipped the mark before BN_CLICKED arrives, so BM_GETCHECK
      // reads the new state.
      box_.UserToggle(SendMessageW(Hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED);
    }
  }

 protected:
  void RefreshState() override {
    RefreshCaption();
    SendMessageW(Hwnd(), BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  }

 private:
  TCheckBox& box_;
};

class EditWindow : public ControlWindow {
 public:
  EditWindow(FormWindow& form, TEdit& edit)
      : ControlWindow(form, edit, WC_EDITW, ES_LEFT | ES_AUTOHSCROLL | NavigationStyle(edit),
                      WS_EX_CLIENTEDGE),
        edit_(edit) {}
  void Command(WORD code) override {
    // EN_CHANGE arrives while RefreshState sets the text, so refreshing_ keeps that echo from
    // reaching the core as an edit.
    if (code == EN_CHANGE && !refreshing_) edit_.UserEdit(Narrow(WindowText(Hwnd())));
  }

 protected:
  // Our own change of the text is not the user's.
  void RefreshState() override {
    refreshing_ = true;
    SetWindowTextIfChanged(Hwnd(), Widen(edit_.Text()));
    refreshing_ = false;
  }

 private:
  TEdit& edit_;
  bool refreshing_ = false;
};

class TrackBarWindow : public ControlWindow {
 public:
  TrackBarWindow(FormWindow& form, TTrackBar& bar)
      : ControlWindow(form, bar, TRACKBAR_CLASSW,
                      TBS_HORZ | TBS_FIXEDLENGTH | (bar.TickMarks ? TBS_AUTOTICKS : TBS_NOTICKS) |
                          NavigationStyle(bar)),
        bar_(bar) {
    // Scaled like the rest of the form; TBS_FIXEDLENGTH is what lets the control take a thumb
    // length.
    SendMessageW(Hwnd(), TBM_SETTHUMBLENGTH, static_cast<WPARAM>(form.Scale(bar.ThumbLength)), 0);
  }
  // Every notification of the slider reaches the core, moved or not.
  void Scroll() override {
    bar_.UserScroll(static_cast<int>(SendMessageW(Hwnd(), TBM_GETPOS, 0, 0)));
  }

 protected:
  void RefreshState() override {
    // The range and step sizes are set without a redraw; only the final TBM_SETPOS repaints.
    SendMessageW(Hwnd(), TBM_SETRANGEMIN, FALSE, bar_.Min);
    SendMessageW(Hwnd(), TBM_SETRANGEMAX, FALSE, bar_.Max);
    SendMessageW(Hwnd(), TBM_SETLINESIZE, 0, bar_.LineSize);
    SendMessageW(Hwnd(), TBM_SETPAGESIZE, 0, bar_.PageSize);
    SendMessageW(Hwnd(), TBM_SETPOS, TRUE, bar_.Position());
  }

 private:
  TTrackBar& bar_;
};

class ProgressBarWindow : public ControlWindow {
 public:
  ProgressBarWindow(FormWindow& form, TProgressBar& bar)
      : ControlWindow(form, bar, PROGRESS_CLASSW, NavigationStyle(bar)), bar_(bar) {}

 protected:
  void RefreshState() override {
    // PBM_SETRANGE32 carries the full int range, where PBM_SETRANGE packs 16-bit limits.
    SendMessageW(Hwnd(), PBM_SETRANGE32, static_cast<WPARAM>(bar_.Min()), bar_.Max());
    SendMessageW(Hwnd(), PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
  }

 private:
  TProgressBar& bar_;
};

}  // namespace

ControlWindow::ControlWindow(FormWindow& form, TControl& control, const wchar_t* className,
                             DWORD style, DWORD exStyle)
    : form_(form), control_(control) {
  const RECT place = Place();
  // Every control is a direct child of the form's window, whatever its core parent; its id from
  // NextControlId is what WM_COMMAND carries.
  window_.Reset(CreateWindowExW(
      exStyle, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, place.left,
      place.top, place.right - place.left, place.bottom - place.top, form.Hwnd(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(form.NextControlId())), form.Instance(),
      nullptr));
  // The property is set only once creation returns, so messages sent during CreateWindowExW find
  // no peer through From.
  SetPropW(Hwnd(), kPeerProperty, this);
  form.AddControl(control, Hwnd());
}

ControlWindow::~ControlWindow() {
  // Runs before window_ is destroyed, so From never hands out a peer whose destructor has started.
  RemovePropW(Hwnd(), kPeerProperty);
  form_.RemoveControl(control_);
}

ControlWindow* ControlWindow::From(HWND window) {
  return window ? static_cast<ControlWindow*>(GetPropW(window, kPeerProperty)) : nullptr;
}

RECT ControlWindow::Place() const {
  int left = 0;
  int top = 0;
  // The core's bounds are relative to the parent control, while the window sits on the form, so
  // offsets are summed up to the form. Example: a group box at (10,20) holding a box at (5,15)
  // gives (15,35) before scaling. The scaling is applied once to the sum.
  for (const TControl* c = &control_; c && c->Kind() != ControlKind::Form; c = c->Parent()) {
    left += c->Bounds.Left;
    top += c->Bounds.Top;
  }
  const int x = form_.Scale(left);
  const int y = form_.Scale(top);
  return {x, y, x + form_.Scale(control_.Bounds.Width), y + form_.Scale(control_.Bounds.Height)};
}

void ControlWindow::Refresh() {
  // IsWindowEnabled returns a BOOL, so it is cast before being compared; EnableWindow is called
  // only on a difference.
  if (static_cast<bool>(IsWindowEnabled(Hwnd())) != control_.Enabled()) {
    EnableWindow(Hwnd(), control_.Enabled());
  }
  const RECT place = Place();
  RECT now{};
  GetWindowRect(Hwnd(), &now);
  // GetWindowRect gives screen coordinates; both corners are mapped into the form's client area to
  // compare with Place. Only the position is compared, so a size set by FitText stays.
  MapWindowPoints(HWND_DESKTOP, form_.Hwnd(), reinterpret_cast<POINT*>(&now), 2);
  if (now.left != place.left || now.top != place.top) {
    SetWindowPos(Hwnd(), nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Each kind's own state comes after the common part.
  RefreshState();
}

void ControlWindow::RefreshCaption() {
  SetWindowTextIfChanged(Hwnd(), Widen(control_.Caption()));
}

namespace {

std::unique_ptr<ControlWindow> MakeKind(FormWindow& form, TControl& control) {
  switch (control.Kind()) {
    case ControlKind::Button:
      return std::make_unique<ButtonWindow>(form, static_cast<TButton&>(control));
    case ControlKind::SpeedButton:
      return std::make_unique<SpeedButtonWindow>(form, static_cast<TSpeedButton&>(control));
    case ControlKind::GroupBox:
      return std::make_unique<GroupBoxWindow>(form, static_cast<TGroupBox&>(control));
    case ControlKind::Label:
      return std::make_unique<LabelWindow>(form, static_cast<TLabel&>(control));
    case ControlKind::Image:
      return std::make_unique<ImageWindow>(form, static_cast<TImage&>(control));
    case ControlKind::RadioButton:
      return std::make_unique<RadioButtonWindow>(form, static_cast<TRadioButton&>(control));
    case ControlKind::CheckBox:
      return std::make_unique<CheckBoxWindow>(form, static_cast<TCheckBox&>(control));
    case ControlKind::Edit:
      return std::make_unique<EditWindow>(form, static_cast<TEdit&>(control));
    case ControlKind::TrackBar:
      return std::make_unique<TrackBarWindow>(form, static_cast<TTrackBar&>(control));
    case ControlKind::ProgressBar:
      return std::make_unique<ProgressBarWindow>(form, static_cast<TProgressBar&>(control));
    case ControlKind::Form:
      break;
  }
  // A Form, or any kind not handled above, has no peer; MakeControlWindow then returns null
  // without a refresh.
  return nullptr;
}

}  // namespace

std::unique_ptr<ControlWindow> MakeControlWindow(FormWindow& form, TControl& control) {
  std::unique_ptr<ControlWindow> peer = MakeKind(form, control);
  // The core pushes state only when it changes: the window starts from the design state.
  if (peer) peer->Refresh();
  return peer;
}

}  // namespace kestrovane::win32
