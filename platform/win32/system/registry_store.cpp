#include "system/registry_store.h"

#include <cstring>
#include <vector>

#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

bool IsText(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ;
}

}  // namespace

HKEY RegistryStore::Native(StoreKey key) const {
  return key == kRootKey ? root_ : reinterpret_cast<HKEY>(key);
}

std::optional<StoreKey> RegistryStore::OpenKey(StoreKey parent, const std::string& path,
                                               bool create) {
  const std::wstring widePath = Widen(path);
  HKEY key = nullptr;
  const LONG result =
      create ? RegCreateKeyExW(Native(parent), widePath.c_str(), 0, nullptr,
                               REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
             : RegOpenKeyExW(Native(parent), widePath.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return reinterpret_cast<StoreKey>(key);
}

void RegistryStore::CloseKey(StoreKey key) {
  if (key != kRootKey) RegCloseKey(Native(key));  // the root belongs to whoever gave it
}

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

QueryStatus RegistryStore::QueryValue(StoreKey key, const std::string& name, StoredValue& value) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  const LONG result = ReadRegistryValue(Native(key), Widen(name).c_str(), type, data);
  if (result == ERROR_FILE_NOT_FOUND) return QueryStatus::Missing;
  if (result != ERROR_SUCCESS) return QueryStatus::Failed;

  value.type = static_cast<ValueType>(type);
  if (IsText(type)) {
    // Every UTF-16 unit as stored, the terminating zero and anything after an inner zero too;
    // the core decides where the text ends.
    std::wstring wide(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), data.data(), wide.size() * sizeof(wchar_t));
    value.data = Narrow(wide);
  } else {
    value.data.assign(data.begin(), data.end());
  }
  return QueryStatus::Found;
}

bool RegistryStore::SetValue(StoreKey key, const std::string& name, const StoredValue& value) {
  const auto type = static_cast<DWORD>(value.type);
  std::wstring wide;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(value.data.data());
  std::size_t size = value.data.size();
  if (IsText(type)) {
    wide = Widen(value.data);
    // Stored with its terminating zero, as readers of REG_SZ expect: an empty text is one zero.
    if (wide.empty() || wide.back() != L'\0') wide.push_back(L'\0');
    bytes = reinterpret_cast<const BYTE*>(wide.data());
    size = wide.size() * sizeof(wchar_t);
  }
  return RegSetValueExW(Native(key), Widen(name).c_str(), 0, type, bytes,
                        static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

}  // namespace kestrovane::win32
