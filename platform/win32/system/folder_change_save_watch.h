#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/save_watch.h"
#include "backup/save_look.h"
#include "system/scoped_handle.h"

namespace kestrovane::win32 {

// Follows files and trees through ReadDirectoryChangesW, with few threads: each waits, with
// overlapped reads, on up to 63 folders at once (WaitForMultipleObjects takes 64 handles, one of
// them the thread's own wake-up); the folders on this computer's disks share such threads, and
// each network volume (GetDriveType: DRIVE_REMOTE) has one of its own, so that a share that stops
// answering holds up only the looks at its own items (beyond 63 folders of one share, the others
// are followed by the looks alone). A thread does all that touches the file
// system for its items, and alone issues and cancels their reads (CancelIo, as CancelIoEx came
// with Vista).
//
// A file is followed by its folder's changes (no subtree) for its name: once they are quiet a
// moment it is looked at (SaveLook), which tells a save from the program's own copies beside it.
// A tree is followed by its root with the subtree flag: a file made, written, or renamed into it
// anywhere below is told saved once quiet, if it is then a regular file that no exclusion leaves
// out, and lies in no folder left out nor behind a link or junction; a folder made or moved in is
// listed and each of its files told. When the changes overflowed the buffer (ERROR_NOTIFY_ENUM_DIR
// or a read of 0 bytes) a tree is told changed, a file saved. Where notifications cannot be
// trusted, on a network volume, a file is also looked at every `lookEvery` and a tree told
// changed every `treeEvery`. A folder missing (or removed while followed) is tried again every
// `lookEvery`; a tree that comes back is told changed, a file there again a save.
//
// What the threads see reaches the callbacks on the thread that made this object, from its
// message loop, through a message-only window of ours. An item dropped by Follow, and every item
// once this object goes, tells nothing more; the threads are told to end and waited for only
// briefly.
class FolderChangeSaveWatch final : public SaveWatch {
 public:
  // How long the destructor waits for the threads, all together.
  static constexpr DWORD kStopWaitMilliseconds = 1000;
  // Most folders one thread waits on.
  static constexpr std::size_t kFoldersPerThread = MAXIMUM_WAIT_OBJECTS - 1;

  struct Options {
    // Never ask for notifications, as on a share (for tests): looks and tree changes alone.
    bool looksOnly = false;
    DWORD lookEvery = kSaveLookMilliseconds;
    DWORD treeEvery = 60000;
    // What the system keeps of a tree's changes between two reads: beyond it they overflow, and
    // the tree is told changed. A share takes no more than 64 KB.
    DWORD treeBufferBytes = 32 * 1024;
  };

  explicit FolderChangeSaveWatch(HINSTANCE instance);
  FolderChangeSaveWatch(HINSTANCE instance, Options options);
  ~FolderChangeSaveWatch() override;
  FolderChangeSaveWatch(const FolderChangeSaveWatch&) = delete;
  FolderChangeSaveWatch& operator=(const FolderChangeSaveWatch&) = delete;

  // Who is told of each save (the path as Follow was given it, or a tree's with the file's path
  // below it), and of a tree that changed beyond what was told; none: dropped.
  void OnSaved(std::function<void(const std::string&)> saved) { saved_ = std::move(saved); }
  void OnTreeChanged(std::function<void(const std::string&)> changed) {
    treeChanged_ = std::move(changed);
  }
  void Follow(const std::vector<kestrovane::Followed>& items) override;
  // The threads running now (for tests: they do not grow with the items).
  std::size_t Threads() const { return waiters_.size(); }

  struct Mailbox;  // the way back to this object's window, closed when it goes
  struct Waiter;   // one thread's state, shared with the thread
  struct Item;     // one followed item's, shared with its waiter's thread

 private:
  struct Followed {
    std::shared_ptr<Item> item;
    std::shared_ptr<Waiter> waiter;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  std::shared_ptr<Waiter> WaiterFor(const std::wstring& volume);
  void Deliver();

  Options options_;
  std::function<void(const std::string&)> saved_;
  std::function<void(const std::string&)> treeChanged_;
  ScopedWindow window_;
  std::shared_ptr<Mailbox> mailbox_;
  std::map<std::string, Followed> followed_;  // by the path as given
  std::vector<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace kestrovane::win32
