#pragma once

#include <windows.h>

#include <functional>

#include "app/background.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// Runs each work on a thread of its own (CreateThread), one at a time, and its `done` on the
// thread that made this object, from that thread's message loop: the worker posts a message to
// a message-only window of ours when the work is over. Menus, dialogs and message boxes run the
// loop too, so `done` is not held up by them.
//
// Stop raises the work's stop token, which the work looks at between its steps (the copier
// between two chunks), and waits for the thread to end; the `done` of that work is dropped, and a
// message it posted before it ended is recognised by its run number and ignored.
class ThreadBackground final : public Background {
 public:
  // Whatever the work uses outlives this object, as the last work is stopped and waited for when
  // this object goes.
  explicit ThreadBackground(HINSTANCE instance);
  ~ThreadBackground() override;
  ThreadBackground(const ThreadBackground&) = delete;
  ThreadBackground& operator=(const ThreadBackground&) = delete;

  void Run(std::function<void(const StopToken&)> work, std::function<void()> done) override;
  void Stop() override;

 private:
  static DWORD WINAPI ThreadMain(void* self);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void WorkEnded(WPARAM run);

  ScopedWindow window_;
  ScopedHandle thread_;
  std::function<void()> work_;  // the worker's alone while it runs
  std::function<void()> done_;
  StopSource stop_;  // the running work's own
  WPARAM run_ = 0;   // the number of the latest run
  bool running_ = false;
};

}  // namespace kestrovane::win32
