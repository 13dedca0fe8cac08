#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/guarded_file.h"
#include "app/login_start.h"
#include "app/texts.h"
#include "app/views.h"
#include "backup/clock.h"
#include "backup/files.h"
#include "backup/restore.h"
#include "settings/settings.h"

namespace kestrovane {

// What the properties window needs of the program around it.
class PropertiesHost {
 public:
  // A short look at the files in the background; false, and nothing started, while one runs.
  virtual bool LookUp(std::function<void()> work, std::function<void()> done) = 0;
  virtual void ShowError(const std::string& message) = 0;
  virtual void ShowStoreNotice() = 0;
  virtual const std::string& Title() const = 0;
  // The list of files changed: the tray shows it.
  virtual void FilesChanged() = 0;
  // `file` is no longer guarded: nothing more is done for it.
  virtual void FileRemoved(const std::shared_ptr<GuardedFile>& file) = 0;

 protected:
  ~PropertiesHost() = default;
};

struct PropertiesPorts {
  PropertiesView& view;
  Dialogs& dialogs;
  Clock& clock;
  Restoring& restoring;
  LoginStart& loginStart;
  Settings& settings;
  Files& files;
};

// The properties window: the list of guarded files and folders, adding and removing one, and the
// settings of the one chosen in it. A settings error in any event is shown and skips the rest of
// that event.
class PropertiesPresenter {
 public:
  PropertiesPresenter(const PropertiesPorts& ports, const Wording& words,
                      std::string_view separators, bool namesIgnoreCase,
                      std::vector<std::shared_ptr<GuardedFile>>& files, PropertiesHost& host);

  void ShowProperties();
  // The window once more, in front even when open.
  void StartedAgain();
  // Hidden; what it holds is stored (raising SettingsError).
  void Hide();
  // Minimised, still open; what it holds is stored (raising SettingsError).
  void Minimize();
  // Everything it shows for the chosen file; the start at login apart.
  void ShowWindowState();
  // The list, with each file's state, when the window is open.
  void ShowFileList();
  bool Shown() const { return shown_; }
  std::size_t ChosenIndex() const { return chosen_; }
  // The file at `index` was taken off the list (not from the store): the chosen file stays
  // chosen, and one left out gives way to the file after it.
  void FileLeftOut(std::size_t index);

  // The window's events (PropertiesEvents), but hiding and closing, which are the program's.
  void FileChosen(std::size_t file);
  void AddFile();
  // A whole folder, its copies in a folder beside it (made when missing).
  void AddFolder();
  void RemoveFile();
  void IntervalMoved(int count);
  void UnitChosen(Unit unit);
  void BrowseForFile();
  void SourceEdited(const std::string& path);
  void BrowseForCopyFolder();
  void CopyFolderEdited(const std::string& path);
  void DailyOnlyToggled(bool dailyOnly);
  void SkipUnchangedToggled(bool skip);
  void KeepCopiesChanged(int count);
  void ThinCopiesToggled(bool thin);
  void CopyOnSaveToggled(bool on);
  void StartAtLoginToggled(bool on);
  void ExclusionsEdited(const std::string& patterns);

 private:
  using File = std::shared_ptr<GuardedFile>;

  template <class Event>
  void Guarded(Event&& event);
  GuardedFile& Chosen() { return *files_[chosen_]; }
  // The window's position and every file's settings, into the store.
  void Store(ScreenPoint at);
  // Adds `path` unless it is one of the files already (looked at in the background); or, with
  // `replacing`, makes it that file's. A `folder` must be there, and one that was no folder's
  // gets its copies' folder beside it.
  void AddIfNew(const std::string& path, std::optional<std::size_t> replacing, bool folder);
  // Whether the copies of the guarded folder `folder` would go into `copyFolder` (as the user
  // gives it): the folder itself or one holding it, whose copies would be copied again.
  bool HoldsFolder(const std::string& copyFolder, const std::string& folder) const;
  std::string FolderKey(std::string_view path) const;
  std::string HoldsFolderMessage(const std::string& copyFolder) const;
  // A copies' folder typed for the chosen folder and refused is said so once the user leaves it.
  void SayTypedRefusal();
  // The other file whose copies `job`'s would take the names of, in the same folder, when file
  // `self` (none: a new one) had it, as a file or a whole `folder`; none when they would be its
  // own.
  const GuardedFile* SharingNames(const BackupJob& job, std::optional<std::size_t> self,
                                  bool folder) const;

  PropertiesView& properties_;
  Dialogs& dialogs_;
  Clock& clock_;
  Restoring& restoring_;
  LoginStart& loginStart_;
  Settings& settings_;
  Files& disk_;
  const Wording& words_;
  std::string separators_;
  bool namesIgnoreCase_;
  std::vector<std::shared_ptr<GuardedFile>>& files_;
  PropertiesHost& host_;
  std::size_t chosen_ = 0;
  bool shown_ = false;
  std::string lastChosenFile_;  // the file dialog starts from it
  std::string lastChosenFolder_;  // and the folder dialog of "Добавить папку..." from this
  std::optional<std::string> typedRefused_;  // the copies' folder typed last, refused
  std::optional<std::string> typedFrom_;     // and the one in force before the typing
};

}  // namespace kestrovane
