#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/guarded_file.h"
#include "app/texts.h"
#include "app/views.h"
#include "backup/clock.h"
#include "backup/copier.h"
#include "backup/files.h"
#include "backup/restore.h"
#include "backup/stop_token.h"

namespace kestrovane {

// What the window of copies needs of the program around it.
class CopiesWindowHost {
 public:
  // Work with the copies and the file, run in the background in turn with the copies.
  virtual void RunInTurn(std::function<void(const StopToken&)> work,
                         std::function<void()> done) = 0;
  // A short look at a folder in the background; false, and nothing started, while one runs (the
  // window is told LookUpEnded once it is over).
  virtual bool LookUp(std::function<void()> work, std::function<void()> done) = 0;
  // An error box captioned `caption`; empty: the program's own.
  virtual void ShowError(const std::string& message, const std::string& caption) = 0;
  // A version was put back in place of the file, or was not: the tray tells it.
  virtual void Restored(const RestoreOutcome& outcome) = 0;

 protected:
  ~CopiesWindowHost() = default;
};

struct CopiesWindowPorts {
  VersionsView& view;
  Dialogs& dialogs;
  Clock& clock;
  Copier& copier;
  Files& files;
  Restoring& restoring;
  bool namesIgnoreCase = false;  // "Report.txt" and "report.txt" name one file
};

// The window of one guarded file's copies ("Копии — <file>"): the list of its versions, and
// opening, showing, saving and restoring one of them. For a guarded folder, the list of its files
// (those in it now, and those deleted from it that have copies) comes above, and the versions
// are those of the file chosen there.
class CopiesWindow {
 public:
  CopiesWindow(const CopiesWindowPorts& ports, const Wording& words, CopiesWindowHost& host);

  // The file whose copies the window is about, shown or not.
  void Attach(std::shared_ptr<GuardedFile> file) { file_ = std::move(file); }
  // Shows `file`'s copies, or brings the window to the front.
  void Show(std::shared_ptr<GuardedFile> file);
  void Close();
  // Whether it is open on `file`.
  bool Shows(const GuardedFile& file) const { return shown_ && About(file); }
  bool About(const GuardedFile& file) const { return file_.get() == &file; }
  // The list read afresh, when the window is open.
  void Refresh();
  void LookUpEnded();
  // The caption of error boxes over it.
  const std::string& Title() const { return title_; }
  bool Shown() const { return shown_; }

  void Open(const std::string& name);
  void ShowInFolder(const std::string& name);
  void SaveAs(const std::string& name);
  void Restore(const std::string& name);

  // A guarded folder's window: only files whose path below the folder holds `text` are listed
  // (in either case); `path` is the file whose versions are shown.
  void Filter(const std::string& text);
  void Choose(const std::string& path);

 private:
  void ShowError(const std::string& message);
  // The job of the file whose versions are shown: the guarded file's, or the chosen file's of a
  // guarded folder (with no source while none is chosen).
  BackupJob Job() const;
  void RefreshTree();
  void RefreshVersions();
  void ShowTreeFiles();
  // The chosen file of a guarded folder is one deleted from it.
  bool ChosenDeleted() const;

  VersionsView& view_;
  Dialogs& dialogs_;
  Clock& clock_;
  Copier& copier_;
  Files& files_;
  Restoring& restoring_;
  const Wording& words_;
  CopiesWindowHost& host_;
  std::shared_ptr<GuardedFile> file_;
  std::string title_;
  bool shown_ = false;
  bool namesIgnoreCase_;
  bool pending_ = false;  // the list was asked for while another look-up ran
  // A guarded folder's: its files, by path; the filter's text, lowered; the file chosen.
  std::vector<TreeFileRow> tree_;
  bool treePending_ = false;
  std::string filter_;
  std::string chosen_;
};

}  // namespace kestrovane
