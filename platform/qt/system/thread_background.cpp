#include "system/thread_background.h"

#include <utility>

namespace kestrovane::qt {

ThreadBackground::~ThreadBackground() {
  Stop();
}

void ThreadBackground::Run(std::function<void(const StopToken&)> work, std::function<void()> done) {
  // The presenter starts no work before the last one is done; the thread of a done one may still
  // be on its way out.
  if (worker_.joinable()) worker_.join();
  const std::uint64_t run = ++currentRun_;
  stop_ = StopSource();
  worker_ = std::thread([this, run, stop = stop_.Token(), work = std::move(work),
                         done = std::move(done)]() mutable {
    work(stop);
    QMetaObject::invokeMethod(
        this, [this, run, done = std::move(done)] { Finished(run, done); }, Qt::QueuedConnection);
  });
}

void ThreadBackground::Finished(std::uint64_t run, const std::function<void()>& done) {
  if (run != currentRun_) return;  // stopped meanwhile
  worker_.join();
  done();
}

void ThreadBackground::Stop() {
  if (!worker_.joinable()) return;
  stop_.RequestStop();
  worker_.join();
  ++currentRun_;
}

}  // namespace kestrovane::qt
