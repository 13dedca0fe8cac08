#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/language.h"
#include "app/views.h"

namespace kestrovane::win32 {

// What Explorer is told to show for ShowInFolder: `/select,"<full path>"` when `selected` is a
// file in `folder` ("" is the current folder), else `"<full folder>"` when that folder exists;
// nothing when neither exists, or when a path has a quote in it, which no Windows name has and
// which would end the quoted parameter early.
std::optional<std::wstring> ExplorerParameters(const std::string& folder,
                                               const std::string& selected);

// The system's open dialog and message box, and Explorer. The dialog and the box run their own
// message loops, which go on delivering the timer's ticks.
class SystemDialogs final : public Dialogs {
 public:
  // The open dialog is owned by `owner`, which it disables while it is open. The choosers'
  // filter reads in `language`, from the string table of `instance`.
  SystemDialogs(HWND owner, HINSTANCE instance, Language language);

  std::optional<std::string> ChooseFile(const std::string& startWith) override;
  // The shell's folder browser (the one Windows XP has too), opened at `startWith` or, when that
  // is not there yet, at the nearest folder above it that is. Folders of the file system only.
  std::optional<std::string> ChooseFolder(const std::string& startWith) override;
  void ShowError(const std::string& message, const std::string& caption) override;
  // Explorer of the Windows folder, started directly from a thread of its own: the look at the
  // folder may wait on a file system that stopped answering.
  void ShowInFolder(const std::string& folder, const std::string& selected) override;
  // A message box, task-modal as the error box is.
  bool Confirm(const std::string& question, const std::string& caption) override;
  // The system's save dialog, which asks itself before it lets a file be replaced.
  std::optional<std::string> ChooseSaveFile(const std::string& startWith) override;
  // The shell's "open" verb: the program associated with the file's type.
  bool OpenDocument(const std::string& path) override;

 private:
  HWND owner_;
  std::wstring filter_;  // "All files", "*.*", each ended by a zero, and the list's own zero
};

}  // namespace kestrovane::win32
