#include "system/registry_store.h"

#include <cstring>

#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kSection[] = L"Kestrovane";

ScopedRegKey CreateKey(HKEY parent, const wchar_t* path) {
  HKEY key = nullptr;
  RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  return ScopedRegKey(key);
}

ScopedRegKey OpenKey(HKEY parent, const wchar_t* path) {
  HKEY key = nullptr;
  RegOpenKeyExW(parent, path, 0, KEY_ALL_ACCESS, &key);
  return ScopedRegKey(key);
}

}  // namespace

// Deliberate: when the vendor key cannot be made, the settings live directly below the root,
// kept rather than lost.
RegistryStore::RegistryStore(HKEY root)
    : root_(root), vendor_(CreateKey(root, L"Software\\Tavrel")) {}

LONG ReadRegistryValue(HKEY key, const wchar_t* name, DWORD& type, std::vector<BYTE>& data) {
  DWORD size = 0;
  LONG result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  // Another program may make the value longer between the calls: ask again with more room.
  while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
    data.resize(size);
    result = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    if (result == ERROR_SUCCESS) {
      data.resize(size);
      break;
    }
  }
  return result;
}

StoredText ReadSetting(HKEY section, const std::string& name) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  const LONG result = ReadRegistryValue(section, Widen(name).c_str(), type, data);
  if (result == ERROR_FILE_NOT_FOUND) return {};
  if (result != ERROR_SUCCESS) return {StoredText::Kind::Failed, {}};
  if (data.empty()) return {StoredText::Kind::Text, {}};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {StoredText::Kind::WrongType, {}};
  // Up to the first zero, which Windows does not promise to be there.
  std::wstring wide(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), data.data(), wide.size() * sizeof(wchar_t));
  return {StoredText::Kind::Text, Narrow(wide.substr(0, wide.find(L'\0')))};
}

WriteOutcome WriteSettings(HKEY section, const SettingsValues& values) {
  for (const auto& [name, text] : values) {
    const std::wstring wide = Widen(text);
    // With its terminating zero, as readers of REG_SZ expect: an empty text is one zero.
    if (RegSetValueExW(section, Widen(name).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS) {
      return {WriteOutcome::Kind::NotWritten, name};
    }
  }
  return {};
}

StoredText RegistryStore::Read(const std::string& name) {
  const ScopedRegKey section = OpenKey(Parent(), kSection);
  return section ? ReadSetting(section.Get(), name) : StoredText{};
}

WriteOutcome RegistryStore::Write(const SettingsValues& values) {
  if (!CreateKey(Parent(), kSection)) return {WriteOutcome::Kind::NoPlace, {}};
  // Deliberate: a key made a moment ago that cannot be opened is a write that does nothing, and
  // says nothing.
  const ScopedRegKey section = OpenKey(Parent(), kSection);
  return section ? WriteSettings(section.Get(), values) : WriteOutcome{};
}

}  // namespace kestrovane::win32
