#include "console_output.h"

#include <windows.h>

#include <algorithm>

#include "system/scoped_handle.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

// Windows XP has AttachConsole, but the headers of some SDKs declare it only for later versions.
using AttachConsoleFunction = BOOL(WINAPI*)(DWORD);

bool AttachToParentConsole() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto attach = reinterpret_cast<AttachConsoleFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "AttachConsole")));
  constexpr DWORD kParentProcess = static_cast<DWORD>(-1);  // ATTACH_PARENT_PROCESS
  return attach && attach(kParentProcess);
}

// Windows before 8 refuses a WriteConsoleW of more than its 64 KiB buffer holds, and a pipe
// or file may take less than it was given: both go in parts until all is written.
constexpr std::size_t kConsolePart = 8 * 1024;

// A console takes UTF-16 whatever its code page; anything else, UTF-8 bytes.
bool Write(HANDLE to, const std::string& text) {
  if (to == nullptr || to == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(to, &mode)) {
    const std::wstring wide = Widen(text);
    for (std::size_t at = 0; at < wide.size(); at += written) {
      std::size_t part = std::min(kConsolePart, wide.size() - at);
      // Never a surrogate pair split between two writes.
      if (part < wide.size() - at && wide[at + part - 1] >= 0xD800 &&
          wide[at + part - 1] < 0xDC00) {
        --part;
      }
      if (!WriteConsoleW(to, wide.data() + at, static_cast<DWORD>(part), &written, nullptr) ||
          written == 0) {
        return false;
      }
    }
    return true;
  }
  for (std::size_t at = 0; at < text.size(); at += written) {
    if (!WriteFile(to, text.data() + at, static_cast<DWORD>(text.size() - at), &written, nullptr) ||
        written == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

void PrintForUser(const std::string& output, const std::string& errors, bool boxWithoutConsole,
                  const std::string& caption) {
  if (output.empty() && errors.empty()) return;
  bool printed = (output.empty() || Write(GetStdHandle(STD_OUTPUT_HANDLE), output)) &&
                 (errors.empty() || Write(GetStdHandle(STD_ERROR_HANDLE), errors));
  if (!printed && AttachToParentConsole()) {
    const ScopedFile console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         0, nullptr));
    printed = Write(console.Get(), output + errors);
  }
  if (printed) return;
  // Started from Explorer or a shortcut: nothing to print into.
  if (!errors.empty()) {
    MessageBoxW(nullptr, Widen(errors).c_str(), Widen(caption).c_str(), MB_OK | MB_ICONERROR);
  } else if (boxWithoutConsole) {
    MessageBoxW(nullptr, Widen(output).c_str(), Widen(caption).c_str(), MB_OK | MB_ICONINFORMATION);
  }
}

}  // namespace kestrovane::win32
