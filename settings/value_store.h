#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrovane {

// Value types, numbered as the Windows registry numbers them.
enum class ValueType : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  Dword = 4,         // REG_DWORD
  MultiString = 7,   // REG_MULTI_SZ
  Qword = 11,        // REG_QWORD
};

// A value as stored: its type and its raw bytes. Text is UTF-8 with its terminating zero byte.
struct StoredValue {
  ValueType type = ValueType::None;
  std::string data;
  friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

enum class QueryStatus { Found, Missing, Failed };

using StoreKey = std::uintptr_t;
inline constexpr StoreKey kRootKey = 0;  // the current user's own root

// A tree of keys holding typed values: the registry on Windows, a settings file elsewhere.
class ValueStore {
 public:
  virtual ~ValueStore() = default;
  // Opens `path` (parts separated by backslashes) below `parent` with full access, creating it
  // when asked. Each key it returns must be closed.
  virtual std::optional<StoreKey> OpenKey(StoreKey parent, const std::string& path,
                                          bool create) = 0;
  virtual void CloseKey(StoreKey key) = 0;
  virtual QueryStatus QueryValue(StoreKey key, const std::string& name, StoredValue& value) = 0;
  virtual bool SetValue(StoreKey key, const std::string& name, const StoredValue& value) = 0;
  // What the store has to tell the user about itself (a damaged file it kept aside and replaced
  // with what could be read of it), once; empty when there is nothing.
  virtual std::string TakeNotice() = 0;
};

}  // namespace kestrovane
