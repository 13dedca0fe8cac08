#include "system/thread_background.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace kestrovane::qt {

struct ThreadBackground::Ending {
  std::mutex mutex;
  std::condition_variable ended;
  bool over = false;
};

struct ThreadBackground::Mailbox {
  std::mutex mutex;
  ThreadBackground* owner;
};

ThreadBackground::ThreadBackground(std::chrono::milliseconds stopWait)
    : stopWait_(stopWait), mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->owner = this;
}

ThreadBackground::~ThreadBackground() {
  Stop();
  // A thread left running finds nobody to tell when it ends.
  const std::lock_guard lock(mailbox_->mutex);
  mailbox_->owner = nullptr;
}

void ThreadBackground::Run(std::function<void(const StopToken&)> work, std::function<void()> done) {
  Worker& worker = works_.emplace_back();
  Start(
      worker, [work = std::move(work), stop = worker.stop.Token()] { work(stop); },
      std::move(done));
}

void ThreadBackground::LookUp(std::function<void()> work, std::function<void()> done) {
  // The presenter starts none before the last one is done; the thread of a done one may still be
  // on its way out.
  if (lookUp_.thread.joinable()) lookUp_.thread.join();
  Start(lookUp_, std::move(work), std::move(done));
}

void ThreadBackground::Start(Worker& worker, std::function<void()> work,
                             std::function<void()> done) {
  const std::uint64_t id = worker.id = ++lastId_;
  worker.ending = std::make_shared<Ending>();
  // The thread holds only what is shared with it: it may outlive this object.
  worker.thread = std::thread([mailbox = mailbox_, ending = worker.ending, id,
                               work = std::move(work), done = std::move(done)]() mutable {
    work();
    {
      const std::lock_guard lock(ending->mutex);
      ending->over = true;
    }
    ending->ended.notify_all();
    const std::lock_guard lock(mailbox->mutex);
    ThreadBackground* owner = mailbox->owner;
    if (owner == nullptr) return;
    QMetaObject::invokeMethod(
        owner, [owner, id, done = std::move(done)] { owner->Finished(id, done); },
        Qt::QueuedConnection);
  });
}

void ThreadBackground::Finished(std::uint64_t id, const std::function<void()>& done) {
  if (lookUp_.id == id) {
    lookUp_.id = 0;
    lookUp_.thread.join();
  } else {
    const auto worker =
        std::find_if(works_.begin(), works_.end(), [id](const Worker& w) { return w.id == id; });
    if (worker == works_.end()) return;  // stopped meanwhile
    worker->thread.join();
    works_.erase(worker);  // before `done`, which may start the next work
  }
  done();
}

void ThreadBackground::Stop() {
  const auto deadline = std::chrono::steady_clock::now() + stopWait_;
  for (Worker& worker : works_) worker.stop.RequestStop();
  for (Worker& worker : works_) Leave(worker, deadline);
  works_.clear();
  // A look-up only reads a folder: it is not waited for beyond the copies' time.
  Leave(lookUp_, deadline);
}

void ThreadBackground::Leave(Worker& worker, std::chrono::steady_clock::time_point deadline) {
  worker.id = 0;
  if (!worker.thread.joinable()) return;
  std::unique_lock lock(worker.ending->mutex);
  if (worker.ending->ended.wait_until(lock, deadline, [&] { return worker.ending->over; })) {
    lock.unlock();
    worker.thread.join();
  } else {
    lock.unlock();
    worker.thread.detach();
    abandoned_ = true;
  }
}

}  // namespace kestrovane::qt
