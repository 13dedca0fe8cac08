/*
 * Gives INI-style access to a value store: each section is a subkey of the key opened at
 * construction, and each value is a zero-terminated string. If that key could not be opened, key_
 * is empty and every section is opened directly under kRootKey. A missing section or value reads
 * as the default, and store failures raise SettingsError. ScopedKey closes each section key on
 * every exit, thrown errors included.
 */
#include "settings/ini_store.h"

#include "settings/int_text.h"

namespace kestrovane {
namespace {

// A section's key, closed on every way out of the operation that opened it, raised errors too.
class ScopedKey {
 public:
  // `key` is empty when OpenKey failed, and then nothing is closed.
  ScopedKey(ValueStore& store, std::optional<StoreKey> key) : store_(store), key_(key) {}
  ~ScopedKey() {
    if (key_) store_.CloseKey(*key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  explicit operator bool() const { return key_.has_value(); }
  StoreKey operator*() const { return *key_; }

 private:
  ValueStore& store_;
  std::optional<StoreKey> key_;
};

StoredValue TextValue(const std::string& text) {
  return {ValueType::String, text + '\0'};  // stored with its terminating zero
}

}  // namespace

IniStore::IniStore(ValueStore& store, const std::string& path)
    : store_(store), key_(store.OpenKey(kRootKey, path, true)) {}

IniStore::~IniStore() {
  if (key_) store_.CloseKey(*key_);
}

// An empty value of any type reads as an empty string, because the type check comes after that
// test.
std::optional<std::string> IniStore::Find(const std::string& section, const std::string& name) {
  ScopedKey key(store_, store_.OpenKey(key_.value_or(kRootKey), section, false));
  if (!key) return std::nullopt;
  StoredValue value;
  switch (store_.QueryValue(*key, name, value)) {
    case QueryStatus::Missing:
      return std::nullopt;
    case QueryStatus::Failed:
      throw SettingsError("Failed to get data for '" + name + "'");
    case QueryStatus::Found:
      break;
  }
  if (value.data.empty()) return std::string();
  if (value.type != ValueType::String && value.type != ValueType::ExpandString) {
    throw SettingsError("Invalid data type for '" + name + "'");
  }
  // The text ends at the first zero byte; an expandable string is not expanded.
  return value.data.substr(0, value.data.find('\0'));
}

std::int32_t IniStore::ReadInt(const std::string& section, const std::string& name,
                               std::int32_t defaultValue) {
  const auto text = Find(section, name);
  // Text that does not convert gives the default; for example, "12a" gives `defaultValue`.
  return text ? TextToInt(*text).value_or(defaultValue) : defaultValue;
}

std::string IniStore::ReadText(const std::string& section, const std::string& name,
                               const std::string& defaultValue) {
  return Find(section, name).value_or(defaultValue);
}

bool IniStore::ReadBool(const std::string& section, const std::string& name, bool defaultValue) {
  // Any nonzero number reads as true; for example, "0x10" is true and "abc" gives the default.
  return ReadInt(section, name, defaultValue ? 1 : 0) != 0;
}

void IniStore::WriteText(const std::string& section, const std::string& name,
                         const std::string& value) {
  const StoreKey parent = key_.value_or(kRootKey);
  // The temporary key is opened with creation only to make sure the section exists; it is closed
  // again at the end of this statement.
  if (!ScopedKey(store_, store_.OpenKey(parent, section, true))) {
    throw SettingsError("Failed to create key " + section);
  }
  // Made a moment ago, yet not to be opened: the write does nothing, and says nothing.
  ScopedKey key(store_, store_.OpenKey(parent, section, false));
  if (!key) return;
  if (!store_.SetValue(*key, name, TextValue(value))) {
    throw SettingsError("Failed to set data for '" + name + "'");
  }
}

void IniStore::WriteInt(const std::string& section, const std::string& name, std::int32_t value) {
  WriteText(section, name, IntToText(value));
}

void IniStore::WriteBool(const std::string& section, const std::string& name, bool value) {
  WriteText(section, name, value ? "1" : "0");
}

}  // namespace kestrovane
