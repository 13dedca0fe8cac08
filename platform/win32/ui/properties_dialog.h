#pragma once

#include <windows.h>

#include <string>

#include "app/tray_app.h"
#include "app/views.h"
#include "app_window.h"
#include "system/scoped_handle.h"
#include "system/shell_tray.h"

namespace kestrovane::win32 {

// The properties window: the dialog template IDD_PROPERTIES, created hidden and owned by the
// application window. It shows what the program tells it and forwards what the user does. As the
// window the tray icon reports to, it also answers the icon's clicks, the shell's restart and a
// later start of the program, and it carries the program's one-second timer.
class PropertiesDialog final : public PropertiesView {
 public:
  PropertiesDialog(HINSTANCE instance, AppWindow& application);
  ~PropertiesDialog() override;
  PropertiesDialog(const PropertiesDialog&) = delete;
  PropertiesDialog& operator=(const PropertiesDialog&) = delete;

  HWND Hwnd() const { return window_.Get(); }

  // From now on the user's actions, the tray's and the system's events go to `app`, until
  // Detach, which comes before `app` goes.
  void Attach(TrayApp& app, ShellTray& tray);
  void Detach();
  // TrayApp::Tick once a second, also while a menu, a dialog or a message box is open.
  void StartTicking();

  void ShowInterval(int count) override;
  void ShowUnit(Unit unit) override;
  void ShowSource(const std::string& path) override;
  void ShowDailyOnly(bool dailyOnly) override;
  void ShowSkipUnchanged(bool skip) override;
  void ShowKeepCopies(int count) override;
  void ShowStartAtLogin(bool on) override;
  void ShowProgress(std::int32_t maximum, std::int32_t position) override;
  void ShowTitle(const std::string& title) override;
  void Open() override;
  void Close() override;
  void MoveTo(ScreenPoint topLeft) override;
  ScreenPoint Position() override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void SetUp(HWND window);
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void OnCommand(WORD id, WORD code);
  void OnTrayMouse(LPARAM mouseMessage);
  HWND Item(int id) const { return GetDlgItem(Hwnd(), id); }
  bool Checked(int id) const { return IsDlgButtonChecked(Hwnd(), id) == BST_CHECKED; }
  // Setting a check box's state sends no click: the presenter hears only of the user's.
  void SetChecked(int id, bool on) const {
    CheckDlgButton(Hwnd(), id, on ? BST_CHECKED : BST_UNCHECKED);
  }

  HINSTANCE instance_;
  AppWindow& application_;
  UINT taskbarCreated_;
  UINT startedAgain_;
  TrayApp* app_ = nullptr;
  ShellTray* tray_ = nullptr;
  // Released after the window that uses them.
  ScopedFont font_;
  ScopedBitmap folderPicture_;
  ScopedWindow window_;
  ScopedWindow tooltip_;
  bool showingSource_ = false;
  bool showingKeepCopies_ = false;
  bool shownBefore_ = false;
};

}  // namespace kestrovane::win32
