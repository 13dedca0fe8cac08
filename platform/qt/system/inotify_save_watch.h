#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/save_watch.h"
#include "backup/files.h"
#include "backup/save_look.h"

namespace kestrovane::qt {

// Follows each file on a thread of its own, so that a mount that stops answering holds up only
// the looks at its files. The thread watches the file's folder with inotify and looks at the file
// (SaveLook, through stat) once the events naming it have been quiet for a moment; events for
// other names cost a read and nothing else. Where notifications cannot be had it looks every few
// seconds instead: the folder is on a file system that does not tell of others' writes (a share,
// FUSE, 9P; the watch stays, for this machine's own writes), no inotify instance or watch is left,
// or the folder is missing or was removed. Then each of those looks also tries the watch again, so
// notifications come back with the folder. Follow only hands the list to the threads; the saves
// come back through the event loop to the thread that made this object.
class InotifySaveWatch : public QObject, public SaveWatch {
  Q_OBJECT

 public:
  // How long the watch waits for a thread to end when it goes: one looking at a mount that does
  // not answer is left to itself.
  static constexpr std::chrono::milliseconds kStopWait{1000};

  struct Options {
    // Never ask for notifications, as where none can be had (for tests).
    bool looksOnly = false;
    std::chrono::milliseconds lookEvery{kSaveLookMilliseconds};
    // How a file is looked at, shared with the threads (which may outlive the watch); PosixFiles
    // when none.
    std::shared_ptr<Files> files{};
  };

  // How a file is followed now: its thread has not yet taken its first look, it waits for the
  // folder's notifications, or it looks every few seconds.
  enum class Way { Starting, Notifications, Looks };

  InotifySaveWatch();
  explicit InotifySaveWatch(Options options);
  ~InotifySaveWatch() override;  // stops every thread
  InotifySaveWatch(const InotifySaveWatch&) = delete;
  InotifySaveWatch& operator=(const InotifySaveWatch&) = delete;

  // Who is told of each save, with the path as Follow was given it. Set once the program is
  // made, which needs this object first.
  void OnSaved(std::function<void(const std::string& path)> saved) { saved_ = std::move(saved); }
  void Follow(const std::vector<Followed>& items) override;
  // Follows no file any more and waits for the threads, each at most kStopWait from when it was
  // told to end: a program that drops every file (Follow with none) before it waits for other
  // work does not wait for these again. The destructor's work, for a program that ends without
  // it.
  void Stop();
  // True once a thread was left looking at a file system that does not answer: the process is
  // to end with std::_Exit.
  bool Abandoned() const { return abandoned_; }
  Way WayOf(const std::string& path) const;

  struct Follower;  // one file's thread and what it shares with the watch
  struct Mailbox;   // the way back to this object, closed when it goes

 private:
  // One file's thread: looks at the file whenever its folder's events or the clock say so.
  static void Run(const std::shared_ptr<Follower>& follower,
                  const std::shared_ptr<Mailbox>& mailbox, Options options);
  static void Wake(Follower& follower);  // tells its thread to end
  void Saved(std::uint64_t id, const std::string& path);
  // Joins the threads of files no longer followed that have ended. With `wait`, gives each of the
  // others until kStopWait after it was told to end, and leaves those still running to
  // themselves.
  void Reap(bool wait);

  Options options_;
  std::shared_ptr<Mailbox> mailbox_;
  std::function<void(const std::string&)> saved_;
  std::map<std::string, std::shared_ptr<Follower>> followed_;
  std::vector<std::shared_ptr<Follower>> leaving_;  // told to stop, not yet joined
  std::uint64_t lastId_ = 0;
  bool abandoned_ = false;
};

}  // namespace kestrovane::qt
