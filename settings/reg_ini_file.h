#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "settings/value_store.h"

namespace kestrovane {

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// INI-style access to a value store: each section is a subkey of the key opened at
// construction, each value a text. Reads and writes raise ERegistryException on the errors of
// the store; a missing section or value, or a text that is not a number, gives the default.
class TRegIniFile {
 public:
  // Opens (creating it if missing) `fileName` below the store's root. When that fails every
  // section works directly below the root instead.
  TRegIniFile(ValueStore& store, const std::string& fileName);
  ~TRegIniFile();
  TRegIniFile(const TRegIniFile&) = delete;
  TRegIniFile& operator=(const TRegIniFile&) = delete;

  std::int32_t ReadInteger(const std::string& section, const std::string& ident,
                           std::int32_t defaultValue);
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue);
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);

  void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);

 private:
  // The value's text, or nothing when its section or the value itself does not exist.
  std::optional<std::string> ReadText(const std::string& section, const std::string& ident);
  void WriteText(const std::string& section, const std::string& ident, const std::string& text);

  ValueStore& store_;
  StoreKey key_ = kRootKey;
  bool keyOpen_ = false;
};

}  // namespace kestrovane
