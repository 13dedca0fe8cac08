#pragma once

#include <functional>

#include "backup/stop_token.h"

namespace kestrovane {

// Runs the backup away from the windows' thread, so that the tray and the window answer while a
// large file is copied.
class Background {
 public:
  virtual ~Background() = default;
  // Runs `work` on a thread of its own, then `done` on the windows' thread. The presenter starts
  // a second work before the first is done only when the first has stopped looking at its token
  // (its disk stopped answering): each has its own thread and its own token. The work is handed
  // the token that Stop raises, and hands it on to whatever may take long (the copy).
  virtual void Run(std::function<void(const StopToken&)> work, std::function<void()> done) = 0;
  // Runs a short look at the folder (`work`) on a thread of its own beside the work of Run, then
  // `done` on the windows' thread: the folder is looked at neither on the windows' thread nor
  // behind a copy that waits. The presenter starts no second look-up before the first is done.
  virtual void LookUp(std::function<void()> work, std::function<void()> done) = 0;
  // Stops every work under way, if any, and waits a short time (about 1.5 s) for it to end: a copy
  // is abandoned cleanly (no partial file at any name, the earlier copy intact), and its `done`
  // never runs, nor that of a look-up under way. A work still running then (its file system
  // stopped answering) is left to itself on its thread: the program is to end at once without
  // freeing what the work uses.
  virtual void Stop() = 0;
};

}  // namespace kestrovane
