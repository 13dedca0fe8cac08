#include "system/folder_change_save_watch.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "backup/exclusions.h"
#include "system/folder_files.h"
#include "system/long_path.h"
#include "system/message_window.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kClassName[] = L"KestrovaneSaveWatch";
constexpr UINT kNews = WM_APP + 1;  // news wait in the mailbox

// What a save changes in a folder: a name (a temporary renamed over the file, the file removed
// and made anew), the size, or the time of the last write; in a tree also a folder's name (one
// made or moved in).
constexpr DWORD kFileChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr DWORD kTreeChanges = kFileChanges | FILE_NOTIFY_CHANGE_DIR_NAME;

// A save is several changes in a row (truncated, written, its time set): the look waits for them
// to be quiet this long, but no longer than kLongestWait after the first, so that a file written
// for minutes is still seen saved as it goes.
constexpr DWORD kQuietMilliseconds = 100;
constexpr DWORD kLongestWait = 1000;

// What the system keeps of a file's folder's changes between two reads: beyond it they
// overflow (the file is then told saved).
constexpr DWORD kFileBufferBytes = 4 * 1024;

// A thread only waits and reads stamps: a small stack each.
constexpr SIZE_T kThreadStack = 256 * 1024;

enum class News { Saved, TreeChanged };

// Whether `when` has come by `now`, on the tick count that wraps every 49 days.
bool Reached(DWORD now, DWORD when) {
  return static_cast<LONG>(now - when) >= 0;
}

std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || (folder.back() != L'\\' && folder.back() != L'/')) folder += L'\\';
  return folder;
}

