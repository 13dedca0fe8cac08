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

// Follows each file on a thread of its own, so that a share that stops answering holds up only
// the looks at its files. The thread waits on the folder's change notification
// (FindFirstChangeNotificationW: a name, a size or a write time changed in the folder) and looks
// at the file's stamp each time it fires: the notification names no file, so the look is what
// tells a save from the program's own copies beside it. Besides, the file is looked at every
// `lookMilliseconds` wherever it is: a share need not tell of another computer's writes, and
// where no notification can be had (the folder missing or removed) the looks carry the saves
// alone. The notification is made anew at each of these looks, so that a folder removed is let go
// of and one made again is followed.
//
// Saves reach `saved` on the thread that made this object, from its message loop, through a
// message-only window of ours. A file dropped by Follow, and every file once this object goes,
// gives no more saves; their threads are told to end and are waited for only briefly.
class FolderChangeSaveWatch final : public SaveWatch {
 public:
  // How long the destructor waits for the threads, all together.
  static constexpr DWORD kStopWaitMilliseconds = 1000;

  // `looksOnly` makes no notification: the looks every `lookMilliseconds` alone, as where none
  // can be had (for tests).
  explicit FolderChangeSaveWatch(HINSTANCE instance, bool looksOnly = false,
                                 DWORD lookMilliseconds = kSaveLookMilliseconds);
  ~FolderChangeSaveWatch() override;
  FolderChangeSaveWatch(const FolderChangeSaveWatch&) = delete;
  FolderChangeSaveWatch& operator=(const FolderChangeSaveWatch&) = delete;

  // From now on each save goes to `saved` (none: dropped), with the path as Follow was given it.
  void OnSaved(std::function<void(const std::string&)> saved) { saved_ = std::move(saved); }
  void Follow(const std::vector<kestrovane::Followed>& items) override;

  struct Mailbox;   // the way back to this object's window, closed when it goes
  struct Follower;  // one file's thread's state, shared with the thread

 private:
  struct Followed {
    std::shared_ptr<Follower> follower;
    ScopedHandle thread;
  };

  static DWORD WINAPI ThreadMain(void* follower);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Drop(Followed& followed);
  void Deliver();

  bool looksOnly_;
  DWORD lookMilliseconds_;
  std::function<void(const std::string&)> saved_;
  ScopedWindow window_;
  std::shared_ptr<Mailbox> mailbox_;
  std::map<std::string, Followed> followed_;
};

}  // namespace kestrovane::win32
