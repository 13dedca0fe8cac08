#include "system/inotify_save_watch.h"

#include <dirent.h>
#include <fcntl.h>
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
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "backup/backup_name.h"
#include "backup/exclusions.h"
#include "system/posix_files.h"
#include "system/unique_fd.h"

namespace kestrovane::qt {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every way a save changes a folder's entry of a file: written (in place, or after a
// truncation), its time set after the writing (IN_ATTRIB), made anew, renamed over or away,
// removed; and the folder's own end. One mask for every watch, as the kernel keeps one per folder
// and instance: a file's folder may be a tree's too. Writes to a file already removed from the
// folder tell nothing of it.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                        IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// The watch is over: the folder was removed or moved away (its path may take another), or its
// file system unmounted.
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// A save is many events (each write's, the close's, a rename's): the look waits for them to be
// quiet this long, but no longer than kLongestWait after the first, so that a file written for
// minutes is still seen saved as it goes.
constexpr auto kQuiet = 100ms;
constexpr auto kLongestWait = 1s;
// Without an eventfd to wake it, the reading thread looks at its stop flag this often.
constexpr int kStopPollMilliseconds = 250;
// Events come in bursts (a program writing many files): waiting this long after each read lets
// the next read take hundreds at once, where each would wake the reading thread otherwise. Well
// within the wait for quiet, so a save is seen no later.
constexpr int kGatherMilliseconds = 10;
// Events waiting for a mount's thread that is held up (a look at a file system that stopped
// answering): beyond these it is told its events overflowed instead.
constexpr std::size_t kMostWaiting = 65536;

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

// The mount points, from the kernel's table, which reading never blocks on a mount.
std::vector<std::string> MountPoints() {
  std::vector<std::string> mounts;
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    // "36 35 98:0 /root /mount/point options ...": the fifth field, its blanks written \040.
    std::size_t at = 0;
    for (int field = 0; field < 4 && at != std::string::npos; ++field) {
      at = line.find(' ', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) continue;
    const std::size_t end = line.find(' ', at);
    const std::string_view escaped = std::string_view(line).substr(at, end - at);
    std::string mount;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] == '\\' && i + 3 < escaped.size() && escaped[i + 1] >= '0' &&
          escaped[i + 1] <= '3') {
        mount += static_cast<char>((escaped[i + 1] - '0') * 64 + (escaped[i + 2] - '0') * 8 +
                                   (escaped[i + 3] - '0'));
        i += 3;
      } else {
        mount += escaped[i];
      }
    }
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

// The mount that holds `path` by its spelling (the longest mount point it lies under), which asks
// nothing of the file system; empty for a relative path.
std::string MountOf(const std::string& path, const std::vector<std::string>& mounts) {
  std::string best;
  for (const std::string& mount : mounts) {
    if (mount.size() <= best.size() || path.compare(0, mount.size(), mount) != 0) continue;
    if (path.size() == mount.size() || mount.back() == '/' || path[mount.size()] == '/') {
      best = mount;
    }
  }
  return best;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + '/' + name;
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

// An event as the reading thread hands it to the thread of the item it concerns.
struct Heard {
  int watch = -1;
  std::uint32_t mask = 0;
  std::uint64_t item = 0;
  std::string name;
};

}  // namespace

struct InotifySaveWatch::State {
  explicit State(std::uint64_t number) : id(number) {}
  const std::uint64_t id;  // which news are this item's: a path followed again is another
  std::atomic<Way> way{Way::Starting};
};

struct InotifySaveWatch::Volume {
  explicit Volume(std::string point) : mount(std::move(point)) {}
  const std::string mount;
  std::mutex mutex;
  std::condition_variable changed;
  // For its thread, under the mutex.
  std::vector<std::pair<Followed, std::shared_ptr<State>>> added;
  std::vector<std::uint64_t> dropped;
  std::deque<Heard> heard;
  bool overflowed = false;
  std::atomic<bool> stopping{false};
  bool over = false;
  std::condition_variable ended;
  // The watch's alone: the thread, and when it was told to end.
  std::thread thread;
  Clock::time_point toldToEnd;
};

