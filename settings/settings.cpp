#include "settings/settings.h"

#include "settings/int_text.h"

namespace kestrovane {
namespace {

std::string BoolText(bool value) {
  return value ? "1" : "0";
}

}  // namespace

std::optional<std::string> Settings::Find(const std::string& name) {
  StoredText stored = store_.Read(name);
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

std::int32_t Settings::ReadInt(const std::string& name, std::int32_t defaultValue) {
  const auto text = Find(name);
  return text ? TextToInt(*text).value_or(defaultValue) : defaultValue;
}

void Settings::Write(const SettingsValues& values) {
  const WriteOutcome outcome = store_.Write(values);
  switch (outcome.kind) {
    case WriteOutcome::Kind::Written:
      return;
    case WriteOutcome::Kind::NoPlace:
      throw SettingsError("Failed to create key Kestrovane");
    case WriteOutcome::Kind::NotWritten:
      throw SettingsError("Failed to set data for '" + outcome.name + "'");
  }
}

int Settings::Interval() {
  return ReadInt("Interval", 45);
}

std::int32_t Settings::SecondsPerUnit() {
  return ReadInt("TipTime", 60);
}

std::string Settings::Source() {
  return Find("Shell").value_or("");
}

int Settings::Left() {
  return ReadInt("Left", 200);
}

int Settings::Top() {
  return ReadInt("Top", 100);
}

bool Settings::DailyOnly() {
  return ReadInt("denCopy", 1) != 0;
}

bool Settings::SkipUnchanged() {
  try {
    return ReadInt("SkipUnchanged", 0) != 0;
  } catch (const SettingsError&) {
    return false;
  }
}

bool Settings::ThinCopies() {
  try {
    return ReadInt("ThinCopies", 0) != 0;
  } catch (const SettingsError&) {
    return false;
  }
}

int Settings::KeepCopies() {
  try {
    const int count = ReadInt("KeepCopies", 0);
    return count > 0 ? count : 0;
  } catch (const SettingsError&) {
    return 0;
  }
}

std::string Settings::CopyFolder() {
  try {
    return Find("CopyFolder").value_or("");
  } catch (const SettingsError&) {
    return {};
  }
}

void Settings::SetInterval(int count) {
  Write({{"Interval", IntToText(count)}});
}

void Settings::SetSecondsPerUnit(std::int32_t seconds) {
  Write({{"TipTime", IntToText(seconds)}});
}

void Settings::SetSource(const std::string& path) {
  Write({{"Shell", path}});
}

void Settings::SetLeft(int left) {
  Write({{"Left", IntToText(left)}});
}

void Settings::SetTop(int top) {
  Write({{"Top", IntToText(top)}});
}

void Settings::SetDailyOnly(bool dailyOnly) {
  Write({{"denCopy", BoolText(dailyOnly)}});
}

void Settings::SetSkipUnchanged(bool skip) {
  Write({{"SkipUnchanged", BoolText(skip)}});
}

void Settings::SetThinCopies(bool thin) {
  Write({{"ThinCopies", BoolText(thin)}});
}

void Settings::SetKeepCopies(int count) {
  Write({{"KeepCopies", IntToText(count)}});
}

void Settings::SaveWindow(bool dailyOnly, int left, int top, const std::string& source,
                          const std::optional<std::string>& copyFolder) {
  SettingsValues values{{"denCopy", BoolText(dailyOnly)},
                        {"Left", IntToText(left)},
                        {"Top", IntToText(top)},
                        {"Shell", source}};
  if (copyFolder) values.emplace_back("CopyFolder", *copyFolder);
  Write(values);
}

}  // namespace kestrovane
