#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrovane {

// What a face shows for the program and hands back as the user's actions. Each face implements
// these with its own toolkit; the presenter (TrayApp) decides everything they show.

// The unit the interval is counted in, as the window offers it.
enum class Unit { Minutes, Hours };

// The notification-area icon: the program's own, an empty one (the blink in the last tenth of
// the interval), or the program's own marked as failing (the last copy was not made).
enum class TrayIcon { Normal, Blank, Warning };

// A window's top-left corner (its frame's), in screen pixels.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// The program's icon in the notification area. Its menu ("Резервирование", "Свойства...",
// "Открыть папку", "Закрыть") and a double click on it reach the presenter as BackupNow(),
// ShowProperties(), OpenFolder() and Quit(); a single click does nothing.
class TrayView {
 public:
  virtual ~TrayView() = default;
  // Puts the icon into the notification area, or changes the one there.
  virtual void ShowIcon(TrayIcon icon, const std::string& tip) = 0;
  virtual void RemoveIcon() = 0;
  // A desktop notification beside the icon, never a box that waits for an answer.
  virtual void Notify(const std::string& title, const std::string& message) = 0;
  // False on a desktop that has no notification area.
  virtual bool Available() = 0;
};

// The properties window: the interval, its unit, the file, the daily choice, the options that keep
// the copies in check, the start at login and the progress towards the next copy. It starts hidden;
// closing it only asks the presenter. Each time it opens, the presenter tells it all it shows, so a
// face may make its controls only then and keep nothing it was told while hidden.
class PropertiesView {
 public:
  virtual ~PropertiesView() = default;
  // The slider's position (1..60) and the number beside it.
  virtual void ShowInterval(int count) = 0;
  virtual void ShowUnit(Unit unit) = 0;
  virtual void ShowSource(const std::string& path) = 0;
  virtual void ShowDailyOnly(bool dailyOnly) = 0;
  virtual void ShowSkipUnchanged(bool skip) = 0;
  virtual void ShowKeepCopies(int count) = 0;  // 0: all
  virtual void ShowStartAtLogin(bool on) = 0;
  virtual void ShowProgress(std::int32_t maximum, std::int32_t position) = 0;
  // The application's title: the text of its taskbar button and the caption of its error boxes.
  virtual void ShowTitle(const std::string& title) = 0;
  virtual void Open() = 0;   // shown, in front, with the keyboard
  virtual void Close() = 0;  // hidden
  virtual void MoveTo(ScreenPoint topLeft) = 0;
  virtual ScreenPoint Position() = 0;
};

// Modal questions and messages. Both run their own event loops: ticks go on meanwhile.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The file the user confirms, or nothing when cancelled. `startWith` fills the name box.
  virtual std::optional<std::string> ChooseFile(const std::string& startWith) = 0;
  // An error box with one OK button; the program's windows are disabled until it is answered.
  virtual void ShowError(const std::string& message, const std::string& caption) = 0;
  // Opens `folder` in the file manager, with `selected` (a name found in it) chosen where the
  // desktop can; `selected` may be empty. Looks at neither here: a folder on a file system that
  // stopped answering must not hold up the windows' thread.
  virtual void ShowInFolder(const std::string& folder, const std::string& selected) = 0;
};

// The face's event loop.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Ends the loop; the program then exits with code 0.
  virtual void Quit() = 0;
};

}  // namespace kestrovane
