#pragma once

namespace kestrovane::win32 {

// What the tray icon, the shell, a later start of the program, the timer and the system tell
// the program, as the application window hears it.
class ProgramEvents {
 public:
  // The tray menu's commands; a double click on the icon is ShowProperties.
  virtual void BackupNow() = 0;
  virtual void ShowProperties() = 0;
  virtual void OpenFolder() = 0;
  virtual void Quit() = 0;
  virtual void StartedAgain() = 0;   // a later start asks for the window
  virtual void TrayRestarted() = 0;  // the shell rebuilt its notification area without our icon
  virtual void Tick() = 0;           // once a second
  virtual void SessionEnding() = 0;  // log-off or shut-down; the process ends right after

 protected:
  ~ProgramEvents() = default;
};

}  // namespace kestrovane::win32
