#include "system/registry_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

// "Files\2\Interval" is the value "Interval" of the group "Files\2"; "Left" is the section's own.
std::pair<std::string, std::string> SplitName(const std::string& name) {
  const std::size_t last = name.rfind('\\');
  if (last == std::string::npos) return {{}, name};
  return {name.substr(0, last), name.substr(last + 1)};
}

// The group's key below the open section; the section itself for the group "".
ScopedRegKey OpenGroup(HKEY section, const std::string& group, bool create) {
  const std::wstring path = Widen(group);
  return create ? CreateKey(section, path.c_str()) : OpenKey(section, path.c_str());
}

bool IsEmpty(HKEY key) {
  DWORD subkeys = 0;
  DWORD values = 0;
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                          nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         subkeys == 0 && values == 0;
}

// Removes the group's key, which holds values only, then the groups above it that it leaves
// empty ("Files" once its last file went), so that no empty key stays behind. RegDeleteKeyW,
// as Windows XP has no RegDeleteTree.
bool DeleteGroup(HKEY section, std::string group) {
  const LONG result = RegDeleteKeyW(section, Widen(group).c_str());
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) return false;
  for (std::string parent = SplitName(group).first; !parent.empty();
       parent = SplitName(parent).first) {
    const ScopedRegKey key = OpenGroup(section, parent, false);
    if (!key || !IsEmpty(key.Get())) break;
    RegDeleteKeyW(section, Widen(parent).c_str());
  }
  return true;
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
  if (!section) return {};
  const auto [group, value] = SplitName(name);
  if (group.empty()) return ReadSetting(section.Get(), value);
  const ScopedRegKey key = OpenGroup(section.Get(), group, false);
  return key ? ReadSetting(key.Get(), value) : StoredText{};
}

WriteOutcome RegistryStore::Write(const SettingsValues& values) {
  if (!CreateKey(Parent(), kSection)) return {WriteOutcome::Kind::NoPlace, {}};
  // Deliberate: a key made a moment ago that cannot be opened is a write that does nothing, and
  // says nothing.
  const ScopedRegKey section = OpenKey(Parent(), kSection);
  if (!section) return {};
  // Value by value, as in the section itself: a group's key is made when its first value comes.
  for (const auto& [name, text] : values) {
    const auto [group, value] = SplitName(name);
    const ScopedRegKey key = OpenGroup(section.Get(), group, true);
    if (!key || WriteSettings(key.Get(), {{value, text}}).kind != WriteOutcome::Kind::Written) {
      return {WriteOutcome::Kind::NotWritten, name};
    }
  }
  return {};
}

bool RegistryStore::HasGroup(const std::string& group) {
  const ScopedRegKey section = OpenKey(Parent(), kSection);
  if (!section) return false;
  const ScopedRegKey key = OpenGroup(section.Get(), group, false);
  return key && !IsEmpty(key.Get());
}

std::vector<std::string> RegistryStore::Groups(const std::string& parent) {
  const ScopedRegKey section = OpenKey(Parent(), kSection);
  if (!section) return {};
  const ScopedRegKey key = OpenGroup(section.Get(), parent, false);
  if (!key) return {};
  std::vector<std::string> groups;
  // A key's name has at most 255 characters.
  std::wstring name(256, L'\0');
  for (DWORD index = 0;; ++index) {
    auto length = static_cast<DWORD>(name.size());
    const LONG result =
        RegEnumKeyExW(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    std::string group = Narrow(name.substr(0, length));
    const ScopedRegKey child = OpenGroup(key.Get(), group, false);
    if (child && !IsEmpty(child.Get())) groups.push_back(std::move(group));
  }
  return groups;
}

WriteOutcome RegistryStore::MoveGroup(const std::string& from, const std::string& to,
                                      const std::vector<std::string>& names) {
  const WriteOutcome failed{WriteOutcome::Kind::NotWritten, from};
  // The section itself is never removed as a group.
  if (from.empty() || from == to) return failed;
  if (!CreateKey(Parent(), kSection)) return {WriteOutcome::Kind::NoPlace, {}};
  const ScopedRegKey section = OpenKey(Parent(), kSection);
  if (!section) return failed;
  const ScopedRegKey target = OpenGroup(section.Get(), to, true);
  if (!target) return {WriteOutcome::Kind::NotWritten, to};
  for (const std::string& name : names) {
    const LONG result = RegDeleteValueW(target.Get(), Widen(name).c_str());
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
      return {WriteOutcome::Kind::NotWritten, name};
    }
  }
  const ScopedRegKey source = OpenGroup(section.Get(), from, false);
  if (!source) return DeleteGroup(section.Get(), from) ? WriteOutcome{} : failed;
  // Each value as stored, whatever its type: a value the program did not write moves too.
  DWORD longestName = 0;
  DWORD longestData = 0;
  if (RegQueryInfoKeyW(source.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    return failed;
  }
  std::wstring name(longestName + 1, L'\0');
  std::vector<BYTE> data(longestData);
  for (DWORD index = 0;;) {
    auto nameLength = static_cast<DWORD>(name.size());
    auto dataSize = static_cast<DWORD>(data.size());
    DWORD type = REG_NONE;
    const LONG result = RegEnumValueW(source.Get(), index, name.data(), &nameLength, nullptr, &type,
                                      data.data(), &dataSize);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result == ERROR_MORE_DATA) {
      // Made longer meanwhile: again with room for it.
      name.resize(name.size() * 2 + 256);
      data.resize(std::max<std::size_t>(data.size() * 2, dataSize));
      continue;
    }
    if (result != ERROR_SUCCESS) return failed;
    if (RegSetValueExW(target.Get(), name.c_str(), 0, type, data.data(), dataSize) !=
        ERROR_SUCCESS) {
      return {WriteOutcome::Kind::NotWritten, Narrow(name.substr(0, nameLength))};
    }
    ++index;
  }
  return DeleteGroup(section.Get(), from) ? WriteOutcome{} : failed;
}

WriteOutcome RegistryStore::RemoveGroup(const std::string& group) {
  if (group.empty()) return {WriteOutcome::Kind::NotWritten, group};
  const ScopedRegKey section = OpenKey(Parent(), kSection);
  if (!section || DeleteGroup(section.Get(), group)) return {};
  return {WriteOutcome::Kind::NotWritten, group};
}

}  // namespace kestrovane::win32
