#include "system/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "system/errno_result.h"

namespace kestrovane::qt {

std::optional<FileStamp> PosixFiles::Stamp(const std::string& path) {
  // Through a link, as the copier reads the source and keeps its time in the copy.
  struct stat seen {};
  if (::stat(path.c_str(), &seen) != 0) return std::nullopt;
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  return FileStamp{seen.st_size,
                   seen.st_mtim.tv_sec * kNanosecondsPerSecond + seen.st_mtim.tv_nsec};
}

std::vector<std::string> PosixFiles::Names(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(
      ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing.get())) {
    // The listing tells the kind of most entries; where it cannot, the entry itself does, not
    // what a link points to.
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat seen {};
      regular = ::fstatat(::dirfd(listing.get()), entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(seen.st_mode);
    }
    if (regular) names.emplace_back(entry->d_name);
  }
  return names;
}

std::optional<CopyResult> PosixFiles::Remove(const std::string& path) {
  // unlink(2) never follows a link; looking first keeps a folder or a link that took a copy's
  // place since the listing from being reported as a system failure.
  struct stat seen {};
  if (::lstat(path.c_str(), &seen) != 0) {
    return errno == ENOENT ? std::nullopt : std::optional(ResultOfErrno(errno));
  }
  if (!S_ISREG(seen.st_mode)) return CopyResult::NotAFile;
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return std::nullopt;
  return ResultOfErrno(errno);
}

}  // namespace kestrovane::qt
