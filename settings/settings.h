#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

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

// The program's stored settings, each under its own name with its text form and its default:
// the user's registry key Software\Tavrel\Kestrovane on Windows, a settings file elsewhere.
// Every read and write may raise SettingsError; a missing value, or a text that is not a number,
// gives the default.
class Settings {
 public:
  explicit Settings(SettingsStore& store) : store_(store) {}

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
  bool ThinCopies();     // "ThinCopies": default false
  std::string
  CopyFolder();  // "CopyFolder": where the copies go; empty (beside the file) by default

  void SetInterval(int count);
  void SetSecondsPerUnit(std::int32_t seconds);
  void SetSource(const std::string& path);
  void SetLeft(int left);
  void SetTop(int top);
  void SetDailyOnly(bool dailyOnly);
  void SetSkipUnchanged(bool skip);
  void SetKeepCopies(int count);
  void SetThinCopies(bool thin);
  // What the window holds when it is hidden, stored in one write; the copies' folder only when
  // given, as it is written only once the user changed it.
  void SaveWindow(bool dailyOnly, int left, int top, const std::string& source,
                  const std::optional<std::string>& copyFolder = std::nullopt);

  // What the store has to tell the user about itself, once; empty when there is nothing.
  std::string TakeNotice() { return store_.TakeNotice(); }

 private:
  // The value's text, or nothing when it is not stored.
  std::optional<std::string> Find(const std::string& name);
  std::int32_t ReadInt(const std::string& name, std::int32_t defaultValue);
  void Write(const SettingsValues& values);

  SettingsStore& store_;
};

}  // namespace kestrovane