struct InotifySaveWatch::Hub {
  // Who hears a watch's events: an item of a mount's thread, for the names given (a file's), or
  // for every name (a tree's folder).
  struct Listener {
    std::shared_ptr<Volume> volume;
    std::uint64_t item = 0;
    std::vector<std::string> names;
  };

  UniqueFd instance{::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
  UniqueFd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};  // written to stop the reading
  std::atomic<bool> stopping{false};
  std::function<void()> beforeReading;
  std::thread reader;  // the watch's alone

  std::mutex mutex;  // for what follows
  std::unordered_map<int, std::vector<Listener>> listeners;
  std::vector<std::weak_ptr<Volume>> volumes;  // each told of an overflow

  std::mutex mailbox;  // the way back to the watch, closed when it goes
  InotifySaveWatch* owner = nullptr;

  // Watches `folder` for `listener`; the watch, or minus the error. Folders watched twice (by
  // two items, or a file's folder in a tree) are one watch, heard by both.
  int Watch(const std::string& folder, std::uint32_t flags, Listener listener) {
    const int watch = ::inotify_add_watch(instance.get(), folder.c_str(), kFolderEvents | flags);
    if (watch < 0) return -errno;
    const std::lock_guard lock(mutex);
    std::vector<Listener>& heard = listeners[watch];
    const auto same = std::find_if(heard.begin(), heard.end(), [&](const Listener& each) {
      return each.item == listener.item && each.volume == listener.volume;
    });
    if (same == heard.end()) {
      heard.push_back(std::move(listener));
    } else if (!same->names.empty()) {
      for (std::string& name : listener.names) same->names.push_back(std::move(name));
    }
    return watch;
  }

  // The item no longer hears `watch`, which goes when nobody does.
  void Unwatch(int watch, std::uint64_t item) {
    const std::lock_guard lock(mutex);
    const auto heard = listeners.find(watch);
    if (heard == listeners.end()) return;
    std::erase_if(heard->second, [item](const Listener& each) { return each.item == item; });
    if (!heard->second.empty()) return;
    listeners.erase(heard);
    ::inotify_rm_watch(instance.get(), watch);
  }

  void Post(const Volume& volume, News news, std::uint64_t id, const std::string& item,
            const std::string& path) {
    const std::lock_guard lock(mailbox);
    InotifySaveWatch* const to = owner;
    if (to == nullptr || volume.stopping) return;
    QMetaObject::invokeMethod(
        to, [to, news, id, item, path] { to->Told(news, id, item, path); }, Qt::QueuedConnection);
  }

  // The reading thread: hands each event to the items that listen to its watch; one for a name
  // nobody follows goes no further.
  void Read() {
    alignas(inotify_event) char buffer[64 * 1024];
    std::vector<std::pair<std::shared_ptr<Volume>, std::vector<Heard>>> handed;
    while (!stopping) {
      pollfd ready[] = {{wake.get(), POLLIN, 0}, {instance.get(), POLLIN, 0}};
      if (::poll(ready, 2, wake ? -1 : kStopPollMilliseconds) < 0 && errno != EINTR) {
        std::this_thread::sleep_for(kQuiet);
      }
      if (stopping) break;
      if ((ready[1].revents & POLLIN) == 0) continue;
      if (beforeReading) beforeReading();
      for (;;) {
        const ssize_t got = ::read(instance.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // EAGAIN: all read
        const std::lock_guard lock(mutex);
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
          if ((event->mask & IN_Q_OVERFLOW) != 0) {
            Overflowed();
            continue;
          }
          const auto heard = listeners.find(event->wd);
          if (heard == listeners.end()) continue;
          const std::string_view name =
              event->len > 0 ? std::string_view(event->name) : std::string_view();
          for (const Listener& listener : heard->second) {
            if (!name.empty() && !listener.names.empty() &&
                std::find(listener.names.begin(), listener.names.end(), name) ==
                    listener.names.end()) {
              continue;
            }
            auto to = std::find_if(handed.begin(), handed.end(),
                                   [&](const auto& each) { return each.first == listener.volume; });
            if (to == handed.end()) to = handed.insert(handed.end(), {listener.volume, {}});
            to->second.push_back({event->wd, event->mask, listener.item, std::string(name)});
          }
          if ((event->mask & IN_IGNORED) != 0) listeners.erase(heard);
        }
      }
      for (auto& [volume, events] : handed) {
        {
          const std::lock_guard lock(volume->mutex);
          if (volume->heard.size() + events.size() > kMostWaiting) {
            volume->heard.clear();
            volume->overflowed = true;
          } else {
            for (Heard& each : events) volume->heard.push_back(std::move(each));
          }
        }
        volume->changed.notify_one();
      }
      handed.clear();
      pollfd stop[] = {{wake.get(), POLLIN, 0}};
      ::poll(stop, 1, kGatherMilliseconds);
    }
  }

