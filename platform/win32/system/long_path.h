#pragma once

#include <string>
#include <string_view>

namespace kestrovane::win32 {

// The path in the form the wide functions take at any length: "C:\a\b" as "\\?\C:\a\b" and
// "\\server\share\a" as "\\?\UNC\server\share\a". Without the prefix Windows refuses a path of
// MAX_PATH (260) characters or more, and a copy deep in a project's folders or a long name on a
// share is no rarer than a short one. The prefix also turns off Windows' own tidying of the
// path, so this does it: either slash becomes a backslash, doubled separators one, and "." and
// ".." components are resolved (never above the drive or the share). A trailing separator
// stays. Paths that are not absolute ("report.doc", "C:report.doc", "\dir") and those already
// prefixed ("\\?\", "\\.\") are returned as they are, since only the current directory gives
// them a meaning. The user types and sees the ordinary form; this is for the system calls alone.
std::wstring LongPath(std::wstring_view path);

// The core's UTF-8 path as the wide functions take it at any length.
std::wstring SystemPath(std::string_view utf8);

}  // namespace kestrovane::win32
