#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/background.h"
#include "app/command_line.h"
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
#include "backup/schedule.h"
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

// The program: a backup scheduler with a tray icon and a properties window. It owns the
// schedule, the backup job and the settings, tells the views what to show and answers the
// user's and the system's events. Copies run in the background, one at a time; the tray shows
// how the last one went. A settings error in any event is shown in the error box and skips the
// rest of that event; the program goes on.
class TrayApp final : public ProgramEvents, public PropertiesEvents, public VersionsEvents {
 public:
  explicit TrayApp(const Ports& ports);

  // Starts the program: the tray icon, then the stored settings; the window stays hidden unless
  // the desktop has no notification area. Called once the face delivers the events below, as an
  // error box at start runs the event loop: ticks and the end of the session go on meanwhile.
  void Start(AtStart atStart = AtStart::Nothing);

  std::string Answer(std::string_view request) override;

  void BackupNow() override;
  void ShowProperties() override;
  void OpenFolder() override;
  void ShowVersions() override;
  void Quit() override;
  void StartedAgain() override;  // the window, in front
  void Tick() override;
  void TrayRestarted() override;
  void SessionEnding() override;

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

  void RefreshVersions() override;
  void OpenVersion(const std::string& name) override;
  void ShowVersionInFolder(const std::string& name) override;
  void SaveVersionAs(const std::string& name) override;
  void RestoreVersion(const std::string& name) override;
  void VersionsClosed() override;

  bool Ended() const { return ended_; }

 private:
  template <class Event>
  void Guarded(Event&& event);
  void ShowError(const std::string& message);
  void ShowVersionsError(const std::string& message);  // over the window of copies
  void ShowStoreNotice();
  void SetTitle(const std::string& title);
  // Everything the properties window shows but the start at login, as the program has it now.
  void ShowWindowState();
  void LoadSettings();
  void ChangeInterval(int count);
  void SetUnit(Unit unit);
  void Backup();
  void BackupDone(const BackupOutcome& outcome);
  // Whether the last copy found the copies' folder away, and a look whether it is back.
  bool FolderAway() const;
  void LookForCopyFolder();
  // A look-up has ended: the list of copies asked for meanwhile is read now.
  void LookUpEnded();
  // Runs work with the copies and the file in the background, one at a time with the copies the
  // schedule makes: queued while one runs, in turn.
  void RunInTurn(std::function<void(const StopToken&)> work, std::function<void()> done);
  void NextInTurn();
  void ShowFeedback();
  // The program's own icon, marked while the last copy failed.
  TrayIcon OwnIcon() const;
  void ShowTray();
  void HideAndSave();
  void EndAfterSaving();

  TrayView& tray_;
  PropertiesView& properties_;
  VersionsView& versions_;
  Dialogs& dialogs_;
  EventLoop& loop_;
  Background& background_;
  Clock& clock_;
  Copier& copier_;
  Files& files_;
  Restoring& restoring_;
  LoginStart& loginStart_;
  Schedule schedule_;
  BackupJob job_;
  Settings settings_;
  const Wording words_;

  std::string title_;
  TrayIcon trayIcon_ = TrayIcon::Normal;
  Unit shownUnit_ = Unit::Minutes;
  std::string lastChosenFile_;      // the file dialog starts from it
  bool copyFolderChanged_ = false;  // by the user, since it was stored
  std::optional<BackupOutcome> last_;
  std::string tip_ = TrayTip(words_, std::nullopt);  // made once per outcome, shown every second
  bool backingUp_ = false;                           // a copy runs in the background
  bool backupPending_ = false;                       // and another fell due meanwhile
  // The work with versions the user asked for while a copy ran, in turn.
  std::deque<std::pair<std::function<void(const StopToken&)>, std::function<void()>>> inTurn_;
  bool lookingUp_ = false;  // a look at the copies' folder runs: "Открыть папку"'s, or whether
                            // the folder is back
  std::int64_t lastFolderLook_ = 0;  // when the folder away was last looked for
  bool propertiesShown_ = false;
  bool versionsShown_ = false;
  // A moment the wall clock was right, and the steady clock then (see BackupJob::expectedNow).
  struct ClockReading {
    LocalDateTime wall;
    std::int64_t steady = 0;
  };
  std::optional<ClockReading> trustedClock_;
  std::int64_t backupSteady_ = 0;  // when the copy running started
  bool backupThins_ = false;       // the copy running thins
  std::string versionsTitle_;      // the window of copies' title while it is open
  bool versionsPending_ = false;   // the list was asked for while another look-up ran
  bool quitting_ = false;
  bool ended_ = false;
};

}  // namespace kestrovane
