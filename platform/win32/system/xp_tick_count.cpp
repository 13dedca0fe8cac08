// Windows XP has no GetTickCount64, yet the posix-thread run-time of mingw-w64 (winpthreads, which
// the static libstdc++ brings in) imports it, and one missing import stops a program from loading
// at all. This object, linked into the 32-bit program ahead of the libraries, fills the import
// slot that the run-time refers to, so kernel32's entry is never imported: on Vista and later the
// slot leads to the real function, on XP to GetTickCount carried over its 49.7-day wrap.

#include <windows.h>

namespace {

using TickCount64Function = ULONGLONG(WINAPI*)();

ULONGLONG WINAPI TickCount64() noexcept {
  // Looked up at each call: the run-time asks only around timed waits.
  const FARPROC real = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64");
  if (real != nullptr) {
    return reinterpret_cast<TickCount64Function>(reinterpret_cast<void*>(real))();
  }
  static DWORD last = 0;
  static ULONGLONG wraps = 0;
  const DWORD now = GetTickCount();
  if (now < last) wraps += 0x100000000ULL;
  last = now;
  return wraps + now;
}

}  // namespace

// The slot's name as 32-bit code spells it (stdcall, no arguments).
extern "C" TickCount64Function kestrovaneTickCount64Slot __asm__("__imp__GetTickCount64@0");
extern "C" {
TickCount64Function kestrovaneTickCount64Slot = TickCount64;
}