  // Events were lost: every mount's thread is told (the hub's mutex held).
  void Overflowed() {
    for (const std::weak_ptr<Volume>& each : volumes) {
      const std::shared_ptr<Volume> volume = each.lock();
      if (!volume) continue;
      {
        const std::lock_guard lock(volume->mutex);
        volume->overflowed = true;
      }
      volume->changed.notify_one();
    }
  }
};

namespace {

using Hub = InotifySaveWatch::Hub;
using Volume = InotifySaveWatch::Volume;
using State = InotifySaveWatch::State;
using News = InotifySaveWatch::News;
using Way = InotifySaveWatch::Way;
using Options = InotifySaveWatch::Options;

// What the items of a mount's thread share.
struct Mount {
  Hub& hub;
  const std::shared_ptr<Volume>& volume;
  const Options& options;
  int Watch(const std::string& folder, std::uint32_t flags, std::uint64_t item,
            std::vector<std::string> names) {
    return hub.Watch(folder, flags, {volume, item, std::move(names)});
  }
};

// One followed item, as its mount's thread follows it.
class Work {
 public:
  Work(Mount& mount, std::shared_ptr<State> state, std::string path)
      : mount_(mount), state_(std::move(state)), path_(std::move(path)) {}
  virtual ~Work() = default;
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;
  virtual void Start(Clock::time_point now) = 0;
  virtual void Hear(const Heard& heard, Clock::time_point now) = 0;
  virtual void Overflowed(Clock::time_point now) = 0;
  // Does what is due by `now`; when it is next due, if ever without an event.
  virtual std::optional<Clock::time_point> Tick(Clock::time_point now) = 0;
  virtual void End() = 0;  // drops its watches

 protected:
  void Tell(News news, const std::string& path) {
    mount_.hub.Post(*mount_.volume, news, state_->id, path_, path);
  }
  // Events heard: the item is looked at once they are quiet.
  void Quiet(Clock::time_point now) {
    if (!quietUntil_) lookBy_ = now + kLongestWait;
    quietUntil_ = now + kQuiet;
  }
  bool QuietNow(Clock::time_point now) {
    if (!quietUntil_ || now < std::min(*quietUntil_, lookBy_)) return false;
    quietUntil_.reset();
    return true;
  }
  std::optional<Clock::time_point> QuietAt() const {
    if (!quietUntil_) return std::nullopt;
    return std::min(*quietUntil_, lookBy_);
  }
  static std::optional<Clock::time_point> Earlier(std::optional<Clock::time_point> a,
                                                  std::optional<Clock::time_point> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
  }

  Mount& mount_;
  std::shared_ptr<State> state_;
  const std::string path_;

 private:
  std::optional<Clock::time_point> quietUntil_;
  Clock::time_point lookBy_;
};

// A file: its folder's events for its name wake a look; a link is followed to its file, and the
// folder of that file watched beside the link's own, where the link may be pointed elsewhere.
class FileWork final : public Work {
 public:
  using Work::Work;

  void Start(Clock::time_point now) override {
    // Watched before the first look, so that no save falls between the two.
    const Way first = Watch();
    look_.Look(*mount_.options.files);
    state_->way = first;
    nextLook_ = now + mount_.options.lookEvery;
  }

