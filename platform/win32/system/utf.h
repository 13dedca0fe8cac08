#pragma once

#include <string>
#include <string_view>

namespace kestrovane::win32 {

// The core's text is UTF-8; Windows' wide functions take UTF-16. Conversions happen here, at
// the edge, so that every character of a name survives whatever the ANSI code page is.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace kestrovane::win32
