#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// "Открыть папку", "Копии...", a separator, "Закрыть") and a double click on it reach the presenter
// as ProgramEvents; a single click does nothing.
class TrayView {
 public:
  virtual ~TrayView() = default;
  // The guarded files' names, in the program's order. With one (or none), "Открыть папку" and
  // "Копии..." are items acting on it (file 0); with several, each is a submenu of these names,
  // the chosen one's number handed to OpenFolder or ShowVersions.
  virtual void ShowFiles(const std::vector<std::string>& names) = 0;
  // Puts the icon into the notification area, or changes the one there.
  virtual void ShowIcon(TrayIcon icon, const std::string& tip) = 0;
  // Also forgets an icon the notification area lost: the next ShowIcon puts it there anew.
  virtual void RemoveIcon() = 0;
  // A desktop notification beside the icon, never a box that waits for an answer.
  virtual void Notify(const std::string& title, const std::string& message) = 0;
  // False on a desktop that has no notification area.
  virtual bool Available() = 0;
};

// One guarded file as the window's list shows it.
struct FileRow {
  std::string name;  // the file's name, without its folder; a folder's ends in a separator
  std::string state;  // "последняя копия 14.12.26 02:40", "следующая ...", or why it fails
  bool failing = false;
  friend bool operator==(const FileRow&, const FileRow&) = default;
};

// The properties window: the list of guarded files with "Добавить..." and "Удалить", the interval,
// its unit, the file, the daily choice, the options that keep the copies in check, the start at
// login and the progress towards the next copy. It starts hidden; closing it only asks the
// presenter. Each time it opens, the presenter tells it all it shows, so a face may make its
// controls only then and keep nothing it was told while hidden.
class PropertiesView {
 public:
  virtual ~PropertiesView() = default;
  // The list of guarded files, row `chosen` chosen; the other controls show that file's settings.
  // "Удалить" is offered only while there are several.
  virtual void ShowFiles(const std::vector<FileRow>& rows, std::size_t chosen) = 0;
  // The slider's position (1..60) and the number beside it.
  virtual void ShowInterval(int count) = 0;
  virtual void ShowUnit(Unit unit) = 0;
  virtual void ShowSource(const std::string& path) = 0;
  // Where the copies go, as the user gave it; empty: beside the file.
  virtual void ShowCopyFolder(const std::string& path) = 0;
  virtual void ShowDailyOnly(bool dailyOnly) = 0;
  virtual void ShowSkipUnchanged(bool skip) = 0;
  // The box above offered to the user, or shown greyed (a guarded folder never copies an
  // unchanged file).
  virtual void EnableSkipUnchanged(bool enabled) = 0;
  virtual void ShowKeepCopies(int count) = 0;  // 0: all
  virtual void ShowThinCopies(bool thin) = 0;
  // "Копировать при каждом сохранении", in the group "Копии".
  virtual void ShowCopyOnSave(bool on) = 0;
  virtual void ShowStartAtLogin(bool on) = 0;
  // "Не копировать:", what a guarded folder leaves out, as patterns; nothing hides the box (a file
  // is chosen).
  virtual void ShowExclusions(const std::optional<std::string>& patterns) = 0;
  virtual void ShowProgress(std::int32_t maximum, std::int32_t position) = 0;
  // The application's title: the text of its taskbar button and the caption of its error boxes.
  virtual void ShowTitle(const std::string& title) = 0;
  virtual void Open() = 0;   // shown, in front, with the keyboard
  virtual void Close() = 0;  // hidden
  // Minimised: still the program's button in the taskbar or dock, from which Open brings it back.
  virtual void Minimize() = 0;
  virtual void MoveTo(ScreenPoint topLeft) = 0;
  virtual ScreenPoint Position() = 0;
};

