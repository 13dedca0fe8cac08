#include "single_instance.h"

#include <cwchar>

namespace kestrovane::win32 {
namespace {

constexpr UINT kAnswerMilliseconds = 1000;
constexpr DWORD kRetryMilliseconds = 100;

struct Search {
  const wchar_t* windowClass;
  UINT message;
  bool woken = false;
};

BOOL CALLBACK WakeIfOurs(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<Search*>(parameter);
  wchar_t name[64] = {};
  if (!GetClassNameW(window, name, 64) || std::wcscmp(name, search.windowClass) != 0) return TRUE;
  // A hung window is passed by at once; ours answers within a moment, also from a modal loop.
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, search.message, kAreYouRunning, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                           kAnswerMilliseconds, &answer) ||
      static_cast<LRESULT>(answer) != kRunningAnswer) {
    return TRUE;
  }
  // This process was just started by the user and may take the foreground; without passing
  // that on, Windows would only flash the running instance's taskbar button.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  AllowSetForegroundWindow(process);
  // Posted: the window may open a box while it shows itself, and nothing here waits for that.
  search.woken = PostMessageW(window, search.message, kShowYourself, 0) != FALSE;
  return !search.woken;
}

}  // namespace

UINT StartedAgainMessage() {
  return RegisterWindowMessageW(L"Kestrovane.StartedAgain");
}

bool WakeRunningInstance(const wchar_t* windowClass) {
  Search search{windowClass, StartedAgainMessage()};
  if (search.message == 0) return false;
  EnumWindows(&WakeIfOurs, reinterpret_cast<LPARAM>(&search));
  return search.woken;
}

SingleInstance::SingleInstance(const wchar_t* mutexName) : name_(mutexName) {}

SingleInstance::~SingleInstance() {
  if (owned_) ReleaseMutex(mutex_.Get());
}

bool SingleInstance::Claim() {
  if (owned_) return true;
  if (!mutex_) {
    mutex_.Reset(CreateMutexW(nullptr, FALSE, name_));
    if (!mutex_) return true;
  }
  // Ownership, not the name's existence, tells: a start that is waiting here keeps the name
  // alive after the running instance has gone.
  switch (WaitForSingleObject(mutex_.Get(), 0)) {
    case WAIT_TIMEOUT:
      return false;
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      owned_ = true;
      return true;
    default:
      return true;
  }
}

SingleInstance::Start SingleInstance::ClaimOrHandOver(const wchar_t* windowClass,
                                                      DWORD patienceMs) {
  const DWORD started = GetTickCount();
  for (;;) {
    if (Claim()) return Start::Run;
    if (WakeRunningInstance(windowClass)) return Start::HandedOver;
    if (GetTickCount() - started >= patienceMs) return Start::NoAnswer;
    Sleep(kRetryMilliseconds);
  }
}

}  // namespace kestrovane::win32