bool FolderIsThere(const std::wstring& folder) {
  const DWORD kind = GetFileAttributesW(folder.c_str());
  return kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The network volume of a path in the long form ("\\?\UNC\server\share\", or the drive letter of
// a mapped drive), in lower case; empty on this computer's own disks.
std::wstring NetworkVolumeOf(const std::wstring& path) {
  std::wstring volume;
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kDrive = L"\\\\?\\";
  if (path.compare(0, kUnc.size(), kUnc) == 0) {
    // The server and the share.
    std::size_t end = path.find(L'\\', kUnc.size());
    if (end != std::wstring::npos) end = path.find(L'\\', end + 1);
    volume = path.substr(0, end);
  } else if (path.compare(0, kDrive.size(), kDrive) == 0 && path.size() >= kDrive.size() + 2 &&
             path[kDrive.size() + 1] == L':') {
    const std::wstring root = path.substr(kDrive.size(), 2) + L'\\';
    if (GetDriveTypeW(root.c_str()) == DRIVE_REMOTE) volume = root;
  }
  if (!volume.empty()) CharLowerBuffW(volume.data(), static_cast<DWORD>(volume.size()));
  return volume;
}

}  // namespace

struct FolderChangeSaveWatch::Item {
  kestrovane::Followed followed;
  std::wstring folder;  // the folder read, as the system calls take it, with its separator
  std::wstring name;    // a file's name in it; empty for a tree
  bool remote = false;
  bool dropped = false;  // under the mailbox's lock
};

struct FolderChangeSaveWatch::Mailbox {
  struct Note {
    std::shared_ptr<Item> item;
    News news;
    std::string path;
  };

  Mailbox() { InitializeCriticalSection(&lock); }
  ~Mailbox() { DeleteCriticalSection(&lock); }
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // From a waiter's thread: nothing once the item was dropped or the watch has gone.
  void Post(const std::shared_ptr<Item>& item, News news, std::string path) {
    EnterCriticalSection(&lock);
    if (window && !item->dropped) {
      if (notes.empty()) PostMessageW(window, kNews, 0, 0);
      notes.push_back({item, news, std::move(path)});
    }
    LeaveCriticalSection(&lock);
  }
  std::vector<Note> Take() {
    EnterCriticalSection(&lock);
    std::vector<Note> taken = std::move(notes);
    notes.clear();
    LeaveCriticalSection(&lock);
    return taken;
  }
  void Close() {
    EnterCriticalSection(&lock);
    window = nullptr;
    notes.clear();
    LeaveCriticalSection(&lock);
  }

  CRITICAL_SECTION lock;
  HWND window = nullptr;
  std::vector<Note> notes;  // in the order they were seen
};

namespace {

// One item as its waiter's thread follows it. It stays in place while a read is under way, which
// writes into its buffer and its OVERLAPPED.
class Watched {
 public:
  using Item = FolderChangeSaveWatch::Item;
  using Mailbox = FolderChangeSaveWatch::Mailbox;
  using Options = FolderChangeSaveWatch::Options;

  // `looksOnly`: no read, the looks alone.
  Watched(std::shared_ptr<Item> item, std::shared_ptr<Mailbox> mailbox, const Options& options,
          FolderFiles& files, bool looksOnly)
      : item_(std::move(item)),
        mailbox_(std::move(mailbox)),
        options_(options),
        looksOnly_(looksOnly),
        files_(files),
        look_(item_->followed.path),
        exclusions_(item_->followed.exclusions, /*ignoreCase=*/true),
        buffer_((Tree() ? options.treeBufferBytes : kFileBufferBytes) / sizeof(DWORD)) {
    overlapped_.hEvent = event_.Get();
  }
  ~Watched() { Close(); }
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched&) = delete;

  const std::shared_ptr<Item>& item() const { return item_; }
  // The event to wait on while a read is under way; none otherwise.
  HANDLE Waiting() const { return reading_ ? event_.Get() : nullptr; }
  bool Completed() const { return reading_ && HasOverlappedIoCompleted(&overlapped_); }

  void Start(DWORD now) {
    if (Tree()) {
      there_ = FolderIsThere(item_->folder);
      if (there_) rootFinal_ = FinalPath(item_->folder.substr(0, item_->folder.size() - 1), true);
    } else {
      look_.Look(files_);
    }
    Open();
    nextLook_ = now + options_.lookEvery;
    nextTree_ = now + options_.treeEvery;
  }

  // The changes read: files to look at once quiet, or an overflow.
  void Read(DWORD now) {
    DWORD bytes = 0;
    const bool read = GetOverlappedResult(folder_.Get(), &overlapped_, &bytes, FALSE) != 0;
    const DWORD error = read ? ERROR_SUCCESS : GetLastError();
    reading_ = false;
    if (!read && error != ERROR_NOTIFY_ENUM_DIR) {
      // The folder went (removed, its share lost): tried again with the looks.
      Close();
      if (Tree()) there_ = false;
      return;
    }
    if (!read || bytes == 0) {
      Tell(Tree() ? News::TreeChanged : News::Saved, item_->followed.path);
      if (!Tree()) look_.Look(files_);
    } else {
      Heard(bytes, now);
    }
    Issue();
  }

  // Whatever is due by `now`; then when this item wants its next turn.
  DWORD Turn(DWORD now) {
    if (quiet_ && Reached(now, quietAt_)) {
      quiet_ = false;
      if (Tree()) {
        std::vector<std::pair<std::wstring, bool>> pending;
        pending.swap(pending_);
        for (const auto& [below, appeared] : pending) Settled(below, appeared);
      } else if (look_.Look(files_)) {
        Tell(News::Saved, item_->followed.path);
      }
    }
    if (Reached(now, nextLook_)) {
      nextLook_ = now + options_.lookEvery;
      LookAgain();
    }
    if (Tree() && (item_->remote || looksOnly_) && Reached(now, nextTree_)) {
      nextTree_ = now + options_.treeEvery;
      if (there_) Tell(News::TreeChanged, item_->followed.path);
    }
    DWORD next = nextLook_;
    if (quiet_ && static_cast<LONG>(quietAt_ - next) < 0) next = quietAt_;
    if (Tree() && (item_->remote || looksOnly_) && static_cast<LONG>(nextTree_ - next) < 0) {
      next = nextTree_;
    }
    return next;
  }

 private:
  bool Tree() const { return item_->followed.tree; }

  void Open() {
    if (looksOnly_ || folder_) return;
    folder_.Reset(CreateFileW(item_->folder.c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED,
                              nullptr));
    Issue();
  }

  void Issue() {
    if (!folder_) return;
    reading_ = ReadDirectoryChangesW(folder_.Get(), buffer_.data(),
                                     static_cast<DWORD>(buffer_.size() * sizeof(DWORD)), Tree(),
                                     Tree() ? kTreeChanges : kFileChanges, nullptr, &overlapped_,
                                     nullptr) != 0;
    if (!reading_) folder_.Reset();
  }

  // Only the issuing thread may cancel its read (CancelIo): it waits here for the read to end,
  // which writes no more into the buffer then.
  void Close() {
    if (reading_) {
      CancelIo(folder_.Get());
      DWORD bytes = 0;
      GetOverlappedResult(folder_.Get(), &overlapped_, &bytes, TRUE);
      reading_ = false;
    }
    folder_.Reset();
  }

  void LookAgain() {
    if (Tree()) {
      if (folder_) return;
      // The tree missing, or no notifications to be had: come back, it changed meanwhile.
      const bool there = FolderIsThere(item_->folder);
      if (there && !there_) {
        rootFinal_ = FinalPath(item_->folder.substr(0, item_->folder.size() - 1), true);
        Tell(News::TreeChanged, item_->followed.path);
      }
      there_ = there;
      if (there) Open();
      return;
    }
    // A file's folder read is let go and made anew at each look: a folder removed while it is
    // open goes only once it is closed, and need not end the read (Wine keeps such a folder and
    // tells nothing, where Windows ends the read and fails the folder's attributes). The look
    // after it sees what changed meanwhile.
    Close();
    if (FolderIsThere(item_->folder)) Open();
    if (look_.Look(files_)) Tell(News::Saved, item_->followed.path);
  }

  void Heard(DWORD bytes, DWORD now) {
    const auto* at = reinterpret_cast<const BYTE*>(buffer_.data());
    const BYTE* const end = at + bytes;
    bool any = false;
    while (static_cast<std::size_t>(end - at) >= offsetof(FILE_NOTIFY_INFORMATION, FileName)) {
      const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
      const std::wstring name(change->FileName, change->FileNameLength / sizeof(WCHAR));
      const DWORD action = change->Action;
      if (Tree()) {
        // A file removed or renamed away leaves its copies as they are: nothing to do.
        if (action == FILE_ACTION_ADDED || action == FILE_ACTION_RENAMED_NEW_NAME) {
          Pending(name, true);
          any = true;
        } else if (action == FILE_ACTION_MODIFIED) {
          Pending(name, false);
          any = true;
        }
      } else if (lstrcmpiW(name.c_str(), item_->name.c_str()) == 0) {
        any = true;
      }
      if (change->NextEntryOffset == 0) break;
      at += change->NextEntryOffset;
    }
    if (!any) return;
    if (!quiet_) firstAt_ = now;
    quiet_ = true;
    quietAt_ = now + kQuietMilliseconds;
    if (static_cast<LONG>(quietAt_ - (firstAt_ + kLongestWait)) > 0)
      quietAt_ = firstAt_ + kLongestWait;
  }

  void Pending(const std::wstring& below, bool appeared) {
    for (auto& [known, appearedBefore] : pending_) {
      if (known != below) continue;
      appearedBefore = appearedBefore || appeared;
      return;
    }
    pending_.emplace_back(below, appeared);
  }

  // A path below the tree that changed, now quiet: told when it is a regular file left in; a
  // folder that appeared tells every file in it.
  void Settled(const std::wstring& below, bool appeared) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t cut = below.find(L'\\', start);
      const std::wstring name = below.substr(start, cut - start);
      const std::wstring path = item_->folder + below.substr(0, cut);
      const DWORD kind = GetFileAttributesW(path.c_str());
      if (kind == INVALID_FILE_ATTRIBUTES || (kind & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
      const bool folder = (kind & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (cut == std::wstring::npos) {
        if (!folder) {
          if (!exclusions_.LeavesOutFile(Narrow(name))) TellFile(below);
        } else if (appeared && !exclusions_.LeavesOutFolder(Narrow(name))) {
          List(below);
        }
        return;
      }
      if (!folder || exclusions_.LeavesOutFolder(Narrow(name))) return;
      start = cut + 1;
    }
  }

  // Every file in the folder `below` the tree and in its folders, never through a link.
  void List(const std::wstring& top) {
    std::vector<std::wstring> folders{top};
    while (!folders.empty()) {
      const std::wstring folder = std::move(folders.back());
      folders.pop_back();
      WIN32_FIND_DATAW found{};
      ScopedFind search(FindFirstFileW((item_->folder + folder + L"\\*").c_str(), &found));
      if (!search) continue;
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
          continue;
        }
        const std::wstring below = folder + L'\\' + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          if (!exclusions_.LeavesOutFolder(Narrow(name))) folders.push_back(below);
        } else if (!exclusions_.LeavesOutFile(Narrow(name))) {
          TellFile(below);
        }
      } while (FindNextFileW(search.Get(), &found));
    }
  }

  void TellFile(const std::wstring& below) {
    const std::wstring system = item_->folder + below;
    // Not a link, nor a Unix link seen through Wine; nor reached through a link to a folder
    // elsewhere (the system reaches it at another path than the tree's own with its path below).
    if (!files_.IsRegularFile(Narrow(system))) return;
    if (!rootFinal_.empty()) {
      const std::wstring final = FinalPath(system);
      if (final.empty() ||
          lstrcmpiW(final.c_str(), (WithSeparator(rootFinal_) + below).c_str()) != 0) {
        return;
      }
    }
    std::string told = item_->followed.path;
    if (told.empty() || (told.back() != '\\' && told.back() != '/')) told += '\\';
    Tell(News::Saved, told + Narrow(below));
  }

  void Tell(News news, std::string path) { mailbox_->Post(item_, news, std::move(path)); }

  std::shared_ptr<Item> item_;
  std::shared_ptr<Mailbox> mailbox_;
  const Options& options_;
  const bool looksOnly_;
  FolderFiles& files_;
  SaveLook look_;
  Exclusions exclusions_;
  ScopedFile folder_;
  ScopedHandle event_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  OVERLAPPED overlapped_{};
  std::vector<DWORD> buffer_;  // DWORD-aligned, as the records are
  bool reading_ = false;
  bool there_ = false;      // a tree's root, as last seen
  std::wstring rootFinal_;  // where the system reaches the tree's root; empty: cannot tell
  // Paths below a tree that changed, waiting to be quiet; true for one that appeared.
  std::vector<std::pair<std::wstring, bool>> pending_;
  bool quiet_ = false;  // a change waits to be quiet
  DWORD firstAt_ = 0;
  DWORD quietAt_ = 0;
  DWORD nextLook_ = 0;
  DWORD nextTree_ = 0;
};

}  // namespace

