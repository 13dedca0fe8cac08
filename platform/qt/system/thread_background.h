#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <thread>

#include "app/background.h"

namespace kestrovane::qt {

// Runs the presenter's works, each on a thread of its own with a stop token of its own (a copy
// of one file may start beside another's that hangs on a dead mount), and beside them its
// look-ups, one at a time, and hands their ends back to the thread that made this object (the
// QApplication's) through the event loop. Stop() raises every work's stop token, which the copier
// looks at between chunks, waits a short time for all the threads together, and drops the `done`
// of what it stopped. A thread still running then waits on a file system that stopped answering:
// it is left to itself, and Abandoned() tells the program to end without running destructors.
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
    std::uint64_t id = 0;  // which `done` is this one's: a stopped one's finds no worker
    std::thread thread;
    std::shared_ptr<Ending> ending;
    StopSource stop;  // a work's own; a look-up has none
  };

  void Start(Worker& worker, std::function<void()> work, std::function<void()> done);
  void Finished(std::uint64_t id, const std::function<void()>& done);
  // Waits until `deadline` for the worker's thread to end, else leaves it to itself.
  void Leave(Worker& worker, std::chrono::steady_clock::time_point deadline);

  std::chrono::milliseconds stopWait_;
  std::shared_ptr<Mailbox> mailbox_;
  std::uint64_t lastId_ = 0;
  std::list<Worker> works_;  // those whose `done` is awaited
  Worker lookUp_;
  bool abandoned_ = false;
};

}  // namespace kestrovane::qt
