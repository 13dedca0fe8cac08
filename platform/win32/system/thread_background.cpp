#include "system/thread_background.h"

#include <utility>

#include "system/message_window.h"

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kClassName[] = L"KestrovaneBackground";
constexpr UINT kEnded = WM_APP + 1;  // wParam: the run's number; lParam: which worker
constexpr LPARAM kWork = 0;
constexpr LPARAM kLookUp = 1;

}  // namespace

struct ThreadBackground::Mailbox {
  Mailbox() { InitializeCriticalSection(&lock); }
  ~Mailbox() { DeleteCriticalSection(&lock); }
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  void Post(WPARAM run, LPARAM which) {
    EnterCriticalSection(&lock);
    if (window) PostMessageW(window, kEnded, run, which);
    LeaveCriticalSection(&lock);
  }
  void Close() {
    EnterCriticalSection(&lock);
    window = nullptr;
    LeaveCriticalSection(&lock);
  }

  CRITICAL_SECTION lock;
  HWND window = nullptr;
};

struct ThreadBackground::Job {
  std::function<void()> work;
  std::shared_ptr<Mailbox> mailbox;
  WPARAM run;
  LPARAM which;
};

ThreadBackground::ThreadBackground(HINSTANCE instance, DWORD stopWaitMilliseconds)
    : window_(MessageWindow(instance, kClassName, &WindowProc, this)),
      stopWait_(stopWaitMilliseconds),
      mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->window = window_.Get();
}

ThreadBackground::~ThreadBackground() {
  Stop();
  // A thread left running finds nobody to tell when it ends.
  mailbox_->Close();
  SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

void ThreadBackground::Run(std::function<void(const StopToken&)> work, std::function<void()> done) {
  Worker& worker = works_.emplace_back();
  Start(
      worker, kWork, [work = std::move(work), stop = worker.stop.Token()] { work(stop); },
      std::move(done));
}

void ThreadBackground::LookUp(std::function<void()> work, std::function<void()> done) {
  Leave(lookUp_, GetTickCount() + stopWait_);
  Start(lookUp_, kLookUp, std::move(work), std::move(done));
}

void ThreadBackground::Start(Worker& worker, LPARAM which, std::function<void()> work,
                             std::function<void()> done) {
  worker.done = std::move(done);
  worker.running = true;
  worker.run = ++runs_;
  // The thread owns its job: it may outlive this object.
  auto* job = new std::shared_ptr<Job>(
      std::make_shared<Job>(Job{std::move(work), mailbox_, worker.run, which}));
  worker.thread.Reset(CreateThread(nullptr, 0, &ThreadMain, job, 0, nullptr));
  if (!worker.thread) {
    // No thread to be had: the work runs here, and `done` from the loop as ever.
    ThreadMain(job);
  }
}

DWORD WINAPI ThreadBackground::ThreadMain(void* parameter) {
  const std::shared_ptr<Job> job = std::move(*static_cast<std::shared_ptr<Job>*>(parameter));
  delete static_cast<std::shared_ptr<Job>*>(parameter);
  job->work();
  job->mailbox->Post(job->run, job->which);
  return 0;
}

void ThreadBackground::Stop() {
  const DWORD deadline = GetTickCount() + stopWait_;
  // All told first, so that they end together within the one wait.
  for (Worker& worker : works_) worker.stop.RequestStop();
  for (Worker& worker : works_) Leave(worker, deadline);
  works_.clear();
  // A look-up only reads a folder: it is not waited for beyond the copies' time.
  Leave(lookUp_, deadline);
}

void ThreadBackground::Leave(Worker& worker, DWORD deadline) {
  if (!worker.running) return;
  worker.running = false;
  worker.done = nullptr;
  if (!worker.thread) return;
  const DWORD now = GetTickCount();
  const auto left = static_cast<LONG>(deadline - now);
  if (WaitForSingleObject(worker.thread.Get(), left > 0 ? static_cast<DWORD>(left) : 0) !=
      WAIT_OBJECT_0) {
    abandoned_ = true;
  }
  worker.thread.Reset();
}

void ThreadBackground::Ended(LPARAM which, WPARAM run) {
  if (which == kLookUp) {
    Ended(lookUp_, run);
    return;
  }
  for (auto worker = works_.begin(); worker != works_.end(); ++worker) {
    if (worker->run != run) continue;
    // Out of the list before `done`, which may start the next run.
    Worker ended = std::move(*worker);
    works_.erase(worker);
    Ended(ended, run);
    return;
  }
}

void ThreadBackground::Ended(Worker& worker, WPARAM run) {
  if (!worker.running || run != worker.run) return;  // a stopped run's late word
  worker.running = false;
  if (worker.thread) {
    // It posted as its last act: the wait is for its return.
    WaitForSingleObject(worker.thread.Get(), INFINITE);
    worker.thread.Reset();
  }
  // Cleared before it runs: `done` may start the next run.
  const std::function<void()> done = std::exchange(worker.done, nullptr);
  if (done) done();
}

LRESULT CALLBACK ThreadBackground::WindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == kEnded) {
    auto* self = reinterpret_cast<ThreadBackground*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) self->Ended(lParam, wParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kestrovane::win32