struct FolderChangeSaveWatch::Waiter {
  Waiter(std::wstring network, std::shared_ptr<Mailbox> box, Options given)
      : volume(std::move(network)), mailbox(std::move(box)), options(given) {
    InitializeCriticalSection(&lock);
  }
  ~Waiter() { DeleteCriticalSection(&lock); }
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  void Run();
  // From the watch: follow `item` too (`add`) or no more; with none, end.
  void Tell(const std::shared_ptr<Item>& item, bool add) {
    EnterCriticalSection(&lock);
    if (!item) {
      stop = true;
    } else if (add) {
      wanted.push_back(item);
    } else {
      std::erase(wanted, item);
    }
    LeaveCriticalSection(&lock);
    SetEvent(wake.Get());
  }

  static DWORD WINAPI Main(void* parameter) {
    const std::shared_ptr<Waiter> self =
        std::move(*static_cast<std::shared_ptr<Waiter>*>(parameter));
    delete static_cast<std::shared_ptr<Waiter>*>(parameter);
    self->Run();
    return 0;
  }

  const std::wstring volume;  // empty for this computer's disks
  const std::shared_ptr<Mailbox> mailbox;
  const Options options;
  ScopedHandle wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  ScopedHandle thread;
  std::size_t count = 0;  // the watch's own count of its items
  CRITICAL_SECTION lock;
  // Under the lock: the items to follow, and whether to end.
  std::vector<std::shared_ptr<Item>> wanted;
  bool stop = false;
};

