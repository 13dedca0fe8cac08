#include "system/long_path.h"

#include <vector>

#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The component at the start of `rest`, taken off it with the separator after it.
std::wstring_view NextComponent(std::wstring_view& rest) {
  std::size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  const std::wstring_view component = rest.substr(0, end);
  rest.remove_prefix(end < rest.size() ? end + 1 : end);
  return component;
}

bool IsName(std::wstring_view component) {
  return !component.empty() && component != L"." && component != L"..";
}

// The components of `rest`, "." and ".." resolved and empty ones dropped.
std::vector<std::wstring_view> Components(std::wstring_view rest) {
  std::vector<std::wstring_view> components;
  while (!rest.empty()) {
    const std::wstring_view component = NextComponent(rest);
    if (component.empty() || component == L".") continue;
    if (component == L"..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(component);
  }
  return components;
}

// `root` (which ends in a backslash) with the components joined after it.
std::wstring Join(std::wstring root, const std::vector<std::wstring_view>& components,
                  bool trailingSeparator) {
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i != 0) root += L'\\';
    root += components[i];
  }
  if (trailingSeparator && !components.empty()) root += L'\\';
  return root;
}

}  // namespace

std::wstring LongPath(std::wstring_view path) {
  const bool trailing = !path.empty() && IsSeparator(path.back());
  // "C:\..." or "C:/...".
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) {
    std::wstring root = L"\\\\?\\";
    root += path.substr(0, 2);
    root += L'\\';
    return Join(std::move(root), Components(path.substr(3)), trailing);
  }
  // "\\server\share\...", either slash; "\\?\..." and "\\.\..." are the system's own already.
  if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
      !((path[2] == L'?' || path[2] == L'.') && (path.size() == 3 || IsSeparator(path[3])))) {
    // The server and the share are the root, which ".." never leaves.
    std::wstring_view rest = path.substr(2);
    const std::wstring_view server = NextComponent(rest);
    const std::wstring_view share = NextComponent(rest);
    if (!IsName(server) || !IsName(share)) return std::wstring(path);
    std::wstring root = L"\\\\?\\UNC\\";
    root += server;
    root += L'\\';
    root += share;
    const std::vector<std::wstring_view> components = Components(rest);
    if (components.empty()) return trailing ? root + L'\\' : root;
    return Join(root + L'\\', components, trailing);
  }
  return std::wstring(path);
}

std::wstring SystemPath(std::string_view utf8) {
  return LongPath(Widen(utf8));
}

}  // namespace kestrovane::win32
