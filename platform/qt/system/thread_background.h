#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <thread>

#include "app/background.h"

namespace kestrovane::qt {

// Runs the presenter's work on a thread of its own and hands its end back to the thread that
// made this object (the QApplication's) through the event loop. Stop() raises the work's stop
// token, which the copier looks at between chunks, waits for the thread, and drops the `done` of
// the work it stopped.
class ThreadBackground : public QObject, public Background {
  Q_OBJECT

 public:
  ThreadBackground() = default;
  ~ThreadBackground() override;  // stops the work under way
  ThreadBackground(const ThreadBackground&) = delete;
  ThreadBackground& operator=(const ThreadBackground&) = delete;

  void Run(std::function<void(const StopToken&)> work, std::function<void()> done) override;
  void Stop() override;

 private:
  void Finished(std::uint64_t run, const std::function<void()>& done);

  StopSource stop_;  // the running work's own
  std::thread worker_;
  // The run whose `done` is awaited; a stopped run's `done` may already wait in the event loop,
  // and finds it has moved on.
  std::uint64_t currentRun_ = 0;
};

}  // namespace kestrovane::qt
