#include "system/folder_change_save_watch.h"

#include <set>
#include <utility>

#include "system/folder_files.h"
#include "system/long_path.h"
#include "system/message_window.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

constexpr wchar_t kClassName[] = L"KestrovaneSaveWatch";
constexpr UINT kSaved = WM_APP + 1;  // saves wait in the mailbox

// What a save changes in the folder: the name (a temporary renamed over the file, the file
// removed and made anew), the size, or the time of the last write.
constexpr DWORD kChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// A save is several changes in a row (truncated, written, its time set): the look waits for them
// to settle rather than seeing each.
constexpr DWORD kSettleMilliseconds = 100;

// A thread only reads stamps: a small stack each, as a user may follow many files.
constexpr SIZE_T kThreadStack = 256 * 1024;

struct ChangeNotificationTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { ::FindCloseChangeNotification(handle); }
};
using ScopedChangeNotification = Scoped<ChangeNotificationTraits>;

// The folder of the file at `path` (in the long form), with its trailing separator.
std::wstring FolderOf(const std::wstring& path) {
  const auto cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring(L".\\") : path.substr(0, cut + 1);
}

bool FolderIsThere(const std::wstring& folder) {
  const DWORD kind = GetFileAttributesW(folder.c_str());
  return kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

struct FolderChangeSaveWatch::Mailbox {
  Mailbox() { InitializeCriticalSection(&lock); }
  ~Mailbox() { DeleteCriticalSection(&lock); }
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // From a follower's thread: nothing once the follower was dropped or the watch has gone.
  void Post(const std::shared_ptr<Follower>& follower);
  std::vector<std::shared_ptr<Follower>> Take() {
    EnterCriticalSection(&lock);
    std::vector<std::shared_ptr<Follower>> taken = std::move(saves);
    saves.clear();
    LeaveCriticalSection(&lock);
    return taken;
  }
  void Close() {
    EnterCriticalSection(&lock);
    window = nullptr;
    saves.clear();
    LeaveCriticalSection(&lock);
  }

  CRITICAL_SECTION lock;
  HWND window = nullptr;
  std::vector<std::shared_ptr<Follower>> saves;  // in the order they were seen
};

struct FolderChangeSaveWatch::Follower {
  // On the follower's own thread until `stop` is set.
  void Run(const std::shared_ptr<Follower>& self);

  std::string path;     // as Follow was given it
  std::wstring folder;  // as the system calls take it
  bool looksOnly;
  DWORD lookMilliseconds;
  ScopedHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::shared_ptr<Mailbox> mailbox;
  bool dropped = false;  // under the mailbox's lock
};

void FolderChangeSaveWatch::Mailbox::Post(const std::shared_ptr<Follower>& follower) {
  EnterCriticalSection(&lock);
  if (window && !follower->dropped) {
    if (saves.empty()) PostMessageW(window, kSaved, 0, 0);
    saves.push_back(follower);
  }
  LeaveCriticalSection(&lock);
}

void FolderChangeSaveWatch::Follower::Run(const std::shared_ptr<Follower>& self) {
  FolderFiles files;
  SaveLook look(path);
  ScopedChangeNotification change;
  for (;;) {
    // An open notification keeps a removed folder from being made again: it goes with the folder,
    // and is tried again each time until the folder is back. Made anew, it has missed what
    // changed meanwhile, which the look after it sees.
    if (!FolderIsThere(folder)) {
      change.Reset();
    } else if (!change && !looksOnly) {
      change.Reset(FindFirstChangeNotificationW(folder.c_str(), FALSE, kChanges));
    }
    if (look.Look(files)) mailbox->Post(self);
    const HANDLE handles[] = {stop.Get(), change.Get()};
    const DWORD woke = WaitForMultipleObjects(change ? 2 : 1, handles, FALSE, lookMilliseconds);
    if (woke == WAIT_OBJECT_0) return;
    if (woke == WAIT_OBJECT_0 + 1) {
      // Asked again before the look, so that a change during the look fires it again.
      if (!FindNextChangeNotification(change.Get())) change.Reset();
      if (WaitForSingleObject(stop.Get(), kSettleMilliseconds) == WAIT_OBJECT_0) return;
    } else if (woke == WAIT_TIMEOUT) {
      // The notification is let go and made anew at each look: a folder removed while it is
      // open goes only once it is closed, and need not fire it (Wine keeps such a folder and
      // tells nothing, where Windows fires it and fails the folder's attributes).
      change.Reset();
    } else {
      // The wait itself failed: the notification goes, and the looks carry on without it.
      change.Reset();
      if (WaitForSingleObject(stop.Get(), lookMilliseconds) == WAIT_OBJECT_0) return;
    }
  }
}

FolderChangeSaveWatch::FolderChangeSaveWatch(HINSTANCE instance, bool looksOnly,
                                             DWORD lookMilliseconds)
    : looksOnly_(looksOnly),
      lookMilliseconds_(lookMilliseconds),
      window_(MessageWindow(instance, kClassName, &WindowProc, this)),
      mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->window = window_.Get();
}