  void Hear(const Heard& heard, Clock::time_point now) override {
    const bool gone = (heard.mask & kFolderGone) != 0;
    if (gone && heard.watch != folder_ && heard.watch != target_) return;  // an earlier watch's
    Quiet(now);
    const bool own = !gone && heard.watch == folder_ && heard.name == watched_.name;
    // A link made, removed or pointed elsewhere: the folder of the file it names now.
    if (own && (watched_.link || Resolve(path_).link)) {
      state_->way = Watch();
      nextLook_ = now + mount_.options.lookEvery;
    } else if (gone) {
      Unwatch();
      looking_ = true;
      nextLook_ = now + mount_.options.lookEvery;
      state_->way = Way::Looks;
    }
  }

  void Overflowed(Clock::time_point now) override { Quiet(now); }

  std::optional<Clock::time_point> Tick(Clock::time_point now) override {
    bool lookNow = QuietNow(now);
    if (looking_ && now >= nextLook_) {
      // Notifications again once the folder is back.
      if (folder_ < 0 && !mount_.options.looksOnly) state_->way = Watch();
      nextLook_ = now + mount_.options.lookEvery;
      lookNow = true;
    }
    if (lookNow && look_.Look(*mount_.options.files)) Tell(News::Saved, path_);
    return Earlier(QuietAt(), looking_ ? std::optional(nextLook_) : std::nullopt);
  }

  void End() override { Unwatch(); }

 private:
  // Notifications where the folders give them; looks where one gives none or cannot be watched.
  Way Watch() {
    Unwatch();
    watched_ = Resolve(path_);
    bool watching = false;
    if (!mount_.options.looksOnly) {
      folder_ = mount_.Watch(watched_.folder, 0, state_->id, {watched_.name});
      watching = folder_ >= 0;
      if (watching && !watched_.targetFolder.empty()) {
        target_ = mount_.Watch(watched_.targetFolder, 0, state_->id, {watched_.targetName});
        watching = target_ >= 0;
      }
      if (!watching) Unwatch();
    }
    looking_ = !watching || !TellsOfEveryWrite(watched_.folder) ||
               (!watched_.targetFolder.empty() && !TellsOfEveryWrite(watched_.targetFolder));
    return looking_ ? Way::Looks : Way::Notifications;
  }

  void Unwatch() {
    for (int* watch : {&folder_, &target_}) {
      if (*watch >= 0) mount_.hub.Unwatch(*watch, state_->id);
      *watch = -1;
    }
  }

  SaveLook look_{path_};
  Watched watched_;
  int folder_ = -1;  // the watches of the path's folder and of its link's file's
  int target_ = -1;
  bool looking_ = true;  // every options.lookEvery
  Clock::time_point nextLook_;
};

// A tree: a watch on each folder not left out, the folders known by their paths below the root
// ("" the root itself). A folder that appears is watched, then listed; one that goes, with what
// was below it, is forgotten.
class TreeWork final : public Work {
 public:
  TreeWork(Mount& mount, std::shared_ptr<State> state, const Followed& followed)
      : Work(mount, std::move(state), followed.path),
        exclusions_(followed.exclusions, /*ignoreCase=*/false) {}

  void Start(Clock::time_point now) override { SetUp(now, false); }

