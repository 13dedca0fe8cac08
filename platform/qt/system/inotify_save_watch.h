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

// Follows files and trees with one inotify instance, whose events one thread reads. Everything
// that touches the file system for an item (resolving a link, setting a watch, listing a folder,
// a look through stat) is done by the thread of the mount that holds the item, so that a mount
// that stops answering holds up only the looks at its own items, and the threads grow with the
// mounts followed, never with the files or folders.
//
// A file is followed by its folder's events for its name; events for other names cost a read and
// nothing else. The file is looked at (SaveLook) once the events naming it have been quiet for a
// moment. Where notifications cannot be had it is looked at every few seconds instead: the folder
// is on a file system that does not tell of others' writes (a share, FUSE, 9P; the watch stays,
// for this machine's own writes), no watch is left, or the folder is missing or was removed; each
// of those looks also tries the watch again, so notifications come back with the folder.
//
// A tree has a watch on each of its folders but those the exclusions leave out, set without
// following links, and on each subfolder as it is made or moved in. A subfolder renamed, moved or
// removed loses its watches, and one that appears (made, moved in, or the new name of a rename)
// is listed: every file in it is told as saved, since it is new at that path. A file made,
// written, or renamed into the tree is told once its events are quiet, when it is still a regular
// file then. Where the tree's news may be incomplete the program is told the tree changed: when
// the events overflowed (every file followed is then looked at as well), when a folder could not
// be watched, and every `shortEvery` while the tree lies on a file system without notifications
// or while part of it has no watch for want of the user's inotify watches (then also
// WatchesShort, once per tree).
//
// Follow only hands the list to the threads; what they see comes back through the event loop to
// the thread that made this object.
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
    // How often a tree that cannot be followed whole by notifications is told changed.
    std::chrono::milliseconds shortEvery{60000};
    // How a file is looked at, shared with the threads (which may outlive the watch); PosixFiles
    // when none.
    std::shared_ptr<Files> files{};
    // Called by the thread that reads the events before each read: a test holds it there to
    // overflow the queue.
    std::function<void()> beforeReading{};
  };

  // How an item is followed now: its thread has not yet taken its first look, it waits for the
  // folder's notifications, or it looks every few seconds.
  enum class Way { Starting, Notifications, Looks };

  InotifySaveWatch();
  explicit InotifySaveWatch(Options options);
  ~InotifySaveWatch() override;  // stops every thread
  InotifySaveWatch(const InotifySaveWatch&) = delete;
  InotifySaveWatch& operator=(const InotifySaveWatch&) = delete;

  // Who is told of each save (the path as Follow was given it, or a tree's with the file's path
  // below it), of a tree that changed beyond what was told, and of a tree short of watches. Set
  // once the program is made, which needs this object first.
  void OnSaved(std::function<void(const std::string& path)> saved) { saved_ = std::move(saved); }
  void OnTreeChanged(std::function<void(const std::string& tree)> changed) {
    treeChanged_ = std::move(changed);
  }
  void OnWatchesShort(std::function<void(const std::string& tree)> shortOf) {
    watchesShort_ = std::move(shortOf);
  }
  void Follow(const std::vector<Followed>& items) override;
  // Follows nothing any more and waits for the threads, each at most kStopWait from when it was
  // told to end: a program that drops every item (Follow with none) before it waits for other
  // work does not wait for these again. The destructor's work, for a program that ends without
  // it.
  void Stop();
  // True once a thread was left looking at a file system that does not answer: the process is
  // to end with std::_Exit.
  bool Abandoned() const { return abandoned_; }
  Way WayOf(const std::string& path) const;

  struct Hub;     // the inotify instance, who listens to each watch, and the reading thread
  struct Volume;  // one mount's thread and the items it follows
  struct State;   // what an item's thread shares with the watch
  enum class News { Saved, TreeChanged, WatchesShort };

 private:
  struct Item {
    Followed followed;
    std::shared_ptr<State> state;
    std::string mount;
  };
  void Told(News news, std::uint64_t id, const std::string& item, const std::string& path);
  // Joins the threads of mounts no longer followed that have ended. With `wait`, gives each of
  // the others until kStopWait after it was told to end, and leaves those still running to
  // themselves.
  void Reap(bool wait);

  Options options_;
  std::shared_ptr<Hub> hub_;
  std::function<void(const std::string&)> saved_;
  std::function<void(const std::string&)> treeChanged_;
  std::function<void(const std::string&)> watchesShort_;
  std::map<std::string, Item> followed_;                    // by the path as given
  std::map<std::string, std::shared_ptr<Volume>> volumes_;  // by mount point
  std::vector<std::shared_ptr<Volume>> leaving_;            // told to stop, not yet joined
  std::uint64_t lastId_ = 0;
  bool abandoned_ = false;
};

}  // namespace kestrovane::qt
