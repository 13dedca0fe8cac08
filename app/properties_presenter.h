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
};

// The properties window: the list of guarded files, adding and removing one, and the settings of
// the file chosen in it. A settings error in any event is shown and skips the rest of that event.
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

 private:
  using File = std::shared_ptr<GuardedFile>;

  template <class Event>
  void Guarded(Event&& event);
  GuardedFile& Chosen() { return *files_[chosen_]; }
  // The window's position and every file's settings, into the store.
  void Store(ScreenPoint at);
  // Adds `path` unless it is one of the files already (looked at in the background); or, with
  // `replacing`, makes it that file's.
  void AddIfNew(const std::string& path, std::optional<std::size_t> replacing);
  // The other file whose copies `job`'s would take the names of, in the same folder, when file
  // `self` (none: a new one, a folder when `newFolder`) had it; none when they would be its own.
  const GuardedFile* SharingNames(const BackupJob& job, std::optional<std::size_t> self,
                                  bool newFolder = false) const;

  PropertiesView& properties_;
  Dialogs& dialogs_;
  Clock& clock_;
  Restoring& restoring_;
  LoginStart& loginStart_;
  Settings& settings_;
  const Wording& words_;
  std::string separators_;
  bool namesIgnoreCase_;
  std::vector<std::shared_ptr<GuardedFile>>& files_;
  PropertiesHost& host_;
  std::size_t chosen_ = 0;
  bool shown_ = false;
  std::string lastChosenFile_;  // the file dialog starts from it
};

}  // namespace kestrovane
