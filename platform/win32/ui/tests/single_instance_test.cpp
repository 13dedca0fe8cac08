// The one running program per session: who holds the place, and what a start does while another
// holds it, ends, or ended without letting go. Other threads stand in for other processes (a
// mutex belongs to a thread), each test with a name of its own.

#include "single_instance.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "system/scoped_handle.h"

namespace kestrovane::win32 {
namespace {

// No window has this class: nobody answers a start.
constexpr wchar_t kNoWindows[] = L"KestrovaneTestNoSuchWindow";

std::wstring TestName(const char* test) {
  return L"Local\\KestrovaneTest." +
         std::wstring(test, test + std::char_traits<char>::length(test)) + L"." +
         std::to_wstring(GetCurrentProcessId());
}

// Another start's thread, holding the place until told to end. It lets go as the program does,
// or ends still owning the mutex, as a program that crashed.
class OtherStart {
 public:
  enum class Ending { LetsGo, Crashes };

  explicit OtherStart(const std::wstring& name, Ending ending = Ending::LetsGo)
      : end_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        holding_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        thread_([this, name, ending] {
          if (ending == Ending::LetsGo) {
            SingleInstance instance(name.c_str());
            Hold(instance.Claim());
          } else {
            const ScopedHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
            Hold(WaitForSingleObject(mutex.Get(), 0) == WAIT_OBJECT_0);
          }
        }) {
    WaitForSingleObject(holding_.Get(), INFINITE);
  }
  ~OtherStart() { End(); }
  OtherStart(const OtherStart&) = delete;
  OtherStart& operator=(const OtherStart&) = delete;

  void End() {
    SetEvent(end_.Get());
    if (thread_.joinable()) thread_.join();
  }
  bool Claimed() const { return claimed_; }

 private:
  void Hold(bool claimed) {
    claimed_ = claimed;
    SetEvent(holding_.Get());
    WaitForSingleObject(end_.Get(), INFINITE);
  }

  ScopedHandle end_;
  ScopedHandle holding_;
  bool claimed_ = false;
  std::thread thread_;
};

TEST(SingleInstanceTest, OneStartHoldsThePlaceUntilItEnds) {
  const std::wstring name = TestName("holds");
  OtherStart running(name);
  ASSERT_TRUE(running.Claimed());

  SingleInstance later(name.c_str());
  EXPECT_FALSE(later.Claim());
  const DWORD asked = GetTickCount();
  // Held, but no window answers: the request ends unanswered, also when only asking.
  EXPECT_EQ(RunningInstance(later, kNoWindows, 300).AskOrBecome("show"), "");
  EXPECT_GE(GetTickCount() - asked, 300u) << "it waited for an answer";
  EXPECT_TRUE(later.HeldElsewhere());
  EXPECT_EQ(RunningInstance(later, kNoWindows, 300).Ask("status"), "");

  // The later start keeps the name alive; the place is free all the same once the first ends.
  running.End();
  EXPECT_FALSE(later.HeldElsewhere());
  EXPECT_EQ(RunningInstance(later, kNoWindows, 300).Ask("status"), std::nullopt);
  EXPECT_FALSE(later.HeldElsewhere()) << "asking took no place";
  EXPECT_TRUE(later.Claim());
}

TEST(SingleInstanceTest, AStartWaitingForAnAnswerRunsOnceTheRunningOneEnds) {
  const std::wstring name = TestName("waits");
  OtherStart ending(name);
  std::thread end([&ending] {
    Sleep(300);
    ending.End();
  });
  SingleInstance later(name.c_str());
  EXPECT_EQ(RunningInstance(later, kNoWindows, 5000).AskOrBecome("show"), std::nullopt);
  EXPECT_TRUE(later.Claim()) << "it holds the place";
  end.join();
}

// As when the running program crashed while this start waited: the kernel hands the mutex on
// as abandoned, and that counts as free.
TEST(SingleInstanceTest, APlaceLeftWithoutLettingGoIsFree) {
  const std::wstring name = TestName("abandoned");
  OtherStart crashing(name, OtherStart::Ending::Crashes);
  ASSERT_TRUE(crashing.Claimed());
  SingleInstance later(name.c_str());
  EXPECT_FALSE(later.Claim());
  crashing.End();
  EXPECT_TRUE(later.Claim());

  OtherStart next(name);
  EXPECT_FALSE(next.Claimed()) << "the place is this start's now";
}

// A name that some other kind of object has taken never blocks a start.
TEST(SingleInstanceTest, ANameTakenByAnotherKindOfObjectDoesNotStopTheStart) {
  const std::wstring name = TestName("squatted");
  const ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  ASSERT_TRUE(event);
  SingleInstance start(name.c_str());
  EXPECT_EQ(RunningInstance(start, kNoWindows, 5000).AskOrBecome("show"), std::nullopt);
}

// A running program's window as ours answer: it tells what it was handed, whole, back.
class EchoingWindow {
 public:
  EchoingWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    RegisterClassW(&windowClass);
    window_.Reset(CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
  }
  static constexpr wchar_t kClass[] = L"KestrovaneTestEcho";
  static inline std::vector<std::string> received;
  static inline std::string statusAnswer;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == StartedAgainMessage() && wParam == kAreYouRunning) return kRunningAnswer;
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
    const std::optional<std::string> request =
        ReadRequest(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    if (!request) return FALSE;
    received.push_back(*request);
    SendAnswer(reinterpret_cast<HWND>(wParam), window,
               *request == "status" ? statusAnswer : "0\n" + *request);
    return kRunningAnswer;
  }
  ScopedWindow window_;
};

// "backup <FILE>" with the longest file name a command takes, in Cyrillic (two bytes a letter),
// arrives whole, and so does its answer repeating it; a longer one is never handed over, nor
// taken for no program running.
TEST(SingleInstanceTest, ALongBackupRequestArrivesWholeAndALongerOneEndsUnanswered) {
  std::string file = "C:\\Данные\\";
  while (file.size() + 2 <= kLongestFileArgument) file += "ё";
  file.append(kLongestFileArgument - file.size(), 'x');
  const std::string request = "backup " + file;
  EchoingWindow running;
  EchoingWindow::received.clear();
  EXPECT_EQ(SendRequest(EchoingWindow::kClass, request), "0\n" + request);
  EXPECT_EQ(EchoingWindow::received, std::vector<std::string>{request});

  const std::string tooLong(kLongestRequest + 1, 'x');
  EXPECT_EQ(SendRequest(EchoingWindow::kClass, tooLong), std::nullopt);
  const std::wstring name = TestName("long");
  OtherStart holder(name);
  SingleInstance later(name.c_str());
  EXPECT_EQ(RunningInstance(later, EchoingWindow::kClass, 5000).AskOrBecome(tooLong), "");
  EXPECT_EQ(EchoingWindow::received.size(), 1u) << "a longer request was handed over";
}

// An answer with a line for each of thousands of files, in Cyrillic, arrives whole.
TEST(SingleInstanceTest, AnAnswerFarLongerThanAPageArrivesWhole) {
  EchoingWindow running;
  EchoingWindow::statusAnswer = "1\nKestrovane\n";
  for (int file = 1; EchoingWindow::statusAnswer.size() < 2 * 1024 * 1024; ++file) {
    EchoingWindow::statusAnswer +=
        "отчёт " + std::to_string(file) + ".doc — Копия не сделана: нет доступа\n";
  }
  EXPECT_EQ(SendRequest(EchoingWindow::kClass, "status"), EchoingWindow::statusAnswer);
}

}  // namespace
}  // namespace kestrovane::win32
