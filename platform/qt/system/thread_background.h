#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "app/background.h"

namespace kestrovane::qt {

// Runs the presenter's work, and beside it its look-ups, each on a thread of its own, and hands
// their ends back to the thread that made this object (the QApplication's) through the event
// loop. Stop() raises the work's stop token, which the copier looks at between chunks, waits a
// short time for the threads, and drops the `done` of what it stopped. A thread still running
// then waits on a file system that stopped answering: it is left to itself, and Abandoned()
// tells the program to end without running destructors.
class ThreadBackground : public QObject, public Background {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kStopWait{1500};

  explicit ThreadBackground(std::chrono::milliseconds stopWait = kStopWait);
  ~ThreadBackground() override;  // stops what is under way
  ThreadBackground(const ThreadBackground&) = delete;
  ThreadBackground& operator=(const ThreadBackground&) = delete;

  void Run(std::function<void(const StopToken&)> work, std::function<void()> done) override;
  void LookUp(std::function<void()> work, std::function<void()> done) override;
  void Stop() override;

  // True once a thread was left running: what it uses must stay, so the process is to end with
  // std::_Exit rather than by returning from main.
  bool Abandoned() const { return abandoned_; }

  struct Ending;   // a thread's word that its work is over, shared with it
  struct Mailbox;  // the way back to this object, closed when it goes

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<Ending> ending;
    // The run whose `done` is awaited; a stopped run's `done` may already wait in the event
    // loop, and finds it has moved on.
    std::uint64_t run = 0;
  };

  void Start(Worker& worker, std::function<void()> work, std::function<void()> done);
  void Finished(Worker& worker, std::uint64_t run, const std::function<void()>& done);
  // Waits until `deadline` for the worker's thread to end, else leaves it to itself.
  void Leave(Worker& worker, std::chrono::steady_clock::time_point deadline);

  std::chrono::milliseconds stopWait_;
  std::shared_ptr<Mailbox> mailbox_;
  StopSource stop_;  // the running work's own
  Worker work_;
  Worker lookUp_;
  bool abandoned_ = false;
};

}  // namespace kestrovane::qt
