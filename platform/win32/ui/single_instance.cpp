#include "single_instance.h"

#include <cwchar>
#include <string_view>

namespace kestrovane::win32 {
namespace {

constexpr UINT kAnswerMilliseconds = 1000;
constexpr DWORD kRetryMilliseconds = 100;
// A request is carried out before it is answered: ending a copy on the way out takes a moment.
constexpr UINT kRequestMilliseconds = 10000;
// Marks of our requests and answers among other programs' WM_COPYDATA.
constexpr ULONG_PTR kRequestData = 0x4B535652;  // "KSVR"
constexpr ULONG_PTR kAnswerData = 0x4B535641;   // "KSVA"
// A request names at most one file, of up to kLongestFileArgument bytes, after its word. An
// answer may list every file the program guards, each on a line of a few hundred bytes; this
// only bounds what an asker takes from a window that claims to be ours.
constexpr DWORD kLongestAnswer = 16 * 1024 * 1024;
constexpr wchar_t kAnswerClass[] = L"Kestrovane.Answer";

// A running instance of ours: it answers the registered message as ours do. A hung window is passed
// by at once; ours answers within a moment, also from a modal loop.
bool Ours(HWND window, UINT message) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(window, message, kAreYouRunning, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                             kAnswerMilliseconds, &answer) &&
         static_cast<LRESULT>(answer) == kRunningAnswer;
}

// The asker's hidden window, and what it was answered.
struct Asking {
  const wchar_t* windowClass;
  UINT message;
  const std::string& request;
  HWND self = nullptr;
  HWND asked = nullptr;  // the window that took the request; only its answer is taken
  std::string answer;
  bool delivered = false;
};

LRESULT CALLBACK TakeAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
  auto* asking = reinterpret_cast<Asking*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const auto& data = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!asking || reinterpret_cast<HWND>(wParam) != asking->asked || data.dwData != kAnswerData ||
      data.cbData > kLongestAnswer) {
    return FALSE;
  }
  asking->answer.assign(static_cast<const char*>(data.lpData), data.cbData);
  return TRUE;
}

BOOL CALLBACK RequestIfOurs(HWND window, LPARAM parameter) {
  auto& asking = *reinterpret_cast<Asking*>(parameter);
  wchar_t name[64] = {};
  if (!GetClassNameW(window, name, 64) || std::wcscmp(name, asking.windowClass) != 0 ||
      !Ours(window, asking.message)) {
    return TRUE;
  }
  // This process was started by the user and may take the foreground; without passing that on,
  // Windows would only flash the running instance's taskbar button when it shows its window.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  AllowSetForegroundWindow(process);
  COPYDATASTRUCT data{kRequestData, static_cast<DWORD>(asking.request.size()),
                      const_cast<char*>(asking.request.data())};
  asking.asked = window;
  // Not SMTO_BLOCK: the answer comes as a message sent to this thread while it waits here.
  DWORD_PTR reply = 0;
  asking.delivered = SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(asking.self),
                                         reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                                         kRequestMilliseconds, &reply) != 0 &&
                     static_cast<LRESULT>(reply) == kRunningAnswer;
  return !asking.delivered;
}

}  // namespace

std::optional<std::string> SendRequest(const wchar_t* windowClass, const std::string& request) {
  Asking asking{windowClass, StartedAgainMessage(), request, nullptr, nullptr, {}, false};
  if (asking.message == 0 || request.size() > kLongestRequest) return std::nullopt;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW answerClass{};
  answerClass.lpfnWndProc = &TakeAnswer;
  answerClass.hInstance = instance;
  answerClass.lpszClassName = kAnswerClass;
  RegisterClassW(&answerClass);  // fails harmlessly when registered by an earlier request
  // A message-only window: no other program enumerates it, and it shows nowhere.
  asking.self = CreateWindowExW(0, kAnswerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, nullptr);
  if (!asking.self) return std::nullopt;
  SetWindowLongPtrW(asking.self, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&asking));
  EnumWindows(&RequestIfOurs, reinterpret_cast<LPARAM>(&asking));
  DestroyWindow(asking.self);
  if (!asking.delivered) return std::nullopt;
  return asking.answer;
}

std::optional<std::string> ReadRequest(const COPYDATASTRUCT& data) {
  if (data.dwData != kRequestData || data.cbData > kLongestRequest) return std::nullopt;
  return std::string(static_cast<const char*>(data.lpData), data.cbData);
}

void SendAnswer(HWND asker, HWND from, const std::string& answer) {
  if (answer.empty() || answer.size() > kLongestAnswer || !IsWindow(asker)) return;
  COPYDATASTRUCT data{kAnswerData, static_cast<DWORD>(answer.size()),
                      const_cast<char*>(answer.data())};
  DWORD_PTR reply = 0;
  SendMessageTimeoutW(asker, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                      reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kAnswerMilliseconds,
                      &reply);
}

std::optional<std::string> RunningInstance::Ask(const std::string& request) {
  return Deliver(request, false);
}

std::optional<std::string> RunningInstance::AskOrBecome(const std::string& request) {
  return Deliver(request, true);
}

std::optional<std::string> RunningInstance::Deliver(const std::string& request, bool become) {
  const DWORD started = GetTickCount();
  for (;;) {
    if (become ? place_.Claim() : !place_.HeldElsewhere()) return std::nullopt;
    // A program runs but cannot be handed this: unanswered, never taken for none running.
    if (request.size() > kLongestRequest) return std::string();
    if (std::optional<std::string> answer = SendRequest(windowClass_, request)) return answer;
    // One holds the place but its window never answered: ends too, unanswered.
    if (GetTickCount() - started >= patienceMs_) return std::string();
    Sleep(kRetryMilliseconds);
  }
}

UINT StartedAgainMessage() {
  return RegisterWindowMessageW(L"Kestrovane.StartedAgain");
}

SingleInstance::SingleInstance(const wchar_t* mutexName) : name_(mutexName) {}

SingleInstance::~SingleInstance() {
  if (owned_) ReleaseMutex(mutex_.Get());
}

SingleInstance::Look SingleInstance::TryTake() {
  if (!mutex_) {
    mutex_.Reset(CreateMutexW(nullptr, FALSE, name_));
    if (!mutex_) return Look::Unknown;
  }
  // Ownership, not the name's existence, tells: a start that is waiting here keeps the name
  // alive after the running instance has gone.
  switch (WaitForSingleObject(mutex_.Get(), 0)) {
    case WAIT_TIMEOUT:
      return Look::HeldElsewhere;
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      return Look::Taken;
    default:
      return Look::Unknown;
  }
}

bool SingleInstance::Claim() {
  if (owned_) return true;
  const Look look = TryTake();
  owned_ = look == Look::Taken;
  return look != Look::HeldElsewhere;
}

bool SingleInstance::HeldElsewhere() {
  if (owned_) return false;
  const Look look = TryTake();
  if (look == Look::Taken) ReleaseMutex(mutex_.Get());
  return look == Look::HeldElsewhere;
}

}  // namespace kestrovane::win32
