#include "system/inotify_save_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "backup/backup_name.h"
#include "system/posix_files.h"
#include "system/unique_fd.h"

namespace kestrovane::qt {

struct InotifySaveWatch::Follower {
  std::string path;
  std::uint64_t id = 0;  // which saves are this one's: a file followed again is another
  UniqueFd wake;         // an eventfd, written to stop the thread
  std::atomic<bool> stopping{false};
  std::atomic<Way> way{Way::Starting};
  std::mutex mutex;
  std::condition_variable ended;
  bool over = false;
  // The watch's alone: the thread, and when it was told to end.
  std::thread thread;
  std::chrono::steady_clock::time_point toldToEnd;
};

struct InotifySaveWatch::Mailbox {
  std::mutex mutex;
  InotifySaveWatch* owner = nullptr;
};

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every way a save changes the folder's entry of the file: written (in place, or after a
// truncation), its time set after the writing (IN_ATTRIB), made anew, renamed over or away,
// removed; and the folder's own end.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                        IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR;
// The watch is over: the folder was removed or moved away (its path may take another), or its
// file system unmounted.
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// A save is many events (each write's, the close's, a rename's): the look waits for them to be
// quiet this long, but no longer than kLongestWait after the first, so that a file written for
// minutes is still seen saved as it goes.
constexpr auto kQuiet = 100ms;
constexpr auto kLongestWait = 1s;
// Without an eventfd to wake it, a thread looks at its stop flag this often.
constexpr auto kStopPoll = 250ms;

// False for the file systems whose inotify tells only of this machine's own changes (network
// shares, cluster file systems) or of none at all (FUSE, which includes sshfs, gvfs and
// virtiofs; 9P; VirtualBox's shared folders).
bool TellsOfEveryWrite(const std::string& folder) {
  struct statfs volume {};
  if (::statfs(folder.c_str(), &volume) != 0) return false;
  constexpr std::uint32_t kWithoutNotifications[] = {
      0x6969,      // NFS
      0x517B,      // SMB
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x65735546,  // FUSE
      0x01021997,  // 9P
      0x5346414F,  // AFS
      0x6B414653,  // kAFS
      0x00C36400,  // Ceph
      0x73757245,  // Coda
      0x0000564C,  // NCP
      0x7461636F,  // OCFS2
      0x01161970,  // GFS2
      0x0BD00BD0,  // Lustre
      0x786F4256,  // VirtualBox shared folders
  };
  const auto type = static_cast<std::uint32_t>(volume.f_type);
  return std::find(std::begin(kWithoutNotifications), std::end(kWithoutNotifications), type) ==
         std::end(kWithoutNotifications);
}

// Where a followed path leads: its own folder and name, and, when it is a link, the folder and
// name of the file it names, whose saves change nothing in the link's folder.
struct Watched {
  std::string folder;
  std::string name;
  std::string targetFolder;  // empty unless the path is a link to a file elsewhere
  std::string targetName;
  bool link = false;
};

Watched Resolve(const std::string& path) {
  const PathParts parts = SplitPath(path, "/");
  Watched watched;
  watched.folder = parts.folder.empty() ? "." : parts.folder;
  watched.name = parts.file;
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return watched;
  watched.link = true;
  // The link may name another link: the file at the end of them is the one saved.
  char* const resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return watched;
  const PathParts target = SplitPath(resolved, "/");
  std::free(resolved);
  watched.targetFolder = target.folder.empty() ? "/" : target.folder;
  watched.targetName = target.file;
  return watched;
}

// An inotify instance watching the folders of `watched`; none when no instance or watch is left
// or a folder is missing. `names` gets each watch's name of the file.
UniqueFd WatchFolders(const Watched& watched, std::map<int, std::string>& names) {
  names.clear();
  UniqueFd instance(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!instance) return instance;
  const auto add = [&](const std::string& folder, const std::string& name) {
    const int watch = ::inotify_add_watch(instance.get(), folder.c_str(), kFolderEvents);
    if (watch < 0) return false;
    // The same folder twice is one watch; both names are then heard from it.
    std::string& heard = names[watch];
    if (!heard.empty()) heard += '\0';
    heard += name;
    return true;
  };
  if (!add(watched.folder, watched.name)) return UniqueFd();
  if (!watched.targetFolder.empty() && !add(watched.targetFolder, watched.targetName)) {
    return UniqueFd();
  }
  return instance;
}

struct Heard {
  bool file = false;        // the file's entry may have changed
  bool own = false;         // the entry of the path itself (a link's, not its file's)
  bool folderGone = false;  // the watch is over
};

// Whether `names` (names joined by a zero) holds `name`.
bool Names(std::string_view names, std::string_view name) {
  for (std::size_t at = 0; at <= names.size();) {
    std::size_t end = names.find('\0', at);
    if (end == std::string_view::npos) end = names.size();
    if (names.substr(at, end - at) == name) return true;
    at = end + 1;
  }
  return false;
}

// Reads every event waiting and tells what concerns the file (its name in each watch's folder)
// and the path's own entry, `own` in its folder.
Heard ReadEvents(int instance, const std::map<int, std::string>& names, std::string_view own) {
  Heard heard;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(instance, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return heard;  // EAGAIN: all read
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & kFolderGone) != 0) {
        heard.folderGone = heard.file = true;
      } else if ((event->mask & IN_Q_OVERFLOW) != 0) {
        heard.file = true;  // events were lost: the file's may be among them
      } else if (const auto watch = names.find(event->wd);
                 event->len > 0 && watch != names.end() && Names(watch->second, event->name)) {
        heard.file = true;
        heard.own = heard.own || own == event->name;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace

InotifySaveWatch::InotifySaveWatch() : InotifySaveWatch(Options{}) {}

InotifySaveWatch::InotifySaveWatch(Options options)
    : options_(std::move(options)), mailbox_(std::make_shared<Mailbox>()) {
  if (!options_.files) options_.files = std::make_shared<PosixFiles>();
  mailbox_->owner = this;
}

InotifySaveWatch::~InotifySaveWatch() {
  Stop();
  // A thread left looking finds nobody to tell.
  const std::lock_guard lock(mailbox_->mutex);
  mailbox_->owner = nullptr;
}

void InotifySaveWatch::Follow(const std::vector<Followed>& items) {
  std::map<std::string, std::shared_ptr<Follower>> followed;
  for (const auto& [path, tree, exclusions] : items) {
    if (followed.count(path) != 0) continue;
    if (const auto kept = followed_.find(path); kept != followed_.end()) {
      followed.emplace(path, std::move(kept->second));
      followed_.erase(kept);
      continue;
    }
    auto follower = std::make_shared<Follower>();
    follower->path = path;
    follower->id = ++lastId_;
    follower->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    try {
      // The thread holds only what is shared with it: it may outlive this object.
      follower->thread = std::thread(&InotifySaveWatch::Run, follower, mailbox_, options_);
    } catch (const std::system_error&) {
      continue;  // no thread left: the file is copied at its interval alone
    }
    followed.emplace(path, std::move(follower));
  }
  for (auto& [path, follower] : followed_) {
    Wake(*follower);
    leaving_.push_back(std::move(follower));
  }
  followed_ = std::move(followed);
  Reap(false);
}

void InotifySaveWatch::Stop() {
  for (auto& [path, follower] : followed_) {
    Wake(*follower);
    leaving_.push_back(std::move(follower));
  }
  followed_.clear();
  Reap(true);
}

InotifySaveWatch::Way InotifySaveWatch::WayOf(const std::string& path) const {
  const auto follower = followed_.find(path);
  return follower == followed_.end() ? Way::Starting : follower->second->way.load();
}

void InotifySaveWatch::Wake(Follower& follower) {
  follower.stopping = true;
  follower.toldToEnd = Clock::now();
  if (follower.wake) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(follower.wake.get(), &one, sizeof one);
  }
}

void InotifySaveWatch::Reap(bool wait) {
  std::vector<std::shared_ptr<Follower>> running;
  for (auto& follower : leaving_) {
    std::unique_lock lock(follower->mutex);
    const auto over = [&] { return follower->over; };
    // A thread dropped a while ago has had its time already.
    if (wait ? follower->ended.wait_until(lock, follower->toldToEnd + kStopWait, over) : over()) {
      lock.unlock();
      follower->thread.join();
    } else if (wait) {
      lock.unlock();
      follower->thread.detach();  // it looks at a file system that does not answer
      abandoned_ = true;
    } else {
      running.push_back(std::move(follower));
    }
  }
  leaving_ = std::move(running);
}

void InotifySaveWatch::Saved(std::uint64_t id, const std::string& path) {
  // A save that was on its way when the file was dropped is none.
  const auto follower = followed_.find(path);
  if (follower != followed_.end() && follower->second->id == id && saved_) saved_(path);
}

void InotifySaveWatch::Run(const std::shared_ptr<Follower>& follower,
                           const std::shared_ptr<Mailbox>& mailbox, Options options) {
  Follower& f = *follower;
  Files& files = *options.files;
  SaveLook look(f.path);
  UniqueFd instance;
  Watched watched;
  std::map<int, std::string> names;  // each watch's name of the file
  bool looking = true;               // every options.lookEvery
  // Notifications where the folders give them; looks where one gives none or cannot be watched.
  // A link is followed to its file, and the folder of that file watched beside the link's own,
  // where the link may be pointed elsewhere.
  const auto watch = [&] {
    watched = Resolve(f.path);
    if (!options.looksOnly) instance = WatchFolders(watched, names);
    looking = !instance || !TellsOfEveryWrite(watched.folder) ||
              (!watched.targetFolder.empty() && !TellsOfEveryWrite(watched.targetFolder));
    return looking ? Way::Looks : Way::Notifications;
  };
  const auto tell = [&] {
    const std::lock_guard lock(mailbox->mutex);
    InotifySaveWatch* owner = mailbox->owner;
    if (owner == nullptr || f.stopping) return;
    QMetaObject::invokeMethod(
        owner, [owner, id = f.id, path = f.path] { owner->Saved(id, path); }, Qt::QueuedConnection);
  };

  // Watched before the first look, so that no save falls between the two.
  const Way first = watch();
  look.Look(files);
  f.way = first;

  Clock::time_point nextLook = Clock::now() + options.lookEvery;
  std::optional<Clock::time_point> quietUntil;  // events heard, the look not yet made
  Clock::time_point lookBy;
  while (!f.stopping) {
    std::optional<Clock::time_point> wakeAt;
    if (looking) wakeAt = nextLook;
    if (quietUntil) {
      const Clock::time_point due = std::min(*quietUntil, lookBy);
      wakeAt = wakeAt ? std::min(*wakeAt, due) : due;
    }
    int timeout = -1;
    if (wakeAt) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - Clock::now());
      timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    }
    if (!f.wake) {
      const int stopPoll = static_cast<int>(std::chrono::milliseconds(kStopPoll).count());
      timeout = timeout < 0 ? stopPoll : std::min(timeout, stopPoll);
    }
    pollfd ready[] = {{f.wake.get(), POLLIN, 0}, {instance.get(), POLLIN, 0}};
    if (::poll(ready, 2, timeout) < 0 && errno != EINTR) std::this_thread::sleep_for(kQuiet);
    if (f.stopping) break;

