#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// Reads the value `name` of `key` whole, whatever its length, into `type` and `data`; the
// registry's result code.
LONG ReadRegistryValue(HKEY key, const wchar_t* name, DWORD& type, std::vector<BYTE>& data);

// The program's settings in the open key `section`: what a read found, and what a write did, value
// by value, each stored as UTF-16 ending in a wide zero.
StoredText ReadSetting(HKEY section, const std::string& name);
WriteOutcome WriteSettings(HKEY section, const SettingsValues& values);

// The program's settings in the registry: the values of <root>\Software\Tavrel\Kestrovane, each
// a REG_SZ text. Names and texts arrive as UTF-8 and go to the wide-character functions, so any
// character survives whatever the ANSI code page is.
class RegistryStore final : public SettingsStore {
 public:
  // The current user's part of the registry, where the program's settings live.
  RegistryStore() : RegistryStore(HKEY_CURRENT_USER) {}
  // Another root, such as a scratch key for tests; the caller keeps it open and closes it.
  explicit RegistryStore(HKEY root);

  // REG_SZ and REG_EXPAND_SZ (not expanded) are text up to the first zero; empty data of any
  // type is an empty text; any other type is the wrong type.
  StoredText Read(const std::string& name) override;
  WriteOutcome Write(const SettingsValues& values) override;
  // The registry keeps its own values whole: it has nothing to tell.
  std::string TakeNotice() override { return {}; }

 private:
  HKEY Parent() const { return vendor_ ? vendor_.Get() : root_; }

  HKEY root_;
  ScopedRegKey vendor_;  // Software\Tavrel, made at the start
};

}  // namespace kestrovane::win32
