#include "system/thread_background.h"

#include <utility>

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kClassName[] = L"KestrovaneBackground";
constexpr UINT kWorkEnded = WM_APP + 1;  // wParam: the run's number

}  // namespace

ThreadBackground::ThreadBackground(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(instance, kClassName, &wc)) {
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
  }
  window_.Reset(CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, nullptr));
  SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ThreadBackground::~ThreadBackground() {
  Stop();
  SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

void ThreadBackground::Run(std::function<void(const StopToken&)> work, std::function<void()> done) {
  Stop();  // one at a time, should a caller not wait
  stop_ = StopSource();
  work_ = [work = std::move(work), stop = stop_.Token()] { work(stop); };
  done_ = std::move(done);
  running_ = true;
  ++run_;
  thread_.Reset(CreateThread(nullptr, 0, &ThreadMain, this, 0, nullptr));
  if (!thread_) {
    // No thread to be had: the work runs here, and `done` from the loop as ever.
    work_();
    PostMessageW(window_.Get(), kWorkEnded, run_, 0);
  }
}

// The work and the run's number stay as they are until this thread has ended: Run and Stop
// wait for it first.
DWORD WINAPI ThreadBackground::ThreadMain(void* parameter) {
  auto* self = static_cast<ThreadBackground*>(parameter);
  self->work_();
  PostMessageW(self->window_.Get(), kWorkEnded, self->run_, 0);
  return 0;
}

void ThreadBackground::Stop() {
  if (!running_) return;
  running_ = false;
  if (thread_) {
    stop_.RequestStop();
    WaitForSingleObject(thread_.Get(), INFINITE);
    thread_.Reset();
  }
  work_ = nullptr;
  done_ = nullptr;
}

void ThreadBackground::WorkEnded(WPARAM run) {
  if (!running_ || run != run_) return;  // a stopped run's late word
  running_ = false;
  if (thread_) {
    // It posted as its last act: the wait is for its return.
    WaitForSingleObject(thread_.Get(), INFINITE);
    thread_.Reset();
  }
  work_ = nullptr;
  // Cleared before it runs: `done` may start the next run.
  const std::function<void()> done = std::exchange(done_, nullptr);
  if (done) done();
}

LRESULT CALLBACK ThreadBackground::WindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == kWorkEnded) {
    auto* self = reinterpret_cast<ThreadBackground*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) self->WorkEnded(wParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kestrovane::win32
