#include "system/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

std::vector<FolderEntry> PosixFiles::Entries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(
      ::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!listing) return entries;
  using Kind = FolderEntry::Kind;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    // Some file systems leave the kind to a look of its own.
    if (type == DT_UNKNOWN) {
      struct stat seen {};
      if (::fstatat(::dirfd(listing.get()), entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        continue;
      }
      type = S_ISREG(seen.st_mode) ? DT_REG : S_ISDIR(seen.st_mode) ? DT_DIR : DT_LNK;
    }
    const Kind kind = type == DT_REG ? Kind::File : type == DT_DIR ? Kind::Folder : Kind::Other;
    entries.push_back({std::string(name), kind});
  }
  return entries;
}

bool PosixFiles::IsRegularFile(const std::string& path) {
  struct stat seen {};
  return ::lstat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode);
}

std::optional<CopyResult> PosixFiles::Remove(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return std::nullopt;
  return ResultOfErrno(errno);
}

bool PosixFiles::IsFolder(const std::string& folder) {
  // Through a link: a link to a folder on another disk is a fine place for copies.
  struct stat seen {};
  return ::stat(folder.c_str(), &seen) == 0 && S_ISDIR(seen.st_mode);
}

std::optional<CopyResult> PosixFiles::MakeFolder(const std::string& folder) {
  // As any folder the user makes: the umask decides; each copy keeps its file's own bits.
  if (::mkdir(folder.c_str(), 0777) == 0) return std::nullopt;
  const int error = errno;
  // Made meanwhile by someone else, or there all along: fine when it is a folder.
  if (error == EEXIST && IsFolder(folder)) return std::nullopt;
  return ResultOfErrno(error == EEXIST ? ENOTDIR : error);
}

std::optional<DiskSpace> PosixFiles::Space(const std::string& folder) {
  struct statvfs volume {};
  if (::statvfs(folder.c_str(), &volume) != 0) return std::nullopt;
  return SpaceOf(volume);
}

DiskSpace SpaceOf(const struct statvfs& volume) {
  const std::uint64_t unit = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
  return DiskSpace{static_cast<std::uint64_t>(volume.f_bavail) * unit,
                   static_cast<std::uint64_t>(volume.f_blocks) * unit};
}

}  // namespace kestrovane::qt
