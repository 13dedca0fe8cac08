#include "settings/settings.h"

namespace kestrovane {
namespace {

const std::string kSection = "Kestrovane";

}  // namespace

Settings::Settings(ValueStore& store) : ini_(store, "Software\\Tavrel") {}

int Settings::Interval() {
  return ini_.ReadInt(kSection, "Interval", 45);
}

std::int32_t Settings::SecondsPerUnit() {
  return ini_.ReadInt(kSection, "TipTime", 60);
}

std::string Settings::Source() {
  return ini_.ReadText(kSection, "Shell", "");
}

int Settings::Left() {
  return ini_.ReadInt(kSection, "Left", 200);
}

int Settings::Top() {
  return ini_.ReadInt(kSection, "Top", 100);
}

bool Settings::DailyOnly() {
  return ini_.ReadBool(kSection, "denCopy", true);
}

bool Settings::SkipUnchanged() {
  try {
    return ini_.ReadBool(kSection, "SkipUnchanged", false);
  } catch (const SettingsError&) {
    return false;
  }
}

int Settings::KeepCopies() {
  try {
    const int count = ini_.ReadInt(kSection, "KeepCopies", 0);
    return count > 0 ? count : 0;
  } catch (const SettingsError&) {
    return 0;
  }
}

void Settings::SetInterval(int count) {
  ini_.WriteInt(kSection, "Interval", count);
}

void Settings::SetSecondsPerUnit(std::int32_t seconds) {
  ini_.WriteInt(kSection, "TipTime", seconds);
}

void Settings::SetSource(const std::string& path) {
  ini_.WriteText(kSection, "Shell", path);
}

void Settings::SetLeft(int left) {
  ini_.WriteInt(kSection, "Left", left);
}

void Settings::SetTop(int top) {
  ini_.WriteInt(kSection, "Top", top);
}

void Settings::SetDailyOnly(bool dailyOnly) {
  ini_.WriteBool(kSection, "denCopy", dailyOnly);
}

void Settings::SetSkipUnchanged(bool skip) {
  ini_.WriteBool(kSection, "SkipUnchanged", skip);
}

void Settings::SetKeepCopies(int count) {
  ini_.WriteInt(kSection, "KeepCopies", count);
}

}  // namespace kestrovane
