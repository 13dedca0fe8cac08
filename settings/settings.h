#pragma once

#include <cstdint>
#include <string>

#include "settings/ini_store.h"

namespace kestrovane {

// The program's stored settings, each under its own name with its text form and its default:
// the user's registry key Software\Tavrel\Kestrovane on Windows, a settings file elsewhere.
// Every read and write may raise SettingsError.
class Settings {
 public:
  explicit Settings(ValueStore& store);

  int Interval();                 // "Interval": the interval count, default 45, not clamped
  std::int32_t SecondsPerUnit();  // "TipTime": default 60
  std::string Source();           // "Shell": the file to back up, default empty
  int Left();                     // "Left": the window's left edge, default 200
  int Top();                      // "Top": default 100
  bool DailyOnly();               // "denCopy": default true
  // Options that only the user sets: a value that cannot be read counts as its default, never
  // as an error at every start.
  bool SkipUnchanged();  // "SkipUnchanged": default false
  int KeepCopies();      // "KeepCopies": 0 (all) by default; never below 0

  void SetInterval(int count);
  void SetSecondsPerUnit(std::int32_t seconds);
  void SetSource(const std::string& path);
  void SetLeft(int left);
  void SetTop(int top);
  void SetDailyOnly(bool dailyOnly);
  void SetSkipUnchanged(bool skip);
  void SetKeepCopies(int count);

  // What the store has to tell the user about itself, once; empty when there is nothing.
  std::string TakeNotice() { return ini_.TakeNotice(); }

 private:
  IniStore ini_;
};

}  // namespace kestrovane
