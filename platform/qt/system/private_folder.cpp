#include "system/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/replacement_file.h"

namespace kestrovane::qt {
namespace {

constexpr const char* kOwnName = "kestrovane";

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Whether the folder open at `fd` is the user's and no one else may use it (`others` 077) or
// change what is in it (022).
bool OwnedAlone(int fd, mode_t others) {
  struct stat seen {};
  if (::fstat(fd, &seen) != 0) return false;
  if (S_ISDIR(seen.st_mode) && seen.st_uid == ::geteuid() && (seen.st_mode & others) == 0) {
    return true;
  }
  errno = EACCES;
  return false;
}

// A runtime folder counts only when it is the user's alone, as the login manager makes it: one
// left in the environment by `su`, or open to others, would hand this program to another user.
bool PrivateRuntimeFolder(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd && OwnedAlone(fd.get(), 077);
}

// As `mkdir -p`: the user's cache may not exist yet on a new account.
void MakeFolders(const std::string& path) {
  for (std::size_t cut = path.find('/', 1); cut != std::string::npos;
       cut = path.find('/', cut + 1)) {
    ::mkdir(path.substr(0, cut).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
}

}  // namespace

std::string ProgramFolder(const ProgramFolderPlaces& places) {
  std::string base;
  const std::string userRuntime =
      WithoutTrailingSlashes(places.userRuntimeRoot) + '/' + std::to_string(::geteuid());
  if (PrivateRuntimeFolder(places.runtime)) {
    base = places.runtime;
  } else if (PrivateRuntimeFolder(userRuntime)) {
    base = userRuntime;
  } else if (!places.cache.empty() && places.cache[0] == '/') {
    base = places.cache;
  } else {
    return {};
  }
  const std::string folder = WithoutTrailingSlashes(base) + '/' + kOwnName;
  return OpenPrivateFolder(folder, true) ? folder : std::string();
}

UniqueFd OpenPrivateFolder(const std::string& folder, bool make) {
  const std::string parentPath = FolderOf(folder);
  const std::string name = folder.substr(folder.rfind('/') + 1);
  UniqueFd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent && errno == ENOENT && make) {
    MakeFolders(parentPath);
    parent = UniqueFd(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!parent || !OwnedAlone(parent.get(), 022)) return UniqueFd();
  return OpenPrivateLevel(parent.get(), name, make);
}

UniqueFd OpenPrivateLevel(int parent, const std::string& name, bool make) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    errno = EINVAL;
    return UniqueFd();
  }
  UniqueFd fd(::openat(parent, name.c_str(), kFlags));
  if (!fd && errno == ENOENT && make) {
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) return UniqueFd();
    fd = UniqueFd(::openat(parent, name.c_str(), kFlags));
  }
  if (!fd) {
    // A link or a file where the folder should be: someone else's doing.
    if (errno == ELOOP || errno == ENOTDIR) errno = EACCES;
    return UniqueFd();
  }
  if (!OwnedAlone(fd.get(), 077)) return UniqueFd();
  return fd;
}

}  // namespace kestrovane::qt