  void Hear(const Heard& heard, Clock::time_point now) override {
    const auto known = folders_.find(heard.watch);
    if (known == folders_.end()) return;  // a watch forgotten since
    const std::string folder = known->second;
    if ((heard.mask & kFolderGone) != 0) {
      if (folder.empty()) {
        Lost(now);
      } else if ((heard.mask & (IN_IGNORED | IN_UNMOUNT)) != 0) {
        // Removed or moved away: the parent's event forgot it already, unless that was lost.
        Forget(folder);
      }
      return;
    }
    if (heard.name.empty()) return;
    const std::string below = Join(folder, heard.name);
    if ((heard.mask & IN_ISDIR) != 0) {
      // A folder renamed is one gone and one come: its files are new at their new paths.
      if ((heard.mask & (IN_DELETE | IN_MOVED_FROM | IN_CREATE | IN_MOVED_TO)) != 0) {
        Forget(below);
      }
      if ((heard.mask & (IN_CREATE | IN_MOVED_TO)) != 0 &&
          !exclusions_.LeavesOutFolder(heard.name)) {
        Add(below, now, true);
      }
      return;
    }
    if ((heard.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) return;  // copies stay: nothing to do
    if (exclusions_.LeavesOutFile(heard.name)) return;
    pending_.insert(below);
    Quiet(now);
  }

  void Overflowed(Clock::time_point now) override {
    // Watches for the folders made meanwhile, none for those gone; the program looks at the rest.
    std::unordered_map<int, std::string> before = std::move(folders_);
    folders_.clear();
    paths_.clear();
    unwatched_.clear();
    const bool there = Add("", now, false);
    for (const auto& [watch, folder] : before) {
      if (folders_.count(watch) == 0) mount_.hub.Unwatch(watch, state_->id);
    }
    if (there) {
      changed_ = true;
    } else {
      Lost(now);
    }
  }

  std::optional<Clock::time_point> Tick(Clock::time_point now) override {
    if (QuietNow(now)) {
      for (const std::string& below : pending_) {
        // Only what is still a regular file then: not a link, nor a temporary renamed away.
        const std::string path = Join(path_, below);
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode)) Tell(News::Saved, path);
      }
      pending_.clear();
    }
    std::optional<Clock::time_point> next = QuietAt();
    if (!there_) {
      if (now >= nextLook_) SetUp(now, true);
      if (!there_) return Earlier(next, nextLook_);
    }
    const bool partly = !tells_ || !unwatched_.empty();
    if (partly && now >= nextAll_) {
      std::vector<std::string> again;
      again.swap(unwatched_);
      for (const std::string& folder : again) Add(folder, now, false);
      changed_ = true;
      nextAll_ = now + mount_.options.shortEvery;
    }
    if (shortOfWatches_ && !toldShort_) {
      toldShort_ = true;
      Tell(News::WatchesShort, path_);
    }
    if (changed_) {
      changed_ = false;
      Tell(News::TreeChanged, path_);
    }
    if (!tells_ || !unwatched_.empty()) next = Earlier(next, nextAll_);
    return next;
  }

  void End() override { Forget(""); }

 private:
  // Watches the root and every folder below it; `changed` when the tree came (back) since.
  void SetUp(Clock::time_point now, bool changed) {
    nextLook_ = now + mount_.options.lookEvery;
    nextAll_ = now + mount_.options.shortEvery;
    struct stat root {};
    there_ = ::stat(path_.c_str(), &root) == 0 && S_ISDIR(root.st_mode) && Add("", now, false);
    tells_ = there_ && !mount_.options.looksOnly && TellsOfEveryWrite(path_);
    state_->way = there_ && tells_ && paths_.count("") != 0 ? Way::Notifications : Way::Looks;
    if (there_ && changed) changed_ = true;
  }

  // The root is gone (removed, moved away, unmounted): looked for every few seconds.
  void Lost(Clock::time_point now) {
    Forget("");
    there_ = false;
    nextLook_ = now + mount_.options.lookEvery;
    state_->way = Way::Looks;
  }

  // Watches `top` and every folder below it that the exclusions leave in, each before it is
  // listed, so that nothing made meanwhile is missed; with `tell`, every file in them is new.
  // False when `top` is not there.
  bool Add(const std::string& top, Clock::time_point now, bool tell) {
    std::vector<std::string> folders{top};
    bool there = true;
    while (!folders.empty() && !mount_.volume->stopping) {
      const std::string folder = std::move(folders.back());
      folders.pop_back();
      const std::string path = folder.empty() ? path_ : Join(path_, folder);
      // Never through a link below the root; the root itself is where the user's path leads.
      const std::uint32_t flags = folder.empty() ? 0 : IN_DONT_FOLLOW;
      const int watch =
          mount_.options.looksOnly ? -EBADF : mount_.Watch(path, flags, state_->id, {});
      if (watch == -ENOENT || watch == -ENOTDIR) {
        if (folder == top) there = false;
        continue;
      }
      if (watch < 0) {
        // No watch left for the user (ENOSPC), or none to be had: looked at now and then. A
        // folder the user may not read: the program finds what it can.
        if (watch == -ENOSPC || watch == -EBADF || watch == -ENOMEM) {
          shortOfWatches_ = shortOfWatches_ || watch == -ENOSPC;
          if (!mount_.options.looksOnly) unwatched_.push_back(folder);
        }
        changed_ = true;
        continue;
      }
      Know(watch, folder);
      List(path, folder, folders, now, tell);
    }
    return there;
  }

