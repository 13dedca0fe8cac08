#pragma once

#include <windows.h>

#include <functional>
#include <list>
#include <memory>

#include "app/background.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// Runs each work, and beside them each look-up, on a thread of its own (CreateThread), and its
// `done` on the thread that made this object, from that thread's message loop: the worker posts a
// message to a message-only window of ours when it is over. Menus, dialogs and message boxes run
// the loop too, so `done` is not held up by them. Works run side by side: one file's copy may hang
// on a dead mount while another file's runs.
//
// Stop raises every work's stop token, which the work looks at between its steps (the copier
// between two chunks), and waits a short time, all threads together, for them to end; the `done`
// of what it stopped is dropped, and a message posted before the end is recognised by its run
// number and ignored. A thread still running then waits on a file system that stopped answering:
// it is left to itself, and Abandoned() tells the program to end with ExitProcess.
class ThreadBackground final : public Background {
 public:
  static constexpr DWORD kStopWaitMilliseconds = 1500;

  explicit ThreadBackground(HINSTANCE instance, DWORD stopWaitMilliseconds = kStopWaitMilliseconds);
  ~ThreadBackground() override;
  ThreadBackground(const ThreadBackground&) = delete;
  ThreadBackground& operator=(const ThreadBackground&) = delete;

  void Run(std::function<void(const StopToken&)> work, std::function<void()> done) override;
  void LookUp(std::function<void()> work, std::function<void()> done) override;
  void Stop() override;

  // True once a thread was left running: what it uses must stay, so the process is to end with
  // ExitProcess rather than by returning from WinMain.
  bool Abandoned() const { return abandoned_; }

  struct Mailbox;  // the way back to this object's window, closed when it goes
  struct Job;      // one thread's work, shared with the thread

 private:
  struct Worker {
    ScopedHandle thread;
    std::function<void()> done;
    WPARAM run = 0;  // the number of the latest run
    bool running = false;
    StopSource stop;  // a work's own; a look-up has none to heed
  };

  static DWORD WINAPI ThreadMain(void* job);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Start(Worker& worker, LPARAM which, std::function<void()> work, std::function<void()> done);
  void Ended(LPARAM which, WPARAM run);
  void Ended(Worker& worker, WPARAM run);
  // Waits until `deadline` (GetTickCount's) for the worker's thread, else leaves it to itself.
  void Leave(Worker& worker, DWORD deadline);

  ScopedWindow window_;
  DWORD stopWait_;
  std::shared_ptr<Mailbox> mailbox_;
  WPARAM runs_ = 0;          // numbers every run, works and look-ups alike
  std::list<Worker> works_;  // those under way, in the order they started
  Worker lookUp_;
  bool abandoned_ = false;
};

}  // namespace kestrovane::win32
