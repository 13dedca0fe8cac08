#include "system/posix_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "system/errno_result.h"

namespace kestrovane::qt {

FileStamp StampOf(const struct stat& seen) {
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  return FileStamp{seen.st_size,
                   seen.st_mtim.tv_sec * kNanosecondsPerSecond + seen.st_mtim.tv_nsec};
}

std::optional<FileStamp> PosixFiles::Stamp(const std::string& path) {
  // Through a link, as the copier reads the source and keeps its time in the copy.
  struct stat seen {};
  if (::stat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode)) return std::nullopt;
  return StampOf(seen);
}

std::vector<std::string> PosixFiles::Names(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(
      ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

bool PosixFiles::IsRegularFile(const std::string& path) {
  struct stat seen {};
  return ::lstat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode);
}

std::optional<CopyResult> PosixFiles::Remove(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return std::nullopt;
  return ResultOfErrno(errno);
}

}  // namespace kestrovane::qt