  void Know(int watch, const std::string& folder) {
    if (const auto earlier = folders_.find(watch); earlier != folders_.end()) {
      paths_.erase(earlier->second);
    }
    if (const auto other = paths_.find(folder); other != paths_.end() && other->second != watch) {
      folders_.erase(other->second);
      mount_.hub.Unwatch(other->second, state_->id);
    }
    folders_[watch] = folder;
    paths_[folder] = watch;
  }

  void List(const std::string& path, const std::string& folder, std::vector<std::string>& folders,
            Clock::time_point now, bool tell) {
    const int opened = ::open(
        path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (folder.empty() ? 0 : O_NOFOLLOW));
    if (opened < 0) {
      if (errno != ENOENT && errno != ENOTDIR) changed_ = true;
      return;
    }
    DIR* const listing = ::fdopendir(opened);
    if (listing == nullptr) {
      ::close(opened);
      changed_ = true;
      return;
    }
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat found {};
        if (::fstatat(::dirfd(listing), entry->d_name, &found, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(found.st_mode) ? DT_DIR : S_ISREG(found.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_DIR && !exclusions_.LeavesOutFolder(name)) {
        folders.push_back(Join(folder, std::string(name)));
      } else if (type == DT_REG && tell && !exclusions_.LeavesOutFile(name)) {
        pending_.insert(Join(folder, std::string(name)));
        Quiet(now);
      }
    }
    ::closedir(listing);
  }

  // Drops the watches of `top` and of every folder below it.
  void Forget(const std::string& top) {
    for (auto at = paths_.lower_bound(top); at != paths_.end();) {
      const std::string& folder = at->first;
      const bool below = top.empty() || folder == top ||
                         (folder.size() > top.size() && folder.compare(0, top.size(), top) == 0 &&
                          folder[top.size()] == '/');
      if (!below) break;
      mount_.hub.Unwatch(at->second, state_->id);
      folders_.erase(at->second);
      at = paths_.erase(at);
    }
    std::erase_if(unwatched_, [&](const std::string& folder) {
      return top.empty() || folder == top || folder.rfind(top + '/', 0) == 0;
    });
  }

  Exclusions exclusions_;
  std::unordered_map<int, std::string> folders_;  // by watch
  std::map<std::string, int> paths_;              // the watches by folder, a folder's below it
  std::set<std::string> pending_;                 // files heard of, told once quiet
  std::vector<std::string> unwatched_;            // folders left without a watch
  bool there_ = false;
  bool tells_ = false;    // the file system tells of every write
  bool changed_ = false;  // the program is to be told the tree changed
  bool shortOfWatches_ = false;
  bool toldShort_ = false;
  Clock::time_point nextLook_;  // for the root while it is missing
  Clock::time_point nextAll_;   // the next TreeChanged while it cannot be followed whole
};

// A mount's thread: follows its items as their events, the clock and the watch say.
void RunVolume(const std::shared_ptr<Volume>& volume, const std::shared_ptr<Hub>& hub,
               const Options& options) {
  Volume& v = *volume;
  Mount mount{*hub, volume, options};
  std::map<std::uint64_t, std::unique_ptr<Work>> works;
  std::optional<Clock::time_point> wakeAt;
  for (;;) {
    std::vector<std::pair<Followed, std::shared_ptr<State>>> added;
    std::vector<std::uint64_t> dropped;
    std::deque<Heard> heard;
    bool overflowed = false;
    {
      std::unique_lock lock(v.mutex);
      const auto ready = [&] {
        return v.stopping || !v.added.empty() || !v.dropped.empty() || !v.heard.empty() ||
               v.overflowed;
      };
      if (wakeAt) {
        v.changed.wait_until(lock, *wakeAt, ready);
      } else {
        v.changed.wait(lock, ready);
      }
      if (v.stopping) break;
      added.swap(v.added);
      dropped.swap(v.dropped);
      heard.swap(v.heard);
      overflowed = std::exchange(v.overflowed, false);
    }
    Clock::time_point now = Clock::now();
    for (const std::uint64_t id : dropped) {
      if (const auto work = works.find(id); work != works.end()) {
        work->second->End();
        works.erase(work);
      }
    }
    for (auto& [followed, state] : added) {
      std::unique_ptr<Work> work;
      if (followed.tree) {
        work = std::make_unique<TreeWork>(mount, state, followed);
      } else {
        work = std::make_unique<FileWork>(mount, state, followed.path);
      }
      work->Start(now);
      works.emplace(state->id, std::move(work));
    }
    for (const Heard& each : heard) {
      if (v.stopping) break;
      if (const auto work = works.find(each.item); work != works.end()) {
        work->second->Hear(each, now);
      }
    }
    if (overflowed) {
      for (auto& [id, work] : works) work->Overflowed(now);
    }
    now = Clock::now();
    wakeAt.reset();
    for (auto& [id, work] : works) {
      if (v.stopping) break;
      if (const auto next = work->Tick(now)) wakeAt = wakeAt ? std::min(*wakeAt, *next) : *next;
    }
  }
  // The user's watches are few: those of items dropped with their mount go now, not with the
  // instance.
  for (auto& [id, work] : works) work->End();
  {
    const std::lock_guard lock(v.mutex);
    v.over = true;
  }
  v.ended.notify_all();
}

}  // namespace

