#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/value_store.h"

namespace kestrovane::win32 {

// Reads the value `name` of `key` whole, whatever its length, into `type` and `data`; the
// registry's result code.
LONG ReadRegistryValue(HKEY key, const wchar_t* name, DWORD& type, std::vector<BYTE>& data);

// The Windows registry below one root key. Paths and names arrive as UTF-8 with backslashes and
// go to the wide-character functions, so any character survives whatever the ANSI code page is.
// Keys handed to the core carry the HKEY's value; kRootKey stands for the root itself.
class RegistryStore final : public ValueStore {
 public:
  // The current user's part of the registry, where the program's settings live.
  RegistryStore() : RegistryStore(HKEY_CURRENT_USER) {}
  // Another root, such as a scratch key for tests; the caller keeps it open and closes it.
  explicit RegistryStore(HKEY root) : root_(root) {}

  std::optional<StoreKey> OpenKey(StoreKey parent, const std::string& path, bool create) override;
  void CloseKey(StoreKey key) override;
  // Strings (REG_SZ, REG_EXPAND_SZ) come back as UTF-8 with their zeros; other types raw.
  QueryStatus QueryValue(StoreKey key, const std::string& name, StoredValue& value) override;
  // Strings are stored as UTF-16 ending in a wide zero; other types as given.
  bool SetValue(StoreKey key, const std::string& name, const StoredValue& value) override;
  // The registry keeps its own values whole: it has nothing to tell.
  std::string TakeNotice() override { return {}; }

 private:
  HKEY Native(StoreKey key) const;
  HKEY root_;
};

}  // namespace kestrovane::win32
