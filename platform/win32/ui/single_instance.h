#pragma once

#include <windows.h>

#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// One running program per user session. The running instance holds a named mutex (in the
// session's namespace, Local\); a later start finds the running instance's window, asks it to
// show itself, and ends without doing anything else.
class SingleInstance {
 public:
  // What a start comes to.
  enum class Start {
    Run,         // this process holds the place: it runs as the program
    HandedOver,  // the running instance took the request: this process ends
    NoAnswer,    // one holds the place but its window never answered: this process ends too
  };

  // The names are the program's own; tests give others.
  explicit SingleInstance(const wchar_t* mutexName = kMutexName);
  ~SingleInstance();  // lets go of the place
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the place, or hands the start over to the instance holding it. That one may still be
  // starting (its mutex comes before its window), or be ending: this keeps trying for up to
  // `patienceMs`, and takes the place as soon as it is free.
  Start ClaimOrHandOver(const wchar_t* windowClass, DWORD patienceMs);

  // True once this process holds the place: nobody held it, or its holder ended without letting
  // go (the kernel then hands the mutex on as abandoned). Also true when the mutex cannot be had
  // at all (a name taken by another user's program or another kind of object): only a running
  // instance of our own may stop a start.
  bool Claim();

  static constexpr wchar_t kMutexName[] = L"Local\\Kestrovane.Running";

 private:
  const wchar_t* name_;
  ScopedHandle mutex_;
  bool owned_ = false;
};

// The message a running instance's application window answers with kRunningAnswer. Sent with
// kAreYouRunning it only answers; posted with kShowYourself, it shows the window in front.
UINT StartedAgainMessage();
inline constexpr LRESULT kRunningAnswer = 0x4B535456;  // "KSTV": no other window's chance reply
inline constexpr WPARAM kAreYouRunning = 0;
inline constexpr WPARAM kShowYourself = 1;

// Asks the running instance's window to show itself: the first top-level window of
// `windowClass` that answers StartedAgainMessage() as ours do (the class name alone is shared
// with other programs). True once one has the request.
bool WakeRunningInstance(const wchar_t* windowClass);

}  // namespace kestrovane::win32