InotifySaveWatch::InotifySaveWatch() : InotifySaveWatch(Options{}) {}

InotifySaveWatch::InotifySaveWatch(Options options)
    : options_(std::move(options)), hub_(std::make_shared<Hub>()) {
  if (!options_.files) options_.files = std::make_shared<PosixFiles>();
  hub_->beforeReading = options_.beforeReading;
  hub_->owner = this;
}

InotifySaveWatch::~InotifySaveWatch() {
  Stop();
  // A thread left looking finds nobody to tell.
  const std::lock_guard lock(hub_->mailbox);
  hub_->owner = nullptr;
}

void InotifySaveWatch::Follow(const std::vector<Followed>& items) {
  if (!hub_->reader.joinable() && hub_->instance) {
    hub_->stopping = false;
    try {
      // The thread holds only what is shared with it.
      hub_->reader = std::thread([hub = hub_] { hub->Read(); });
    } catch (const std::system_error&) {
      // No thread left: the items are looked at every few seconds, as their watches tell nothing.
    }
  }
  std::optional<std::vector<std::string>> mounts;
  std::map<std::string, Item> followed;
  std::map<std::shared_ptr<Volume>, std::vector<std::pair<Followed, std::shared_ptr<State>>>> added;
  for (const Followed& each : items) {
    if (followed.count(each.path) != 0) continue;
    if (const auto kept = followed_.find(each.path);
        kept != followed_.end() && kept->second.followed == each) {
      followed.emplace(each.path, std::move(kept->second));
      followed_.erase(kept);
      continue;
    }
    if (!mounts) mounts = MountPoints();
    Item item{each, std::make_shared<State>(++lastId_), MountOf(each.path, *mounts)};
    std::shared_ptr<Volume>& volume = volumes_[item.mount];
    if (!volume) {
      auto made = std::make_shared<Volume>(item.mount);
      try {
        // The thread holds only what is shared with it: it may outlive this object.
        made->thread =
            std::thread([made, hub = hub_, options = options_] { RunVolume(made, hub, options); });
      } catch (const std::system_error&) {
        volumes_.erase(item.mount);
        continue;  // no thread left: the item is copied at its interval alone
      }
      {
        const std::lock_guard lock(hub_->mutex);
        std::erase_if(hub_->volumes, [](const std::weak_ptr<Volume>& v) { return v.expired(); });
        hub_->volumes.push_back(made);
      }
      volume = std::move(made);
    }
    added[volume].emplace_back(each, item.state);
    followed.emplace(each.path, std::move(item));
  }
  // Those dropped, and the threads of mounts that hold nothing followed any more.
  std::map<std::shared_ptr<Volume>, std::vector<std::uint64_t>> dropped;
  for (const auto& [path, item] : followed_) {
    if (const auto volume = volumes_.find(item.mount); volume != volumes_.end()) {
      dropped[volume->second].push_back(item.state->id);
    }
  }
  followed_ = std::move(followed);
  for (auto& [volume, ids] : dropped) {
    const std::lock_guard lock(volume->mutex);
    volume->dropped.insert(volume->dropped.end(), ids.begin(), ids.end());
  }
  for (auto& [volume, each] : added) {
    const std::lock_guard lock(volume->mutex);
    for (auto& one : each) volume->added.push_back(std::move(one));
  }
  for (auto at = volumes_.begin(); at != volumes_.end();) {
    const std::shared_ptr<Volume>& volume = at->second;
    const bool used = std::any_of(followed_.begin(), followed_.end(),
                                  [&](const auto& item) { return item.second.mount == at->first; });
    if (used) {
      volume->changed.notify_one();
      ++at;
      continue;
    }
    {
      const std::lock_guard lock(volume->mutex);
      volume->stopping = true;
      volume->toldToEnd = Clock::now();
    }
    volume->changed.notify_one();
    leaving_.push_back(volume);
    at = volumes_.erase(at);
  }
  Reap(false);
}

