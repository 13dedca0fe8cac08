#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/views.h"
#include "app_window.h"
#include "dialog.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// The properties window: the dialog template IDD_PROPERTIES, created hidden and owned by the
// application window. It shows what the program tells it and tells what the user does.
class PropertiesDialog final : public Dialog, public PropertiesView {
 public:
  // Its texts in `language`.
  PropertiesDialog(HINSTANCE instance, AppWindow& application,
                   Language language = Language::Russian);
  ~PropertiesDialog() override;

  // From now on the user's actions go to `events`, until Detach, which comes before `events`
  // goes.
  void Attach(PropertiesEvents& events) { events_ = &events; }
  void Detach() { events_ = nullptr; }

  void ShowFiles(const std::vector<FileRow>& rows, std::size_t chosen) override;
  void ShowInterval(int count) override;
  void ShowUnit(Unit unit) override;
  void ShowSource(const std::string& path) override;
  void ShowCopyFolder(const std::string& path) override;
  void ShowDailyOnly(bool dailyOnly) override;
  void ShowSkipUnchanged(bool skip) override;
  void EnableSkipUnchanged(bool enabled) override;
  void ShowKeepCopies(int count) override;
  void ShowThinCopies(bool thin) override;
  void ShowCopyOnSave(bool on) override;
  void ShowStartAtLogin(bool on) override;
  void ShowExclusions(const std::optional<std::string>& patterns) override;
  void ShowProgress(std::int32_t maximum, std::int32_t position) override;
  void ShowTitle(const std::string& title) override;
  void Open() override;
  void Close() override;
  void Minimize() override;
  void MoveTo(ScreenPoint topLeft) override;
  ScreenPoint Position() override;

 private:
  bool OnInit() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(int code, int id) override;
  bool OnButtonClicked(int id) override;
  bool OnHorizontalScroll(HWND control) override;
  bool OnClose() override;
  bool OnSystemCommand(WPARAM command) override;
  bool OnFilesNotify(const NMHDR& header);
  // The row the presenter has chosen, selected again when the user's click left none.
  void SelectChosen();
  bool Checked(int id) const { return IsDlgButtonChecked(Hwnd(), id) == BST_CHECKED; }
  // Setting a check box's state sends no click: the presenter hears only of the user's.
  void SetChecked(int id, bool on) const {
    CheckDlgButton(Hwnd(), id, on ? BST_CHECKED : BST_UNCHECKED);
  }

  HINSTANCE instance_;
  Language language_;
  AppWindow& application_;
  PropertiesEvents* events_ = nullptr;
  // Released after the window that uses them.
  ScopedFont font_;
  ScopedBitmap folderPicture_;
  ScopedWindow tooltip_;
  std::vector<FileRow> rows_;  // as the list shows them
  std::size_t chosen_ = 0;
  bool showingFiles_ = false;
  bool showingSource_ = false;
  bool showingCopyFolder_ = false;
  bool showingKeepCopies_ = false;
  bool showingExclusions_ = false;
  bool shownBefore_ = false;
};

}  // namespace kestrovane::win32
