#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "settings/value_store.h"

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

// INI-style access to a value store: each section is a subkey of the key opened at construction,
// each value a text. Reads and writes raise SettingsError on the errors of the store; a missing
// section or value, or a text that is not a number, gives the default.
class IniStore {
 public:
  // Opens (creating it if missing) `path` below the store's root. When that fails every section
  // works directly below the root instead, so settings are kept rather than lost.
  IniStore(ValueStore& store, const std::string& path);
  ~IniStore();
  IniStore(const IniStore&) = delete;
  IniStore& operator=(const IniStore&) = delete;

  std::int32_t ReadInt(const std::string& section, const std::string& name,
                       std::int32_t defaultValue);
  std::string ReadText(const std::string& section, const std::string& name,
                       const std::string& defaultValue);
  bool ReadBool(const std::string& section, const std::string& name, bool defaultValue);

  void WriteInt(const std::string& section, const std::string& name, std::int32_t value);
  void WriteText(const std::string& section, const std::string& name, const std::string& value);
  void WriteBool(const std::string& section, const std::string& name, bool value);

  std::string TakeNotice() { return store_.TakeNotice(); }

 private:
  // The value's text, or nothing when its section or the value itself does not exist.
  std::optional<std::string> Find(const std::string& section, const std::string& name);

  ValueStore& store_;
  std::optional<StoreKey> key_;
};

}  // namespace kestrovane