void InotifySaveWatch::Stop() {
  followed_.clear();
  for (auto& [mount, volume] : volumes_) {
    {
      const std::lock_guard lock(volume->mutex);
      volume->stopping = true;
      volume->toldToEnd = Clock::now();
    }
    volume->changed.notify_one();
    leaving_.push_back(std::move(volume));
  }
  volumes_.clear();
  if (hub_->reader.joinable()) {
    // The reading thread never waits on a file system: it ends at once.
    hub_->stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(hub_->wake.get(), &one, sizeof one);
    hub_->reader.join();
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(hub_->wake.get(), &count, sizeof count);
  }
  Reap(true);
  // Who listened to what holds the mounts' threads' shares: a thread left to itself keeps its
  // own.
  const std::lock_guard lock(hub_->mutex);
  for (const auto& [watch, listeners] : hub_->listeners)
    ::inotify_rm_watch(hub_->instance.get(), watch);
  hub_->listeners.clear();
  hub_->volumes.clear();
}

InotifySaveWatch::Way InotifySaveWatch::WayOf(const std::string& path) const {
  const auto item = followed_.find(path);
  return item == followed_.end() ? Way::Starting : item->second.state->way.load();
}

void InotifySaveWatch::Reap(bool wait) {
  std::vector<std::shared_ptr<Volume>> running;
  for (auto& volume : leaving_) {
    std::unique_lock lock(volume->mutex);
    const auto over = [&] { return volume->over; };
    // A thread dropped a while ago has had its time already.
    if (wait ? volume->ended.wait_until(lock, volume->toldToEnd + kStopWait, over) : over()) {
      lock.unlock();
      volume->thread.join();
    } else if (wait) {
      lock.unlock();
      volume->thread.detach();  // it looks at a file system that does not answer
      abandoned_ = true;
    } else {
      running.push_back(std::move(volume));
    }
  }
  leaving_ = std::move(running);
}

void InotifySaveWatch::Told(News news, std::uint64_t id, const std::string& item,
                            const std::string& path) {
  // News on its way when the item was dropped are none.
  const auto followed = followed_.find(item);
  if (followed == followed_.end() || followed->second.state->id != id) return;
  const auto& tell = news == News::Saved         ? saved_
                     : news == News::TreeChanged ? treeChanged_
                                                 : watchesShort_;
  if (tell) tell(path);
}

}  // namespace kestrovane::qt
