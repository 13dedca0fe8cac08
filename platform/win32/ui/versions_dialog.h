#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/views.h"
#include "dialog.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// The window of the file's copies: the dialog template IDD_VERSIONS, created hidden and owned by
// the application window, not modal. It shows the rows the program gives it and tells which row
// the user acts on. A guarded folder's has the filter box and the list of the folder's files on
// top; a file's hides them and is that much shorter.
class VersionsDialog final : public Dialog, public VersionsView {
 public:
  // The list's columns.
  enum Column { kDateColumn = 0, kSizeColumn = 1, kMarkColumn = 2 };

  // Its texts in `language`.
  VersionsDialog(HINSTANCE instance, HWND owner, Language language = Language::Russian);
  ~VersionsDialog() override;

  // From now on the user's actions go to `events`, until Detach, which comes before `events`
  // goes.
  void Attach(VersionsEvents& events) { events_ = &events; }
  void Detach() { events_ = nullptr; }

  // The message loop's part: F5 anywhere in the window, then the dialog's own keys (Tab, Enter,
  // Esc). True when the message was handled so.
  bool TranslateKeys(MSG& message);

  void Open(const std::string& title) override;
  void Close() override;
  void ShowFile(const std::string& line) override;
  void ShowVersions(const std::vector<VersionRow>& rows) override;
  void ShowTree(bool shown) override;
  void ShowTreeFiles(const std::vector<TreeFileRow>& rows, std::size_t chosen) override;

 private:
  bool OnInit() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(int code, int id) override;
  bool OnButtonClicked(int id) override;
  bool OnClose() override;
  bool OnNotify(const NMHDR& header);
  void Layout(int width, int height);
  // The chosen row's index into rows_, or -1.
  int Chosen() const;
  // Sorts the list by `column`; a click on the header it is sorted by turns the order round.
  void SortBy(int column, bool ascending);
  void EnableActions();
  // `act` with the chosen row's name; nothing when none is chosen.
  template <class Act>
  void WithChosen(Act act);

  HWND List() const;
  static int CALLBACK Compare(LPARAM first, LPARAM second, LPARAM self);

  VersionsEvents* events_ = nullptr;
  HINSTANCE instance_;
  Language language_;
  ScopedFont font_;
  std::vector<VersionRow> rows_;
  int sortColumn_ = kDateColumn;
  // Newest first, as the rows arrive; by size, the smallest first.
  bool ascending_ = false;
  // The template's client size, its frame's and where its controls stand, for resizing.
  SIZE designed_{};
  SIZE designedFrame_{};
  std::vector<std::pair<int, RECT>> placed_;
  bool shownBefore_ = false;
  // The folder's files listed, by TreeFileRow::path; whether the filter and the list are shown,
  // and how far the rest moves up without them.
  std::vector<std::string> treePaths_;
  bool treeShown_ = true;
  int lift_ = 0;
  bool filling_ = false;  // the filter box emptied by the program, not typed in
};

}  // namespace kestrovane::win32
