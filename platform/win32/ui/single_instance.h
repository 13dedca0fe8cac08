#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/command_line.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// One running program per user session. The running instance holds a named mutex (in the
// session's namespace, Local\); a later start finds the running instance's window, hands it its
// request (by default: show yourself), and ends without doing anything else.
class SingleInstance {
 public:
  // The names are the program's own; tests give others.
  explicit SingleInstance(const wchar_t* mutexName = kMutexName);
  ~SingleInstance();  // lets go of the place
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True once this process holds the place: nobody held it, or its holder ended without letting
  // go (the kernel then hands the mutex on as abandoned). Also true when the mutex cannot be had
  // at all (a name taken by another user's program or another kind of object): only a running
  // instance of our own may stop a start.
  bool Claim();
  // Whether another process holds the place now; this one does not take it.
  bool HeldElsewhere();

  static constexpr wchar_t kMutexName[] = L"Local\\Kestrovane.Running";

 private:
  enum class Look { Taken, HeldElsewhere, Unknown };  // Unknown: no mutex to be had
  // Opens the mutex when not yet open and takes it if free.
  Look TryTake();

  const wchar_t* name_;
  ScopedHandle mutex_;
  bool owned_ = false;
};

// The message a running instance's application window answers with kRunningAnswer, sent with
// kAreYouRunning: a window of the program's class that does not is another program's.
UINT StartedAgainMessage();
inline constexpr LRESULT kRunningAnswer = 0x4B535456;  // "KSTV": no other window's chance reply
inline constexpr WPARAM kAreYouRunning = 0;

// The longest request a later start hands over: a command's word and one file's name.
inline constexpr DWORD kLongestRequest = kLongestFileArgument + 64;

// A later start's request reaches the running instance's window in WM_COPYDATA, with the
// asker's own hidden window as its wParam; the answer comes back to that window the same way
// before the request's call returns, and the window's reply to the request is kRunningAnswer.
// Hands `request` to the first top-level window of `windowClass` that answers as ours do: its
// answer (empty when it sent none), or nothing when no window of ours took it, or the request is
// longer than kLongestRequest.
std::optional<std::string> SendRequest(const wchar_t* windowClass, const std::string& request);
// The running side: the request `data` carries, if it is one; and the answer to `asker`.
std::optional<std::string> ReadRequest(const COPYDATASTRUCT& data);
void SendAnswer(HWND asker, HWND from, const std::string& answer);

// The way to the running instance for the command line. The instance holding the place may still
// be starting (its mutex comes before its window), or be ending: a request keeps being tried for
// up to `patienceMs`, and a start that becomes the program takes the place as soon as it is free.
// A request too long to hand over ends unanswered while a program runs.
class RunningInstance final : public RunningProgram {
 public:
  RunningInstance(SingleInstance& place, const wchar_t* windowClass, DWORD patienceMs)
      : place_(place), windowClass_(windowClass), patienceMs_(patienceMs) {}
  std::optional<std::string> Ask(const std::string& request) override;
  std::optional<std::string> AskOrBecome(const std::string& request) override;

 private:
  std::optional<std::string> Deliver(const std::string& request, bool become);

  SingleInstance& place_;
  const wchar_t* windowClass_;
  DWORD patienceMs_;
};

}  // namespace kestrovane::win32
