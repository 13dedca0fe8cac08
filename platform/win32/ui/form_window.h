#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "app_window.h"
#include "scoped.h"
#include "ui/form.h"
#include "window_proc.h"

namespace kestrovane::win32 {

// A form as a real top-level window, owned by the application window: its class is "T" + the
// form's name ("TForm1"), its client area the form's size at 96 dpi. It turns the window's
// messages into the form's entry points and is the parent of every control of the form.
class FormWindow : public WindowPeer {
 public:
  FormWindow(TForm& form, HINSTANCE instance, AppWindow& application, UINT taskbarCreated,
             const std::function<void()>& onTrayRestarted);
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  WindowHandle Handle() override { return reinterpret_cast<WindowHandle>(Hwnd()); }
  void Refresh() override;

  HWND Hwnd() const { return window_.Get(); }
  HINSTANCE Instance() const { return instance_; }
  HFONT Font() const { return font_.Get(); }
  // Design pixels (96 dpi) to screen pixels.
  int Scale(int pixels) const;

  // Child ids start clear of IDOK and IDCANCEL, which the dialog keys send.
  int NextControlId() { return nextControlId_++; }
  // A child control joins the window: the form's font, its hint, its place in the tab order.
  void AddControl(TControl& control, HWND child);
  void RemoveControl(const TControl& control);
  void AddTimer(UINT_PTR id, const TTimer& timer) { timers_[id] = &timer; }
  void RemoveTimer(UINT_PTR id) { timers_.erase(id); }

 private:
  friend LRESULT CALLBACK ObjectWindowProc<FormWindow>(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void ReportPosition();
  void Arrange();
  void ShowOrHide();
  void RestoreFocus();
  void OnCommand(WPARAM wParam, LPARAM lParam);

  TForm& form_;
  HINSTANCE instance_;
  AppWindow& application_;
  UINT taskbarCreated_;
  const std::function<void()>& onTrayRestarted_;
  int dpi_ = 96;
  ScopedFont font_;
  ScopedWindow window_;
  ScopedWindow tooltip_;
  bool shown_ = false;
  bool shownBefore_ = false;
  IconHandle icon_ = 0;
  HWND lastFocus_ = nullptr;
  int nextControlId_ = 100;
  std::vector<std::pair<const TControl*, HWND>> controls_;
  std::map<UINT_PTR, const TTimer*> timers_;
};

}  // namespace kestrovane::win32
