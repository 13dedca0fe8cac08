/*
 * Reads and writes each guarded file's settings as text in a SettingsStore, putting the file's
 * group in front of every value name and turning the store's failures into SettingsError.
 * FileSettings handles one group; Settings adds the window's place and keeps `groups_`, the group
 * of each file index. FileCount fills `groups_` from the store and closes gaps, and AddFile,
 * RemoveFile and LeaveOut change it. File and GroupName use it, with indexes past its end mapped
 * to "Files\<index+1>".
 */
#include "settings/settings.h"

#include <algorithm>

#include "settings/int_text.h"

namespace kestrovane {
namespace {

// ReadInt reads this text back, and any nonzero number counts as true.
std::string BoolText(bool value) {
  return value ? "1" : "0";
}

// The group of file number `number` (1 the first).
std::string GroupOf(std::size_t number) {
  // Number 1 (and 0) gives "", the program's own values; 3 gives "Files\3".
  return number <= 1 ? std::string() : "Files\\" + std::to_string(number);
}

// Turns a store write's outcome into SettingsError; Written returns quietly.
void Check(const WriteOutcome& outcome) {
  switch (outcome.kind) {
    case WriteOutcome::Kind::Written:
      return;
    case WriteOutcome::Kind::NoPlace:
      throw SettingsError("Failed to create key Kestrovane");
    case WriteOutcome::Kind::NotWritten:
      throw SettingsError("Failed to set data for '" + outcome.name + "'");
  }
}

}  // namespace

FileSettings::FileSettings(SettingsStore& store, std::string group)
    : store_(&store), group_(std::move(group)) {}

// Built once on first use. Left and Top are not listed, so moving the second file into the first
// place in RemoveFile leaves them in place.
const std::vector<std::string>& FileSettings::ValueNames() {
  static const std::vector<std::string> names{
      "Shell",      "Interval",   "TipTime",    "denCopy", "SkipUnchanged", "KeepCopies",
      "ThinCopies", "CopyFolder", "CopyOnSave", "Folder",  "Exclude"};
  return names;
}

// Group "Files\3" and name "Interval" give "Files\3\Interval"; the first file's empty group leaves
// the name as it is.
std::string FileSettings::Named(const std::string& name) const {
  return group_.empty() ? name : group_ + '\\' + name;
}

// Only Missing gives nothing; Failed and WrongType raise with the full stored name in the message.
std::optional<std::string> FileSettings::Find(const std::string& shortName) {
  const std::string name = Named(shortName);
  StoredText stored = store_->Read(name);
  switch (stored.kind) {
    case StoredText::Kind::Missing:
      return std::nullopt;
    case StoredText::Kind::Failed:
      throw SettingsError("Failed to get data for '" + name + "'");
    case StoredText::Kind::WrongType:
      throw SettingsError("Invalid data type for '" + name + "'");
    case StoredText::Kind::Text:
      break;
  }
  return std::move(stored.text);
}

// Returns the default both when the value is not stored and when TextToInt gives nothing for its
// text; store errors from Find still raise.
std::int32_t FileSettings::ReadInt(const std::string& name, std::int32_t defaultValue) {
  const auto text = Find(name);
  return text ? TextToInt(*text).value_or(defaultValue) : defaultValue;
}

// Every value of one call goes to the store in a single write, so a store writing in one step
// writes all or none.
void FileSettings::Write(const SettingsValues& values) {
  SettingsValues named;
  named.reserve(values.size());
  for (const auto& [name, text] : values) named.emplace_back(Named(name), text);
  Check(store_->Write(named));
}

int FileSettings::Interval() {
  return ReadInt("Interval", 45);
}

std::int32_t FileSettings::SecondsPerUnit() {
  return ReadInt("TipTime", 60);
}

std::string FileSettings::Source() {
  return Find("Shell").value_or("");
}

int Settings::Left() {
  return ReadInt("Left", 200);
}

int Settings::Top() {
  return ReadInt("Top", 100);
}

bool FileSettings::DailyOnly() {
  return ReadInt("denCopy", 1) != 0;
}

// A SettingsError is swallowed here and counts as the default, like the other user-only options
// below.
bool FileSettings::SkipUnchanged() {
  try {
    return ReadInt("SkipUnchanged", 0) != 0;
  } catch (const SettingsError&) {
    return false;
  }
}

bool FileSettings::ThinCopies() {
  try {
    return ReadInt("ThinCopies", 0) != 0;
  } catch (const SettingsError&) {
    return false;
  }
}

bool FileSettings::CopyOnSave() {
  try {
    return ReadInt("CopyOnSave", 0) != 0;
  } catch (const SettingsError&) {
    return false;
  }
}

bool FileSettings::Folder() {
  try {
    return ReadInt("Folder", 0) != 0;
  } catch (const SettingsError&) {
    return false;
  }
}

std::optional<std::string> FileSettings::Exclude() {
  try {
    return Find("Exclude");
  } catch (const SettingsError&) {
    return std::nullopt;
  }
}

// A stored negative count is read as 0.
int FileSettings::KeepCopies() {
  try {
    const int count = ReadInt("KeepCopies", 0);
    return count > 0 ? count : 0;
  } catch (const SettingsError&) {
    return 0;
  }
}

std::string FileSettings::CopyFolder() {
  try {
    return Find("CopyFolder").value_or("");
  } catch (const SettingsError&) {
    return {};
  }
}

void FileSettings::SetInterval(int count) {
  Write({{"Interval", IntToText(count)}});
}

void FileSettings::SetSecondsPerUnit(std::int32_t seconds) {
  Write({{"TipTime", IntToText(seconds)}});
}

void FileSettings::SetSource(const std::string& path) {
  Write({{"Shell", path}});
}

void Settings::SetLeft(int left) {
  Write({{"Left", IntToText(left)}});
}

void Settings::SetTop(int top) {
  Write({{"Top", IntToText(top)}});
}

void FileSettings::SetDailyOnly(bool dailyOnly) {
  Write({{"denCopy", BoolText(dailyOnly)}});
}

void FileSettings::SetSkipUnchanged(bool skip) {
  Write({{"SkipUnchanged", BoolText(skip)}});
}

void FileSettings::SetThinCopies(bool thin) {
  Write({{"ThinCopies", BoolText(thin)}});
}

void FileSettings::SetCopyOnSave(bool on) {
  Write({{"CopyOnSave", BoolText(on)}});
}

void FileSettings::SetFolder(bool folder) {
  Write({{"Folder", BoolText(folder)}});
}

void FileSettings::SetExclude(const std::string& patterns) {
  Write({{"Exclude", patterns}});
}

void FileSettings::SetKeepCopies(int count) {
  Write({{"KeepCopies", IntToText(count)}});
}

// FileValues already carries full names, so this goes to the store directly; Write would add the
// group a second time.
void FileSettings::SaveFile(bool dailyOnly, const std::string& source,
                            const std::optional<std::string>& copyFolder) {
  Check(store_->Write(FileValues(dailyOnly, source, copyFolder)));
}

SettingsValues FileSettings::FileValues(bool dailyOnly, const std::string& source,
                                        const std::optional<std::string>& copyFolder) const {
  SettingsValues values{{Named("denCopy"), BoolText(dailyOnly)}, {Named("Shell"), source}};
  if (copyFolder) values.emplace_back(Named("CopyFolder"), *copyFolder);
  return values;
}

// The names stay unprefixed because this object's group is empty, and `others` are already full
// names from FileValues.
void Settings::SaveWindow(bool dailyOnly, int left, int top, const std::string& source,
                          const std::optional<std::string>& copyFolder,
                          const SettingsValues& others) {
  SettingsValues values{{"denCopy", BoolText(dailyOnly)},
                        {"Left", IntToText(left)},
                        {"Top", IntToText(top)},
                        {"Shell", source}};
  if (copyFolder) values.emplace_back("CopyFolder", *copyFolder);
  values.insert(values.end(), others.begin(), others.end());
  Write(values);
}

namespace {

// The number of a group below "Files" named by a plain decimal number ("7"), else none: a group
// the program never writes ("07", "old") is no file of its.
std::optional<std::size_t> GroupNumber(const std::string& name) {
  // At most 9 digits keeps `number` below 10^9, within a 32-bit size_t. A leading '0' rules out
  // "0" and "07"; "12" gives 12.
  if (name.empty() || name.size() > 9 || name.front() == '0') return std::nullopt;
  std::size_t number = 0;
  for (const char digit : name) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + std::size_t(digit - '0');
  }
  return number;
}

}  // namespace

