// The test build's copy throttle: KESTROVANE_TEST_COPY_DELAY_MS in the environment, when set,
// is a pause after every chunk (64 KiB) of a copy, on the copying thread.

#include <windows.h>

#include <cwchar>

#include "copy_throttle.h"

namespace kestrovane::win32 {
namespace {

class Throttle final : public FileCopier::ChunkObserver {
 public:
  explicit Throttle(DWORD milliseconds) : milliseconds_(milliseconds) {}
  void ChunkWritten(unsigned) override { Sleep(milliseconds_); }

 private:
  DWORD milliseconds_;
};

}  // namespace

FileCopier::ChunkObserver* CopyThrottle() {
  wchar_t text[16] = {};
  const DWORD length = GetEnvironmentVariableW(L"KESTROVANE_TEST_COPY_DELAY_MS", text, 16);
  if (length == 0 || length >= 16) return nullptr;
  static Throttle throttle(static_cast<DWORD>(std::wcstoul(text, nullptr, 10)));
  return &throttle;
}

}  // namespace kestrovane::win32
