#pragma once

#include <string>
#include <vector>

namespace kestrovane {

// Tells the program when a file it copies on save has been saved. Each file is followed by its
// name in its folder, so that every way a program saves is seen: written in place, truncated and
// written again, removed and made anew, or written beside it and renamed over it. The folder's
// change notifications wake a look at the file where the system gives them; where they cannot be
// had or trusted (a share, a FUSE mount, no watch left, the folder gone) the file is looked at
// every few seconds as well. A look is a save when it finds the file with another size or time than
// the look before (SaveLook), so reading the file, the program's own copies and temporaries beside
// it and their removal are none. No look is made on the windows' thread: a file system that stops
// answering holds up only the looks at it. Each save reaches ProgramEvents::FileSaved on the
// windows' thread, with the path as it was given.
class SaveWatch {
 public:
  virtual ~SaveWatch() = default;
  // From now on follows the files at `paths` and no others; a file followed already goes on
  // with what was last seen of it.
  virtual void Follow(const std::vector<std::string>& paths) = 0;
};

}  // namespace kestrovane