// Groups {"2", "5", "old"} give numbers {2, 5}: 2 becomes file 1 as it is, and 5 moves into the
// empty "Files\3" and becomes file 2.
std::size_t Settings::FileCount() {
  std::vector<std::size_t> numbers;
  for (const std::string& name : store_->Groups("Files")) {
    if (const auto number = GroupNumber(name)) numbers.push_back(*number);
  }
  std::sort(numbers.begin(), numbers.end());
  groups_.assign(1, std::string());
  for (const std::size_t number : numbers) {
    const std::string group = GroupOf(number);
    const std::string place = GroupOf(groups_.size() + 1);
    // Closed up into a gap, never over a group that holds anything. A move that failed half way
    // may have left part of the file in the gap: that part goes, the whole stays where it was.
    if (number != groups_.size() + 1 && !store_->HasGroup(place)) {
      if (store_->MoveGroup(group, place, {}).kind == WriteOutcome::Kind::Written) {
        groups_.push_back(place);
        continue;
      }
      if (store_->HasGroup(group)) store_->RemoveGroup(place);
    }
    groups_.push_back(group);
  }
  return groups_.size();
}

// An index past `groups_` gets the group of its number.
std::string Settings::GroupName(std::size_t index) const {
  return index < groups_.size() ? groups_[index] : GroupOf(index + 1);
}

