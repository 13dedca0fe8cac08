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
// a REG_SZ text; a group's ("Files\2\Interval") those of the subkey Files\2 there. Names and
// texts arrive as UTF-8 and go to the wide-character functions, so any character survives
// whatever the ANSI code page is.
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
  bool HasGroup(const std::string& group) override;
  // The parent's subkeys (RegEnumKeyExW) that hold a value or a key.
  std::vector<std::string> Groups(const std::string& parent) override;
  // Moves the values raw (RegEnumValueW, RegSetValueExW), then removes the source's key with
  // RegDeleteKeyW: Windows XP has neither RegCopyTree nor RegDeleteTree, and a group holds
  // values only. A key above it that this leaves empty ("Files") goes too.
  WriteOutcome MoveGroup(const std::string& from, const std::string& to,
                         const std::vector<std::string>& names) override;
  // The same way as MoveGroup removes its source.
  WriteOutcome RemoveGroup(const std::string& group) override;
  // The registry keeps its own values whole: it has nothing to tell.
  std::string TakeNotice() override { return {}; }

 private:
  HKEY Parent() const { return vendor_ ? vendor_.Get() : root_; }

  HKEY root_;
  ScopedRegKey vendor_;  // Software\Tavrel, made at the start
};

}  // namespace kestrovane::win32