void FolderChangeSaveWatch::Waiter::Run() {
  FolderFiles files;
  std::vector<std::unique_ptr<Watched>> watched;
  std::vector<HANDLE> handles;
  for (;;) {
    EnterCriticalSection(&lock);
    const std::vector<std::shared_ptr<Item>> items = wanted;
    const bool ending = stop;
    LeaveCriticalSection(&lock);
    if (ending) return;
    std::erase_if(watched, [&](const std::unique_ptr<Watched>& one) {
      return std::find(items.begin(), items.end(), one->item()) == items.end();
    });
    DWORD now = GetTickCount();
    for (const std::shared_ptr<Item>& item : items) {
      const bool known = std::any_of(watched.begin(), watched.end(),
                                     [&](const auto& one) { return one->item() == item; });
      if (known) continue;
      // A thread waits on 63 reads at most: beyond them, on a network volume with more folders
      // followed, the looks alone, as a share needs them anyway.
      const bool looksOnly = options.looksOnly || watched.size() >= kFoldersPerThread;
      watched.push_back(std::make_unique<Watched>(item, mailbox, options, files, looksOnly));
      watched.back()->Start(now);
    }
    for (const auto& one : watched) {
      if (one->Completed()) one->Read(now);
    }
    DWORD next = now + INFINITE / 2;
    for (const auto& one : watched) {
      const DWORD wanting = one->Turn(now);
      if (static_cast<LONG>(wanting - next) < 0) next = wanting;
    }
    handles.assign(1, wake.Get());
    for (const auto& one : watched) {
      if (HANDLE waiting = one->Waiting()) handles.push_back(waiting);
    }
    now = GetTickCount();
    const LONG left = static_cast<LONG>(next - now);
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                           left > 0 ? static_cast<DWORD>(left) : 0);
  }
}

