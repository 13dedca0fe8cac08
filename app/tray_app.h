#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/background.h"
#include "app/command_line.h"
#include "app/copies_window.h"
#include "app/guarded_file.h"
#include "app/language.h"
#include "app/login_start.h"
#include "app/status.h"
#include "app/texts.h"
#include "app/views.h"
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
  std::string_view pathSeparators;  // the characters that end the folder part of a path
  Language language = Language::Russian;
  const DateForm* dates = nullptr;  // the system's form of dates, for English; none: ISO 8601
};

// The program: the guarded files, each on its own schedule, with a tray icon and a properties
// window. It tells the views what to show and answers the user's and the system's events. Copies
// run in the background one at a time, in the order they fell due; one that stops showing signs
// of life (its disk stopped answering) no longer holds the others up. A settings error in any
// event is shown in the error box and skips the rest of that event; the program goes on.
class TrayApp final : public ProgramEvents,
                      public PropertiesEvents,
                      public VersionsEvents,
                      private CopiesWindowHost {
 public:
  explicit TrayApp(const Ports& ports);

  // Starts the program: the tray icon, then the stored settings; the window stays hidden unless
  // the desktop has no notification area. Called once the face delivers the events below, as an
  // error box at start runs the event loop: ticks and the end of the session go on meanwhile.
  // `file`: with AtStart::Backup, the only file to copy.
  void Start(AtStart atStart = AtStart::Nothing, const std::string& file = {});

  std::string Answer(std::string_view request) override;

  void BackupNow() override;
  void ShowProperties() override;
  void OpenFolder(std::size_t file) override;
  void ShowVersions(std::size_t file) override;
  void Quit() override;
  void StartedAgain() override;  // the window, in front
  void Tick() override;
  void TrayRestarted() override;
  void SessionEnding() override;

  void FileChosen(std::size_t file) override;
  void AddFile() override;
  void RemoveFile() override;
  void IntervalMoved(int count) override;
  void UnitChosen(Unit unit) override;
  void BrowseForFile() override;
  void SourceEdited(const std::string& path) override;
  void BrowseForCopyFolder() override;
  void CopyFolderEdited(const std::string& path) override;
  void DailyOnlyToggled(bool dailyOnly) override;
  void SkipUnchangedToggled(bool skip) override;
  void KeepCopiesChanged(int count) override;
  void ThinCopiesToggled(bool thin) override;
  void StartAtLoginToggled(bool on) override;
  void HideRequested() override;
  void CloseRequested() override;

  void RefreshVersions() override { copies_.Refresh(); }
  void OpenVersion(const std::string& name) override { copies_.Open(name); }
  void ShowVersionInFolder(const std::string& name) override { copies_.ShowInFolder(name); }
  void SaveVersionAs(const std::string& name) override { copies_.SaveAs(name); }
  void RestoreVersion(const std::string& name) override { copies_.Restore(name); }
  void VersionsClosed() override { copies_.Close(); }

  bool Ended() const { return ended_; }

 private:
  using File = std::shared_ptr<GuardedFile>;
  using Work = std::function<void(const StopToken&)>;

  // CopiesWindowHost.
  void RunInTurn(Work work, std::function<void()> done) override;
  bool LookUp(std::function<void()> work, std::function<void()> done) override;
  void ShowError(const std::string& message, const std::string& caption) override;
  void Restored(const RestoreOutcome& outcome) override;

  template <class Event>
  void Guarded(Event&& event);
  void ShowError(const std::string& message) { ShowError(message, {}); }
  void ShowStoreNotice();
  void SetTitle(const std::string& title);
  GuardedFile& Chosen() { return *files_[chosen_]; }
  // The file `file` names on a command line (its path, or its name when only one has it).
  File FileNamed(const std::string& file) const;
  bool Guards(const File& file) const;
  // Everything the properties window shows for the chosen file; the list and the start at login
  // apart.
  void ShowWindowState();
  void ShowFileList();
  void ShowTrayFiles();
  void LoadSettings();
  // A copy of `file` falls due: queued in turn, or once more after the one running.
  void Backup(const File& file);
  void StartCopy(const File& file);
  void CopyDone(const File& file, const BackupOutcome& outcome);
  void LookForCopyFolder(const File& file);
  // Starts `work` now; `done` then starts what waits.
  void Launch(Work work, std::function<void()> done);
  // Starts what waits while no work that still shows signs of life runs.
  void StartWaiting();
  bool LaneFree();
  // Adds `path` unless it is one of the files already (looked at in the background).
  void AddIfNew(const std::string& path, std::optional<std::size_t> replacing);
  void ShowFeedback();
  // The program's own icon, marked while any file's last copy failed.
  TrayIcon OwnIcon() const;
  std::string FilesTip() const;
  void ShowTray();
  void HideAndSave();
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
  LoginStart& loginStart_;
  Settings settings_;
  const Wording words_;
  std::string separators_;
  CopiesWindow copies_;

  std::vector<File> files_;  // never empty: the first file is there, chosen or not
  std::size_t chosen_ = 0;   // the file the window shows
  std::string title_;
  TrayIcon trayIcon_ = TrayIcon::Normal;
  std::string lastChosenFile_;  // the file dialog starts from it
  std::string tip_;             // made once per outcome, shown every second
  // Copies that fell due, in that order, and the work the user asked for, which comes first.
  std::deque<File> dueCopies_;
  std::deque<std::pair<Work, std::function<void()>>> inTurn_;
  // A work running in the background, and when its count of looks at its stop token last moved.
  struct Running {
    std::uint64_t id = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> looks;
    std::uint64_t seen = 0;
    std::int64_t since = 0;
  };
  std::vector<Running> running_;
  std::uint64_t lastRun_ = 0;
  bool lookingUp_ = false;  // a look at a folder runs: "Открыть папку"'s, whether a folder is
                            // back, the list of copies, or whether a file is one already
  bool propertiesShown_ = false;
  bool quitting_ = false;
  bool ended_ = false;
};

}  // namespace kestrovane