FolderChangeSaveWatch::~FolderChangeSaveWatch() {
  // No thread posts from here on, whenever it ends.
  mailbox_->Close();
  SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
  for (auto& [path, followed] : followed_) SetEvent(followed.follower->stop.Get());
  // One wait for all; a thread still looking at a share that stopped answering is left to
  // itself with the state it shares.
  const DWORD deadline = GetTickCount() + kStopWaitMilliseconds;
  for (auto& [path, followed] : followed_) {
    if (!followed.thread) continue;
    const auto left = static_cast<LONG>(deadline - GetTickCount());
    WaitForSingleObject(followed.thread.Get(), left > 0 ? static_cast<DWORD>(left) : 0);
  }
}

void FolderChangeSaveWatch::Follow(const std::vector<kestrovane::Followed>& items) {
  std::set<std::string> wanted;
  for (const kestrovane::Followed& item : items) wanted.insert(item.path);
  for (auto followed = followed_.begin(); followed != followed_.end();) {
    if (wanted.count(followed->first) != 0) {
      ++followed;
      continue;
    }
    Drop(followed->second);
    followed = followed_.erase(followed);
  }
  for (const std::string& path : wanted) {
    if (followed_.count(path) != 0) continue;
    auto follower = std::make_shared<Follower>();
    follower->path = path;
    follower->folder = FolderOf(SystemPath(path));
    follower->looksOnly = looksOnly_;
    follower->lookMilliseconds = lookMilliseconds_;
    follower->mailbox = mailbox_;
    Followed& followed = followed_[path];
    followed.follower = follower;
    // The thread owns its follower as much as this object does: it may outlive it.
    auto* owned = new std::shared_ptr<Follower>(std::move(follower));
    followed.thread.Reset(CreateThread(nullptr, kThreadStack, &ThreadMain, owned,
                                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!followed.thread) delete owned;  // no thread to be had: the file is not followed
  }
}

void FolderChangeSaveWatch::Drop(Followed& followed) {
  EnterCriticalSection(&mailbox_->lock);
  followed.follower->dropped = true;
  LeaveCriticalSection(&mailbox_->lock);
  // Not waited for: it ends by itself, or waits on a share with nobody waiting on it.
  SetEvent(followed.follower->stop.Get());
}

DWORD WINAPI FolderChangeSaveWatch::ThreadMain(void* parameter) {
  const std::shared_ptr<Follower> follower =
      std::move(*static_cast<std::shared_ptr<Follower>*>(parameter));
  delete static_cast<std::shared_ptr<Follower>*>(parameter);
  follower->Run(follower);
  return 0;
}

void FolderChangeSaveWatch::Deliver() {
  for (const std::shared_ptr<Follower>& follower : mailbox_->Take()) {
    // Dropped after it posted: the file is no longer followed.
    if (follower->dropped || !saved_) continue;
    saved_(follower->path);
  }
}

LRESULT CALLBACK FolderChangeSaveWatch::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
  if (message == kSaved) {
    auto* self = reinterpret_cast<FolderChangeSaveWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) self->Deliver();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kestrovane::win32
