#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings_store.h"

namespace kestrovane {

// An error of the settings store; its message is what the user sees in the error box.
// It holds a plain string: std::runtime_error would bring a second, reference-counted string
// into the shipped Windows program for this one message.
class SettingsError : public std::exception {
 public:
  explicit SettingsError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// One guarded file's stored settings, each under its own name with its text form and its default.
// The first file's are the program's own values, named as every earlier version named them; each
// further file's are the same names in the group "Files\<n>", n = 2, 3, ... Every read and write
// may raise SettingsError, whose message names the value ("Files\3\Interval"); a missing value,
// or a text that is not a number, gives the default.
class FileSettings {
 public:
  // `group`: "" for the first file, "Files\<n>" for the others.
  FileSettings(SettingsStore& store, std::string group);

  int Interval();                 // "Interval": the interval count, default 45, not clamped
  std::int32_t SecondsPerUnit();  // "TipTime": default 60
  std::string Source();           // "Shell": the file to back up, default empty
  bool DailyOnly();               // "denCopy": default true
  // Options that only the user sets: a value that cannot be read counts as its default, never
  // as an error at every start.
  bool SkipUnchanged();  // "SkipUnchanged": default false
  int KeepCopies();      // "KeepCopies": 0 (all) by default; never below 0
  bool ThinCopies();     // "ThinCopies": default false
  bool CopyOnSave();     // "CopyOnSave": a copy after each save, default false
  // "Folder": 1 when "Shell" names a folder whose whole tree is guarded; default false. An older
  // version reads the folder as a file it cannot copy, and says so.
  bool Folder();
  // "Exclude": a folder's patterns of what is left out (Exclusions); nothing when it is not
  // stored, which means the default list.
  std::optional<std::string> Exclude();
  std::string
  CopyFolder();  // "CopyFolder": where the copies go; empty (beside the file) by default

  void SetInterval(int count);
  void SetSecondsPerUnit(std::int32_t seconds);
  void SetSource(const std::string& path);
  void SetDailyOnly(bool dailyOnly);
  void SetSkipUnchanged(bool skip);
  void SetKeepCopies(int count);
  void SetThinCopies(bool thin);
  void SetCopyOnSave(bool on);
  void SetFolder(bool folder);
  void SetExclude(const std::string& patterns);
  // What the window holds for the file when it is hidden, stored in one write; the copies' folder
  // only when given, as it is written only once the user changed it.
  void SaveFile(bool dailyOnly, const std::string& source,
                const std::optional<std::string>& copyFolder = std::nullopt);
  // The same values with their names in the store, to be written with others in one write.
  SettingsValues FileValues(bool dailyOnly, const std::string& source,
                            const std::optional<std::string>& copyFolder) const;

  // The names of a file's values, without their group: what moves when files are renumbered.
  static const std::vector<std::string>& ValueNames();
  // The first file's, under the names every earlier version reads.
  bool First() const { return group_.empty(); }
  // Whether the value `name` is stored, as another text than `text` (raising SettingsError).
  bool HoldsOtherThan(const std::string& name, const std::string& text) {
    const auto stored = Find(name);
    return stored && *stored != text;
  }

 protected:
  // The value's name in the store: "Files\3\Interval".
  std::string Named(const std::string& name) const;
  // The value's text, or nothing when it is not stored.
  std::optional<std::string> Find(const std::string& name);
  std::int32_t ReadInt(const std::string& name, std::int32_t defaultValue);
  void Write(const SettingsValues& values);

  SettingsStore* store_;  // a pointer: a file's settings move to another number

 private:
  std::string group_;
};

// The program's stored settings: the user's registry key Software\Tavrel\Kestrovane on Windows, a
// settings file elsewhere. They are the first guarded file's (this object's FileSettings), the
// window's place, and the further files'.
class Settings : public FileSettings {
 public:
  explicit Settings(SettingsStore& store) : FileSettings(store, {}) {}

  int Left();  // "Left": the window's left edge, default 200
  int Top();   // "Top": default 100
  void SetLeft(int left);
  void SetTop(int top);
  // The window's place and the first file's values the window holds, stored in one write with
  // `others` (the further files' FileValues): one write of the settings file for 500 files.
  void SaveWindow(bool dailyOnly, int left, int top, const std::string& source,
                  const std::optional<std::string>& copyFolder = std::nullopt,
                  const SettingsValues& others = {});

  // How many files are guarded: the first, and one for each group "Files\<n>" (n from 1 on)
  // whatever the gaps between the numbers, in their order. A file found after a gap is moved
  // down into it, each move into an empty group only: one that fails leaves the file where it
  // was, and it is read from there.
  std::size_t FileCount();
  // File `index`'s settings, 0 the first.
  FileSettings File(std::size_t index);
  // The name of file `index`'s group, as the user finds it in the store: "" or "Files\3".
  std::string GroupName(std::size_t index) const;
  // Stores a further file after the `count` there are, with its path alone: its other values are
  // the defaults until the user sets them. It takes a number above every one in use.
  void AddFile(std::size_t count, const std::string& source);
  // Removes file `index` of `count`; the later ones move down a place. The first file's place is
  // taken by the second's values. Removes no copy.
  void RemoveFile(std::size_t index, std::size_t count);
  // File `index` is not guarded, though its group stays stored as it is: the later files take a
  // place lower, keeping their groups.
  void LeaveOut(std::size_t index);

  // What the store has to tell the user about itself, once; empty when there is nothing.
  std::string TakeNotice() { return store_->TakeNotice(); }

 private:
  // The groups of the files as last listed or changed, "" the first; a file past them has the
  // group of its number.
  std::vector<std::string> groups_;
};

}  // namespace kestrovane