FolderChangeSaveWatch::FolderChangeSaveWatch(HINSTANCE instance)
    : FolderChangeSaveWatch(instance, Options{}) {}

FolderChangeSaveWatch::FolderChangeSaveWatch(HINSTANCE instance, Options options)
    : options_(options),
      window_(MessageWindow(instance, kClassName, &WindowProc, this)),
      mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->window = window_.Get();
}

FolderChangeSaveWatch::~FolderChangeSaveWatch() {
  // Nothing is posted from here on, whenever the threads end.
  mailbox_->Close();
  SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
  for (const auto& waiter : waiters_) waiter->Tell(nullptr, false);
  // One wait for all; a thread still held up by a share that stopped answering is left to itself
  // with the state it shares.
  const DWORD deadline = GetTickCount() + kStopWaitMilliseconds;
  for (const auto& waiter : waiters_) {
    if (!waiter->thread) continue;
    const auto left = static_cast<LONG>(deadline - GetTickCount());
    WaitForSingleObject(waiter->thread.Get(), left > 0 ? static_cast<DWORD>(left) : 0);
  }
}

void FolderChangeSaveWatch::Follow(const std::vector<kestrovane::Followed>& items) {
  for (auto at = followed_.begin(); at != followed_.end();) {
    const auto want = std::find_if(items.begin(), items.end(), [&](const auto& followed) {
      return followed.path == at->first;
    });
    if (want != items.end() && *want == at->second.item->followed) {
      ++at;
      continue;
    }
    // Dropped, or followed otherwise now (made a tree, other exclusions): followed anew.
    const std::shared_ptr<Item> item = at->second.item;
    const std::shared_ptr<Waiter> waiter = at->second.waiter;
    EnterCriticalSection(&mailbox_->lock);
    item->dropped = true;
    LeaveCriticalSection(&mailbox_->lock);
    waiter->Tell(item, false);
    --waiter->count;
    at = followed_.erase(at);
  }
  for (const kestrovane::Followed& followed : items) {
    const std::string& path = followed.path;
    if (followed_.count(path) != 0) continue;  // kept, or given twice
    auto item = std::make_shared<Item>();
    item->followed = followed;
    const std::wstring system = SystemPath(path);
    if (followed.tree) {
      item->folder = WithSeparator(system);
    } else {
      const std::size_t cut = system.find_last_of(L"\\/");
      item->folder = cut == std::wstring::npos ? std::wstring(L".\\") : system.substr(0, cut + 1);
      item->name = cut == std::wstring::npos ? system : system.substr(cut + 1);
    }
    const std::wstring volume = NetworkVolumeOf(item->folder);
    item->remote = !volume.empty();
    const std::shared_ptr<Waiter> waiter = WaiterFor(volume);
    if (!waiter) continue;  // no thread to be had: not followed
    waiter->Tell(item, true);
    ++waiter->count;
    followed_[path] = {item, waiter};
  }
  // A thread left with nothing ends.
  std::erase_if(waiters_, [](const std::shared_ptr<Waiter>& waiter) {
    if (waiter->count != 0) return false;
    waiter->Tell(nullptr, false);
    return true;
  });
}

std::shared_ptr<FolderChangeSaveWatch::Waiter> FolderChangeSaveWatch::WaiterFor(
    const std::wstring& volume) {
  for (const auto& waiter : waiters_) {
    // One thread for each network volume, however many folders of it are followed.
    if (waiter->volume == volume && (!volume.empty() || waiter->count < kFoldersPerThread)) {
      return waiter;
    }
  }
  auto waiter = std::make_shared<Waiter>(volume, mailbox_, options_);
  // The thread owns its waiter as much as this object does: it may outlive it.
  auto* owned = new std::shared_ptr<Waiter>(waiter);
  waiter->thread.Reset(CreateThread(nullptr, kThreadStack, &Waiter::Main, owned,
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!waiter->thread) {
    delete owned;
    return nullptr;
  }
  waiters_.push_back(waiter);
  return waiter;
}

void FolderChangeSaveWatch::Deliver() {
  for (const Mailbox::Note& note : mailbox_->Take()) {
    // Dropped after it was posted: no longer followed.
    if (note.item->dropped) continue;
    const auto& tell = note.news == News::Saved ? saved_ : treeChanged_;
    if (tell) tell(note.path);
  }
}

LRESULT CALLBACK FolderChangeSaveWatch::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
  if (message == kNews) {
    auto* self = reinterpret_cast<FolderChangeSaveWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) self->Deliver();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kestrovane::win32
