#include "system/regular_file.h"

#include <fcntl.h>

namespace kestrovane::qt {

UniqueFd OpenRegularFile(const std::string& path, struct stat& opened) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return UniqueFd();
  // O_NONBLOCK in case the name changes hands between the look and the open.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return UniqueFd();
  return fd;
}

}  // namespace kestrovane::qt