// Modal questions and messages. Both run their own event loops: ticks go on meanwhile.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The file the user confirms, or nothing when cancelled. `startWith` fills the name box.
  virtual std::optional<std::string> ChooseFile(const std::string& startWith) = 0;
  // The folder the user confirms, or nothing when cancelled; the chooser starts at `startWith`
  // where it can (it may be empty or not exist).
  virtual std::optional<std::string> ChooseFolder(const std::string& startWith) = 0;
  // An error box with one OK button; the program's windows are disabled until it is answered.
  virtual void ShowError(const std::string& message, const std::string& caption) = 0;
  // Opens `folder` in the file manager, with `selected` (a name found in it) chosen where the
  // desktop can; `selected` may be empty. Looks at neither here: a folder on a file system that
  // stopped answering must not hold up the windows' thread.
  virtual void ShowInFolder(const std::string& folder, const std::string& selected) = 0;
  // A question with the buttons Yes and No, No the default; true for Yes.
  virtual bool Confirm(const std::string& question, const std::string& caption) = 0;
  // The name the user confirms in a save dialog (which asks itself before a file is replaced),
  // or nothing when cancelled. `startWith` fills the name box, its folder the one shown.
  virtual std::optional<std::string> ChooseSaveFile(const std::string& startWith) = 0;
  // Opens `path` with the program the system associates with its type; false when none could.
  virtual bool OpenDocument(const std::string& path) = 0;
};

// One of the file's versions as the list of copies shows it.
struct VersionRow {
  std::string name;        // the copy's name in the copies' folder: what the actions are given
  std::string date;        // "05.03.2024 09:07", the date alone for a daily copy
  std::string size;        // "1,4 МБ"
  std::int64_t bytes = 0;  // the size, for sorting by it
  bool asNow = false;      // holds what the file holds now: marked "как сейчас"
  friend bool operator==(const VersionRow&, const VersionRow&) = default;
};

// One file of a guarded folder as the window of its copies lists it.
struct TreeFileRow {
  std::string path;  // below the folder, its parts joined by the system's separator
  // As shown: the path, and " (удалён)" after it when the file is no longer in the folder.
  std::string text;
  bool deleted = false;
  friend bool operator==(const TreeFileRow&, const TreeFileRow&) = default;
};

// The window of the file's copies ("Копии — <file>"): the file itself on a line above a list of
// its versions with the columns "Дата" and "Размер" (sortable by a click on their headers; the
// rows arrive newest first, which is the order by date), and the buttons "Открыть", "Показать в
// папке", "Сохранить как...", "Восстановить" acting on the chosen row; a double click or Enter
// is "Открыть", F5 asks for the list afresh, Esc and the close box hide it. It remembers nothing
// but may keep its size for the session.
class VersionsView {
 public:
  virtual ~VersionsView() = default;
  // Shows the window with `title`, or brings it to the front when it is shown already.
  virtual void Open(const std::string& title) = 0;
  virtual void Close() = 0;
  // The line about the file itself: "отчёт.doc — 1,4 МБ, 12.12.2026 23:46", or why there is none.
  virtual void ShowFile(const std::string& line) = 0;
  // The list, newest first; the row chosen before stays chosen when it is still there.
  virtual void ShowVersions(const std::vector<VersionRow>& rows) = 0;
  // A guarded folder's window has a filter box and the list of the folder's files above the
  // line and the versions, which are those of the file chosen in it; a guarded file's has
  // neither. Told before each Open; `shown` empties the filter box and the list.
  virtual void ShowTree(bool shown) = 0;
  // The folder's files that the filter lets through, in the order shown; row `chosen` chosen
  // (rows.size(): none).
  virtual void ShowTreeFiles(const std::vector<TreeFileRow>& rows, std::size_t chosen) = 0;
};

