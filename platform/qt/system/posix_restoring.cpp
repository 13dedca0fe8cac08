#include "system/posix_restoring.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "system/posix_files.h"
#include "system/replacement_file.h"

namespace kestrovane::qt {
namespace {

// A folder of the user's alone: nobody else can have put a file or a link in it.
bool OwnPrivateFolder(const std::string& path) {
  struct stat seen {};
  return ::lstat(path.c_str(), &seen) == 0 && S_ISDIR(seen.st_mode) && seen.st_uid == ::geteuid() &&
         (seen.st_mode & 077) == 0;
}

std::string NameOf(const std::string& path) {
  const auto cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

PosixRestoring::PosixRestoring(std::string viewFolder) : viewFolder_(std::move(viewFolder)) {}

std::string PosixRestoring::DefaultViewFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && OwnPrivateFolder(runtime)) {
    return std::string(runtime) + "/kestrovane/view";
  }
  const char* temporary = std::getenv("TMPDIR");
  const std::string base = temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
  return base + "/kestrovane-" + std::to_string(::geteuid()) + "/view";
}

std::optional<CopyResult> PosixRestoring::Replaceable(const std::string& path) {
  struct stat seen {};
  if (::stat(path.c_str(), &seen) != 0) return std::nullopt;  // nothing there to keep
  if (!S_ISREG(seen.st_mode)) return CopyResult::NotAFile;
  // The new content is written beside the file and renamed over it: both need writing.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 ||
      ::faccessat(AT_FDCWD, FolderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return CopyResult::AccessDenied;
  }
  return std::nullopt;
}

std::optional<CopyResult> PosixRestoring::CopyAsNew(const std::string& source,
                                                    const std::string& target,
                                                    const std::optional<FileStamp>& seen,
                                                    const StopToken& stop) {
  return copier_.CopyAsNew(source, target, seen, stop);
}

bool PosixRestoring::MakeViewFolder() const {
  const std::string parent = FolderOf(viewFolder_);
  ::mkdir(parent.c_str(), 0700);
  ::mkdir(viewFolder_.c_str(), 0700);
  return OwnPrivateFolder(parent) && OwnPrivateFolder(viewFolder_);
}

ViewingCopy PosixRestoring::CopyForViewing(const std::string& version) {
  if (!MakeViewFolder()) return {{}, CopyResult::AccessDenied};
  struct stat seen {};
  if (::stat(version.c_str(), &seen) != 0) return {{}, CopyResult::NotFound};
  if (!S_ISREG(seen.st_mode)) return {{}, CopyResult::NotAFile};
  // A copy viewed before is replaced in one step by the fresh one.
  const std::string copy = viewFolder_ + '/' + NameOf(version);
  if (const CopyResult result = copier_.Copy(version, copy, StampOf(seen), StopToken());
      result != CopyResult::Copied) {
    return {{}, result};
  }
  // Read-only, so that the program the user opens it with cannot save over what is a backup.
  if (::chmod(copy.c_str(), 0444) != 0) {
    ::unlink(copy.c_str());
    return {{}, CopyResult::Failed};
  }
  return {copy};
}

void PosixRestoring::RemoveViewingCopies() {
  if (!OwnPrivateFolder(viewFolder_)) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(viewFolder_.c_str()), ::closedir);
  if (!listing) return;
  const int dir = ::dirfd(listing.get());
  while (const dirent* entry = ::readdir(listing.get())) {
    struct stat seen {};
    if (::fstatat(dir, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(seen.st_mode)) ::unlinkat(dir, entry->d_name, 0);
  }
}

bool PosixRestoring::SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<LocalDateTime> PosixRestoring::ModifiedAt(const std::string& path) {
  struct stat seen {};
  if (::stat(path.c_str(), &seen) != 0) return std::nullopt;
  tm local{};
  if (::localtime_r(&seen.st_mtim.tv_sec, &local) == nullptr) return std::nullopt;
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace kestrovane::qt
