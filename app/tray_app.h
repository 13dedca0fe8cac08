#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/background.h"
#include "app/command_line.h"
#include "app/copies_window.h"
#include "app/guarded_file.h"
#include "app/language.h"
#include "app/login_start.h"
#include "app/properties_presenter.h"
#include "app/save_watch.h"
#include "app/status.h"
#include "app/texts.h"
#include "app/views.h"
#include "app/work_in_turn.h"
#include "backup/backup_job.h"
#include "backup/clock.h"
#include "backup/copier.h"
#include "backup/files.h"
#include "backup/restore.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

namespace kestrovane {

// Everything the program needs of a face: its views and the system's services.
struct Ports {
  TrayView& tray;
  PropertiesView& properties;
  VersionsView& versions;
  Dialogs& dialogs;
  EventLoop& loop;
  Background& background;
  Clock& clock;
  Copier& copier;
  Files& files;
  Restoring& restoring;
  SettingsStore& store;
  LoginStart& loginStart;
  SaveWatch& saves;
  std::string_view pathSeparators;  // the characters that end the folder part of a path
  Language language = Language::Russian;
  const DateForm* dates = nullptr;  // the system's form of dates, for English; none: ISO 8601
  bool namesIgnoreCase = false;     // "Report.txt" and "report.txt" name one file
};

// The program: the guarded files, each on its own schedule, with a tray icon and a properties
// window. It tells the views what to show and answers the user's and the system's events. Copies
// run in the background one at a time, in the order they fell due; one that stops showing signs
// of life (its disk stopped answering) no longer holds the others up. A settings error in any
// event is shown in the error box and skips the rest of that event; the program goes on.
class TrayApp final : public ProgramEvents,
                      public PropertiesEvents,
                      public VersionsEvents,
                      private CopiesWindowHost,
                      private PropertiesHost {
 public:
  explicit TrayApp(const Ports& ports);

  // Starts the program: the tray icon, then the stored settings; the window stays hidden unless
  // the desktop has no notification area. Called once the face delivers the events below, as an
  // error box at start runs the event loop: ticks and the end of the session go on meanwhile.
  // `file`: with AtStart::Backup, the only file to copy.
  void Start(AtStart atStart = AtStart::Nothing, const std::string& file = {});

  std::string Answer(std::string_view request) override;
  bool TakesCommands() const override { return loaded_; }

  void BackupNow() override;
  void ShowProperties() override;
  void OpenFolder(std::size_t file) override;
  void ShowVersions(std::size_t file) override;
  void Quit() override;
  void StartedAgain() override;  // the window, in front
  void Tick() override;
  void TrayRestarted() override;
  void SessionEnding() override;
  void FileSaved(const std::string& path) override;
  void TreeChanged(const std::string& path) override;
  void WatchesShort(const std::string& path) override;

  void FileChosen(std::size_t file) override { window_.FileChosen(file); }
  void AddFile() override { window_.AddFile(); }
  void AddFolder() override { window_.AddFolder(); }
  void RemoveFile() override { window_.RemoveFile(); }
  void IntervalMoved(int count) override { window_.IntervalMoved(count); }
  void UnitChosen(Unit unit) override { window_.UnitChosen(unit); }
  void BrowseForFile() override;
  void SourceEdited(const std::string& path) override { window_.SourceEdited(path); }
  void BrowseForCopyFolder() override { window_.BrowseForCopyFolder(); }
  void CopyFolderEdited(const std::string& path) override { window_.CopyFolderEdited(path); }
  void DailyOnlyToggled(bool dailyOnly) override { window_.DailyOnlyToggled(dailyOnly); }
  void SkipUnchangedToggled(bool skip) override { window_.SkipUnchangedToggled(skip); }
  void ExclusionsEdited(const std::string& patterns) override {
    window_.ExclusionsEdited(patterns);
  }
  void KeepCopiesChanged(int count) override { window_.KeepCopiesChanged(count); }
  void ThinCopiesToggled(bool thin) override { window_.ThinCopiesToggled(thin); }
  void CopyOnSaveToggled(bool on) override;
  void StartAtLoginToggled(bool on) override { window_.StartAtLoginToggled(on); }
  void HideRequested() override;
  void CloseRequested() override;

  void RefreshVersions() override { copies_.Refresh(); }
  void OpenVersion(const std::string& name) override { copies_.Open(name); }
  void ShowVersionInFolder(const std::string& name) override { copies_.ShowInFolder(name); }
  void SaveVersionAs(const std::string& name) override { copies_.SaveAs(name); }
  void RestoreVersion(const std::string& name) override { copies_.Restore(name); }
  void VersionsClosed() override { copies_.Close(); }
  void TreeFilterTyped(const std::string& text) override { copies_.Filter(text); }
  void TreeFileChosen(const std::string& path) override { copies_.Choose(path); }

  bool Ended() const { return ended_; }

 private:
  using File = std::shared_ptr<GuardedFile>;
  using Work = std::function<void(const StopToken&)>;

  // CopiesWindowHost.
  void RunInTurn(Work work, std::function<void()> done) override;
  bool LookUp(std::function<void()> work, std::function<void()> done) override;
  void ShowError(const std::string& message, const std::string& caption) override;
  void Restored(const RestoreOutcome& outcome) override;
  // PropertiesHost.
  void ShowError(const std::string& message) override { ShowError(message, {}); }
  void ShowStoreNotice() override;
  const std::string& Title() const override { return title_; }
  void FilesChanged() override;
  void FileRemoved(const File& file) override;

  template <class Event>
  void Guarded(Event&& event);
  void SetTitle(const std::string& title);
  // The files `file` names on a command line: the one at that path, else every one of that name.
  std::vector<File> FilesNamed(const std::string& file) const;
  // Copies the one file a command names; else why not, for the command (none, or several).
  std::string BackupNamed(const std::string& file);
  bool Guards(const File& file) const;
  void ShowTrayFiles();
  // Hands the save watch the files copied on save, when they changed.
  void FollowSaves();
  void StopFollowingSaves();
  // Looks at every file in the background, once, at start (tried again at the next tick while
  // another look-up holds the slot): one file listed twice through a link or a hard link is
  // guarded once, as LeaveOutRepeated does for paths; and a file copied on save that differs from
  // its newest copy, or has none, was saved while the program was not running (or its copy was
  // cut short) and counts as saved now.
  void LookAtFilesAtStart();
  void LoadSettings();
  // Files listed twice in the settings (another spelling of one path) are guarded once: the later
  // entries are left out, and the user is told which.
  void LeaveOutRepeated();
  // Leaves out `file`, listed again as `first`, and adds the news to `told`.
  void LeaveOut(const File& file, const File& first, std::string& told);
  // Each file whose copies' folder or name changed since it was last looked at takes its copies'
  // names after every other file's.
  void RefreshClaims();
  // Of `owners` (by their CopiesKey), the one whose copies could take the names of those keyed
  // `key`; none when there is none.
  static File ClashIn(const std::map<std::string, File>& owners, const std::string& key);
  // The file guarded before `file` whose copies would have the same names in the same folder;
  // none when `file`'s copies are its own.
  File NamesTakenBy(const File& file) const;
  // The outcome of a copy of `file` not made for `owner`'s copies.
  BackupOutcome NamesShared(const File& owner) const;
  // Files held for another's names that no longer share them are copied now.
  void CopyReleased();
  // A copy of `file` falls due: queued in turn, or once more after the one running.
  // `forSaves`: due for the saves seen alone (GuardedFile::StartCopy).
  void Backup(const File& file, bool forSaves = false);
  void CopyDone(const File& file, const BackupOutcome& outcome);
  void LookForCopyFolder(const File& file);
  void ShowFeedback();
  // The program's own icon, marked while any file's last copy failed.
  TrayIcon OwnIcon() const;
  std::vector<FileStatus> States() const;
  std::string FilesTip() const;
  void ShowTray();
  void EndAfterSaving();

  TrayView& tray_;
  PropertiesView& properties_;
  Dialogs& dialogs_;
  EventLoop& loop_;
  Background& background_;
  Clock& clock_;
  Copier& copier_;
  Files& disk_;
  Restoring& restoring_;
  SaveWatch& saves_;
  std::vector<Followed> followed_;          // what the save watch follows
  std::set<std::string> watchesShortTold_;  // the trees the user was told of (WatchesShort)
  Settings settings_;
  const Wording words_;
  std::string separators_;
  std::vector<File> files_;  // never empty: the first file is there, chosen or not
  bool namesIgnoreCase_;
  std::uint64_t claims_ = 0;  // the last claim given a file's copies' names
  CopiesWindow copies_;
  PropertiesPresenter window_;

  std::string title_;
  TrayIcon trayIcon_ = TrayIcon::Normal;
  std::string tip_;  // made once per outcome, shown every second
  WorkInTurn turns_;
  bool lookingUp_ = false;  // a look at a folder runs: "Открыть папку"'s, whether a folder is
                            // back, the list of copies, or whether a file is one already
  bool loaded_ = false;  // every stored file is read
  bool filesLookedAt_ = false;
  bool quitting_ = false;
  bool ended_ = false;
};

}  // namespace kestrovane
