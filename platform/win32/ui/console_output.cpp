#include "console_output.h"

#include <windows.h>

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

// A console takes UTF-16 whatever its code page; anything else, UTF-8 bytes.
bool Write(HANDLE to, const std::string& text) {
  if (to == nullptr || to == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(to, &mode)) {
    const std::wstring wide = Widen(text);
    return WriteConsoleW(to, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }
  return WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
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