    Clock::time_point now = Clock::now();
    if ((ready[1].revents & POLLIN) != 0) {
      const Heard heard = ReadEvents(instance.get(), names, watched.name);
      if (heard.file) {
        if (!quietUntil) lookBy = now + kLongestWait;
        quietUntil = now + kQuiet;
      }
      // A link made, removed or pointed elsewhere: the folder of the file it names now.
      if (heard.own && !heard.folderGone && (watched.link || Resolve(f.path).link)) {
        f.way = watch();
        nextLook = now + options.lookEvery;
      } else if (heard.folderGone) {
        instance = UniqueFd();
        looking = true;
        nextLook = now + options.lookEvery;
        f.way = Way::Looks;
      }
    }
    bool lookNow = false;
    if (quietUntil && now >= std::min(*quietUntil, lookBy)) {
      quietUntil.reset();
      lookNow = true;
    }
    if (looking && now >= nextLook) {
      // Notifications again once the folder is back.
      if (!instance && !options.looksOnly) f.way = watch();
      nextLook = Clock::now() + options.lookEvery;
      lookNow = true;
    }
    if (lookNow && look.Look(files)) tell();
  }
  {
    const std::lock_guard lock(f.mutex);
    f.over = true;
  }
  f.ended.notify_all();
}

}  // namespace kestrovane::qt
