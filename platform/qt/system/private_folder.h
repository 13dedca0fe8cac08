#pragma once

#include <string>

#include "system/unique_fd.h"

namespace kestrovane::qt {

// Where the program's own folder may be: the session's runtime folder ($XDG_RUNTIME_DIR, empty
// when unset), the root of the login manager's per-user runtime folders, and the user's cache.
struct ProgramFolderPlaces {
  std::string runtime;
  std::string userRuntimeRoot = "/run/user";
  std::string cache;
};

// The folder of the program's own where later starts meet the running program and copies for
// viewing go: `kestrovane` in the session's runtime folder when it is the user's alone (0700); else
// in /run/user/<uid> when that is, so that a start from cron, which has no $XDG_RUNTIME_DIR, finds
// the program the session started; else in the user's cache. Never in a folder that other users
// share, such as /tmp. Made 0700 when missing; empty when it cannot be made or is not the user's
// alone.
std::string ProgramFolder(const ProgramFolderPlaces& places);

// Opens `folder` for the program's own use: its parent must be the user's and writable by nobody
// else (followed if a link: the user named it), and `folder` itself, opened from the parent's
// descriptor without following a link, must be the user's own with no access for anyone else. With
// `make`, the missing folder is made 0700 first (and the parent too, as a user's cache may be
// missing). Whatever is then done through the descriptor stays in that folder, even if a name on
// the way is swapped meanwhile. None, with errno set (EACCES for a folder not the user's own), when
// it cannot.
UniqueFd OpenPrivateFolder(const std::string& folder, bool make);

// Opens the level `name` below the checked folder `parent` as OpenPrivateFolder does.
UniqueFd OpenPrivateLevel(int parent, const std::string& name, bool make);

}  // namespace kestrovane::qt
