/*
 * Reads and writes sections of a value store as zero-terminated string values under the key named
 * `fileName`. Each section is opened as a subkey of key_, and ScopedKey closes it on every exit,
 * thrown errors included. A missing section or value gives nullopt or the default, and store
 * failures raise ERegistryException. Integers and booleans are stored as decimal text through
 * IntToText and read back through TextToInt.
 */
#include "settings/reg_ini_file.h"

#include <optional>

#include "settings/int_text.h"

namespace kestrovane {
namespace {

// A section subkey, closed on every way out of the operation that opened it, raised errors too.
class ScopedKey {
 public:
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

// When the open fails, keyOpen_ stays false, so the destructor closes nothing.
TRegIniFile::TRegIniFile(ValueStore& store, const std::string& fileName) : store_(store) {
  if (auto key = store_.OpenKey(kRootKey, fileName, true)) {
    key_ = *key;
    keyOpen_ = true;
  }
}

TRegIniFile::~TRegIniFile() {
  if (keyOpen_) store_.CloseKey(key_);
}

// Returns nullopt for a missing section or value. An empty value of any type reads as an empty
// string, because the type check comes after that test.
std::optional<std::string> TRegIniFile::ReadText(const std::string& section,
                                                 const std::string& ident) {
  ScopedKey key(store_, store_.OpenKey(key_, section, false));
  if (!key) return std::nullopt;
  StoredValue value;
  switch (store_.QueryValue(*key, ident, value)) {
    case QueryStatus::Missing:
      return std::nullopt;
    case QueryStatus::Failed:
      throw ERegistryException("Failed to get data for '" + ident + "'");
    case QueryStatus::Found:
      break;
  }
  if (value.data.empty()) return std::string();
  if (value.type != ValueType::String && value.type != ValueType::ExpandString) {
    throw ERegistryException("Invalid data type for '" + ident + "'");
  }
  // The text ends at the first zero byte; an expandable string is not expanded.
  return value.data.substr(0, value.data.find('\0'));
}

void TRegIniFile::WriteText(const std::string& section, const std::string& ident,
                            const std::string& text) {
  // The temporary key is opened with creation only to make sure the section exists; it is closed
  // again at the end of this statement.
  if (!ScopedKey(store_, store_.OpenKey(key_, section, true))) {
    throw ERegistryException("Failed to create key " + section);
  }
  ScopedKey key(store_, store_.OpenKey(key_, section, false));
  // A section that was just created but cannot be reopened makes the write do nothing, without an
  // error.
  if (!key) return;
  if (!store_.SetValue(*key, ident, TextValue(text))) {
    throw ERegistryException("Failed to set data for '" + ident + "'");
  }
}

std::int32_t TRegIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                      std::int32_t defaultValue) {
  const auto text = ReadText(section, ident);
  if (!text) return defaultValue;
  // Text that does not convert, such as "abc", gives the default.
  return TextToInt(*text).value_or(defaultValue);
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue) {
  return ReadText(section, ident).value_or(defaultValue);
}

bool TRegIniFile::ReadBool(const std::string& section, const std::string& ident,
                           bool defaultValue) {
  // Any nonzero number reads as true; text that does not convert gives the default.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteInteger(const std::string& section, const std::string& ident,
                               std::int32_t value) {
  WriteText(section, ident, IntToText(value));
}

void TRegIniFile::WriteString(const std::string& section, const std::string& ident,
                              const std::string& value) {
  WriteText(section, ident, value);
}

void TRegIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteText(section, ident, value ? "1" : "0");
}

}  // namespace kestrovane