// What the tray, the system and the properties window tell the program. The presenter answers
// them; a face hands them on as its toolkit delivers them.
class ProgramEvents {
 public:
  // From the tray; a double click on the icon is ShowProperties.
  // A copy of every file now; each file's next one a full interval later.
  virtual void BackupNow() = 0;
  virtual void ShowProperties() = 0;
  // The copies' folder of file `file` (0 for the only one), its newest copy chosen.
  virtual void OpenFolder(std::size_t file) = 0;
  // "Копии...": the window of file `file`'s copies.
  virtual void ShowVersions(std::size_t file) = 0;
  virtual void Quit() = 0;  // ends the program after saving the window's settings
  // From the system.
  virtual void StartedAgain() = 0;   // the user started the program once more
  virtual void Tick() = 0;           // about once a second
  virtual void TrayRestarted() = 0;  // the notification area was rebuilt without our icon
  virtual void SessionEnding() = 0;  // log-off or shut-down: ends at once, saving nothing
  // The save watch saw the file at `path` saved (SaveWatch).
  virtual void FileSaved(const std::string& path) = 0;
  // The save watch lost track of what changed in the tree followed at `path` (its events
  // overflowed, a folder could not be watched): every file of it is to be looked at.
  virtual void TreeChanged(const std::string& path) = 0;
  // No watch was left for part of the tree followed at `path`: that part is looked at every
  // minute only, until the user raises the system's limit.
  virtual void WatchesShort(const std::string& path) = 0;
  // A later start's command (command_line.h): carried out; what it is answered, empty when the
  // command is not one of ours.
  virtual std::string Answer(std::string_view request) = 0;
  // Whether commands are taken yet: not while the program still reads its settings, when a face's
  // own waits may hand one over (the asker is to try again then).
  virtual bool TakesCommands() const = 0;

 protected:
  ~ProgramEvents() = default;
};

// The settings events act on the file chosen in the window's list.
class PropertiesEvents {
 public:
  virtual void FileChosen(std::size_t file) = 0;  // a row of the list, by its number
  virtual void AddFile() = 0;                     // "Добавить...": asks for the file
  virtual void AddFolder() = 0;   // "Добавить папку...": asks for the folder
  virtual void RemoveFile() = 0;  // "Удалить": the chosen file, once confirmed
  virtual void IntervalMoved(int count) = 0;  // every step of the user's, moved or not
  virtual void UnitChosen(Unit unit) = 0;
  virtual void BrowseForFile() = 0;
  virtual void SourceEdited(const std::string& path) = 0;
  virtual void BrowseForCopyFolder() = 0;
  virtual void CopyFolderEdited(const std::string& path) = 0;  // every change of the user's
  virtual void DailyOnlyToggled(bool dailyOnly) = 0;
  virtual void SkipUnchangedToggled(bool skip) = 0;
  virtual void KeepCopiesChanged(int count) = 0;  // 0: all
  virtual void ThinCopiesToggled(bool thin) = 0;
  virtual void CopyOnSaveToggled(bool on) = 0;
  virtual void StartAtLoginToggled(bool on) = 0;
  virtual void ExclusionsEdited(const std::string& patterns) = 0;  // every change of the user's
  // The window's "Закрыть" button or Esc: hide and save (minimise where there is no tray).
  virtual void HideRequested() = 0;
  virtual void CloseRequested() = 0;  // its close box: hide and save, or the end without a tray

 protected:
  ~PropertiesEvents() = default;
};

// What the window of the file's copies tells the program; each action names its row's copy.
class VersionsEvents {
 public:
  virtual void RefreshVersions() = 0;  // F5
  virtual void OpenVersion(const std::string& name) = 0;
  virtual void ShowVersionInFolder(const std::string& name) = 0;
  virtual void SaveVersionAs(const std::string& name) = 0;
  virtual void RestoreVersion(const std::string& name) = 0;
  virtual void VersionsClosed() = 0;  // Esc or the close box
  // A guarded folder's window: the filter box's text, at each change, and the row of its list
  // of files the user chose (its TreeFileRow::path).
  virtual void TreeFilterTyped(const std::string& text) = 0;
  virtual void TreeFileChosen(const std::string& path) = 0;

 protected:
  ~VersionsEvents() = default;
};

// The face's event loop.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Ends the loop; the program then exits with code 0.
  virtual void Quit() = 0;
};

}  // namespace kestrovane
