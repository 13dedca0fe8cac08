#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/clock.h"
#include "backup/exclusions.h"
#include "backup/files.h"
#include "backup/stop_token.h"

namespace kestrovane {

// What a walk through a guarded folder's tree found.
struct TreeFiles {
  // The regular files, as paths below the folder, their parts joined by the walk's separator, in
  // no promised order.
  std::vector<std::string> files;
  bool stopped = false;  // the walk was stopped before its end: `files` holds part of the tree
};

// Every regular file in the tree at `root` (a folder's path ending in `separator`): in its
// subfolders too, but never through a link or a junction (FolderEntry::Kind::Other), never a
// file that `exclusions` leaves out nor anything in a folder they leave out, nor anything in a
// folder for which `skip` says true (given the folder's full path ending in `separator`: the
// copies' folder, which is never part of what is copied). With `copiesBeside` (the copies go
// beside each file; the day it is now), a file named as a copy of some file is left out, its
// original there or not: the copies of a deleted file stay and are never copies to copy again. A
// folder that cannot be read gives nothing. A tree deeper than any a system makes of its own (a
// loop of folders some system shows without a link's mark) is not followed further down.
TreeFiles FilesOfTree(Files& files, const std::string& root, char separator,
                      const Exclusions& exclusions,
                      const std::function<bool(const std::string& folder)>& skip,
                      const std::optional<LocalDateTime>& copiesBeside, const StopToken& stop);

// Of `paths` (full paths, each once, as a save watch names files of the tree at `root`), those
// FilesOfTree would find, as paths below the folder: regular files themselves, in folders neither
// the exclusions nor `skip` leave out, not named as copies when `copiesBeside`. A path outside the
// tree, or through a folder above the deepest followed, is none.
std::vector<std::string> FilesNamed(Files& files, const std::string& root, char separator,
                                    const Exclusions& exclusions,
                                    const std::function<bool(const std::string& folder)>& skip,
                                    const std::optional<LocalDateTime>& copiesBeside,
                                    const std::vector<std::string>& paths);

}  // namespace kestrovane