FileSettings Settings::File(std::size_t index) {
  return FileSettings(*store_, GroupName(index));
}

// Pads `groups_` with GroupName up to `count` and cuts it to exactly `count`.
void Settings::AddFile(std::size_t count, const std::string& source) {
  while (groups_.size() < count) groups_.push_back(GroupName(groups_.size()));
  groups_.resize(count);
  // Above every number in use, so that a file left after a gap, or left out, keeps its own.
  std::size_t highest = count;
  for (const std::string& group : groups_) {
    if (group.empty()) continue;
    // The text after the backslash is the group's number: "Files\7" gives "7".
    highest = std::max(highest, GroupNumber(group.substr(group.find('\\') + 1)).value_or(0));
  }
  for (const std::string& name : store_->Groups("Files")) {
    highest = std::max(highest, GroupNumber(name).value_or(0));
  }
  // With groups "", "Files\2", "Files\7" and count 3 the new file gets "Files\8", not "Files\4".
  groups_.push_back(GroupOf(highest + 1));
  // `groups_` now has count + 1 entries, so File(count) uses the group just added.
  File(count).SetSource(source);
}

// Index 1 of 3, groups "", "Files\2", "Files\3": "Files\3" moves into "Files\2" and the last entry
// is dropped. Index 0 moves the second file into "", removing ValueNames there first.
void Settings::RemoveFile(std::size_t index, std::size_t count) {
  if (index >= count) return;
  while (groups_.size() < count) groups_.push_back(GroupName(groups_.size()));
  groups_.resize(count);
  // Each later file moves into the group of the one before it, which also removes its old
  // group; the last file's group is gone then. Removing the last file removes its group alone.
  for (std::size_t place = index; place + 1 < count; ++place) {
    Check(store_->MoveGroup(groups_[place + 1], groups_[place], ValueNames()));
  }
  // A last file that is not the first has nothing moved into it, so its group is removed here; a
  // single file's own values are never removed.
  if (index + 1 == count && count > 1) Check(store_->RemoveGroup(groups_[count - 1]));
  groups_.pop_back();
}

// Only `groups_` changes, so later indexes shift down by one while the store stays as it was.
void Settings::LeaveOut(std::size_t index) {
  if (index == 0) return;  // the first file's values are the program's own
  while (groups_.size() <= index) groups_.push_back(GroupName(groups_.size()));
  groups_.erase(groups_.begin() + std::ptrdiff_t(index));
}

}  // namespace kestrovane
