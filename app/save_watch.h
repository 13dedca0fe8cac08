#pragma once

#include <string>
#include <vector>

namespace kestrovane {

// What is followed for saves: a file, or a folder with every file in its tree.
struct Followed {
  std::string path;
  bool tree = false;
  // For a tree: the patterns (Exclusions, with the letter case of the system's names) of the
  // files left out, and of the folders not followed at all.
  std::string exclusions = {};
  friend bool operator==(const Followed&, const Followed&) = default;
};

// Tells the program when a file it copies on save has been saved. Each file is followed by its
// name in its folder, so that every way a program saves is seen: written in place, truncated and
// written again, removed and made anew, or written beside it and renamed over it. A tree is
// followed whole: a file made, saved, or renamed into it anywhere below, in subfolders made
// later too; never through a link, a junction or into a folder the exclusions leave out. The
// folders' change notifications wake a look at the file where the system gives them; where they
// cannot be had or trusted (a share, a FUSE mount, the folder gone) the file is looked at every
// few seconds as well (a tree every minute: WatchesShort). A look is a save when it finds the
// file with another size or time than the look before (SaveLook), so reading the file, the
// program's own copies and temporaries beside it and their removal are none. No look is made on
// the windows' thread, and a file system that stops answering holds up only the looks at it.
// The threads the watch runs do not grow with the number of files or folders followed. What it
// sees reaches the ProgramEvents on the windows' thread: FileSaved with the file's path (as
// given, or the tree's path as given with the file's path below it), TreeChanged when it lost
// track of a tree, WatchesShort when part of a tree can only be looked at now and then.
class SaveWatch {
 public:
  virtual ~SaveWatch() = default;
  // From now on follows `followed` and nothing else; what was followed already goes on with what
  // was last seen of it.
  virtual void Follow(const std::vector<Followed>& followed) = 0;
};

}  // namespace kestrovane
