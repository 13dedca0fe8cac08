#include "system/run_key_login_start.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "system/registry_store.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"Kestrovane";
// The longest path the wide functions take.
constexpr DWORD kLongestPath = 32768;

// The value's text, or nothing when it is missing, unreadable or no text.
std::optional<std::wstring> ReadCommand(HKEY key) {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  if (ReadRegistryValue(key, kValueName, type, data) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  // Up to the first zero, or the whole value when it lacks one.
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  text.resize(std::min(text.size(), text.find(L'\0')));
  if (type == REG_SZ) return text;
  // Explorer expands these before it runs them.
  const DWORD length = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring expanded(length, L'\0');
  ExpandEnvironmentStringsW(text.c_str(), expanded.data(), length);
  expanded.resize(std::min<std::size_t>(expanded.size(), expanded.find(L'\0')));
  return expanded;
}

// The path a command names: its quotes removed, and the blanks around it.
std::wstring NamedPath(std::wstring command) {
  std::erase(command, L'"');
  const std::size_t first = command.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return command.substr(first, command.find_last_not_of(L" \t") - first + 1);
}

// `path` as Windows tells files apart: long names for short ones (a hand-written value may use
// either), capitals for small letters. Upper-casing letter by letter, not lstrcmpi, whose
// word sort ignores hyphens and would take "a-b.exe" for "ab.exe".
std::wstring Comparable(const std::wstring& path) {
  std::wstring result = path;
  const DWORD length = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (length != 0) {
    std::wstring longPath(length, L'\0');
    const DWORD written = GetLongPathNameW(path.c_str(), longPath.data(), length);
    if (written != 0 && written < length) result = longPath.substr(0, written);
  }
  if (!result.empty()) CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
  return result;
}

}  // namespace

std::wstring RunningProgramPath() {
  // A truncated path fills the buffer, and Windows XP does not say so otherwise.
  for (DWORD capacity = MAX_PATH; capacity <= kLongestPath; capacity *= 2) {
    std::wstring path(capacity, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), capacity);
    if (length == 0) return {};
    if (length < capacity) {
      path.resize(length);
      return path;
    }
  }
  return {};
}

RunKeyLoginStart::RunKeyLoginStart() : RunKeyLoginStart(HKEY_CURRENT_USER, kRunKey) {}

RunKeyLoginStart::RunKeyLoginStart(HKEY root, std::wstring keyPath)
    : root_(root), keyPath_(std::move(keyPath)) {}

bool RunKeyLoginStart::Enabled() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root_, keyPath_.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  const ScopedRegKey run(key);
  const std::optional<std::wstring> command = ReadCommand(run.Get());
  if (!command) return false;
  const std::wstring named = NamedPath(*command);
  const std::wstring program = RunningProgramPath();
  return !named.empty() && !program.empty() && Comparable(named) == Comparable(program);
}

bool RunKeyLoginStart::Enable(bool on) {
  HKEY key = nullptr;
  if (!on) {
    const LONG opened = RegOpenKeyExW(root_, keyPath_.c_str(), 0, KEY_SET_VALUE, &key);
    if (opened == ERROR_FILE_NOT_FOUND) return true;  // no key, no value
    if (opened != ERROR_SUCCESS) return false;
    const ScopedRegKey run(key);
    const LONG deleted = RegDeleteValueW(run.Get(), kValueName);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
  }
  const std::wstring program = RunningProgramPath();
  if (program.empty()) return false;
  // Quoted: the path may hold blanks ("C:\Program Files\..."), and unquoted Windows would try
  // "C:\Program.exe" first.
  const std::wstring command = L"\"" + program + L"\"";
  if (RegCreateKeyExW(root_, keyPath_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const ScopedRegKey run(key);
  const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(run.Get(), kValueName, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(command.c_str()), bytes) == ERROR_SUCCESS;
}

}  // namespace kestrovane::win32
