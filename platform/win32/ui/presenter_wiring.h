#pragma once

#include <string>

#include "app/tray_app.h"
#include "app_window.h"
#include "program_events.h"
#include "properties_dialog.h"
#include "properties_events.h"
#include "system/shell_tray.h"

namespace kestrovane::win32 {

// The windows' events to the presenter, for as long as this lives: the application window's and
// the properties window's events become TrayApp's calls, as the Qt face's signals are connected
// to them. A restarted shell also tells the tray icon that it is gone.
class PresenterWiring final : public ProgramEvents, public PropertiesEvents {
 public:
  PresenterWiring(AppWindow& application, PropertiesDialog& properties, ShellTray& tray,
                  TrayApp& app);
  ~PresenterWiring();
  PresenterWiring(const PresenterWiring&) = delete;
  PresenterWiring& operator=(const PresenterWiring&) = delete;

  void BackupNow() override { app_.BackupNow(); }
  void ShowProperties() override { app_.ShowProperties(); }
  void OpenFolder() override { app_.OpenFolder(); }
  void Quit() override { app_.Quit(); }
  void StartedAgain() override { app_.StartedAgain(); }
  void TrayRestarted() override;
  void Tick() override { app_.Tick(); }
  void SessionEnding() override { app_.SessionEnding(); }

  void IntervalMoved(int count) override { app_.IntervalMoved(count); }
  void UnitChosen(Unit unit) override { app_.UnitChosen(unit); }
  void BrowseForFile() override { app_.BrowseForFile(); }
  void SourceEdited(const std::string& path) override { app_.SourceEdited(path); }
  void DailyOnlyToggled(bool dailyOnly) override { app_.DailyOnlyToggled(dailyOnly); }
  void SkipUnchangedToggled(bool skip) override { app_.SkipUnchangedToggled(skip); }
  void KeepCopiesChanged(int count) override { app_.KeepCopiesChanged(count); }
  void StartAtLoginToggled(bool on) override { app_.StartAtLoginToggled(on); }
  void HideRequested() override { app_.HideRequested(); }
  void CloseRequested() override { app_.CloseRequested(); }

 private:
  AppWindow& application_;
  PropertiesDialog& properties_;
  ShellTray& tray_;
  TrayApp& app_;
};

}  // namespace kestrovane::win32
