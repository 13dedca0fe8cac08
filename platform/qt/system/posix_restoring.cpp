/*
 * Does the Linux side of a restore: it checks whether a file may be replaced, passes new-name
 * copies to the copier, and makes read-only copies for viewing in a private `view` folder under
 * the program folder. ViewFolder opens that folder through descriptors. CopyForViewing copies into
 * it by descriptor, and RemoveViewingCopies later removes everything there but folders. Identity
 * and ModifiedAt look through links with stat(2).
 */
#include "system/posix_restoring.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "system/posix_files.h"
#include "system/private_folder.h"
#include "system/replacement_file.h"

namespace kestrovane::qt {
namespace {

constexpr const char* kViewName = "view";

// The part after the last slash, or the whole path when it has none: "a/b.txt" gives "b.txt".
std::string NameOf(const std::string& path) {
  const auto cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

PosixRestoring::PosixRestoring(std::string programFolder)
    : programFolder_(std::move(programFolder)) {}

UniqueFd PosixRestoring::ViewFolder(bool make) const {
  // With no program folder there is no view folder, and errno is set as for a refused access.
  if (programFolder_.empty()) {
    errno = EACCES;
    return UniqueFd();
  }
  // `make` goes to both levels: the program folder first, then `view` opened relative to its
  // descriptor.
  const UniqueFd own = OpenPrivateFolder(programFolder_, make);
  return own ? OpenPrivateLevel(own.get(), kViewName, make) : UniqueFd();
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

ViewingCopy PosixRestoring::CopyForViewing(const std::string& version) {
  const UniqueFd view = ViewFolder(true);
  if (!view) return {{}, CopyResult::AccessDenied};
  struct stat seen {};
  // This stat's stamp is the `seen` the copier checks as it opens the version, so a version
  // rewritten in between gives ChangedDuringCopy.
  if (::stat(version.c_str(), &seen) != 0) return {{}, CopyResult::NotFound};
  if (!S_ISREG(seen.st_mode)) return {{}, CopyResult::NotAFile};
  // A copy viewed before is replaced in one step by the fresh one.
  const std::string name = NameOf(version);
  if (const CopyResult result =
          copier_.CopyInto(version, view.get(), name, StampOf(seen), StopToken());
      result != CopyResult::Copied) {
    return {{}, result};
  }
  // Read-only, so that the program the user opens it with cannot save over what is a backup.
  if (::fchmodat(view.get(), name.c_str(), 0444, 0) != 0) {
    ::unlinkat(view.get(), name.c_str(), 0);
    return {{}, CopyResult::Failed};
  }
  // The path is built from the program folder's name, so "/p" and "notes.txt" give
  // "/p/view/notes.txt".
  return {programFolder_ + '/' + kViewName + '/' + name};
}

void PosixRestoring::RemoveViewingCopies() {
  UniqueFd view = ViewFolder(false);
  if (!view) return;
  // The listing takes the descriptor over; every removal is relative to it.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(view.get()), ::closedir);
  if (!listing) return;
  // The DIR now owns the descriptor, so releasing it avoids a second close; if fdopendir failed,
  // `view` still closes it.
  view.release();
  const int dir = ::dirfd(listing.get());
  while (const dirent* entry = ::readdir(listing.get())) {
    struct stat seen {};
    // A link is looked at itself, not followed, and so is removed rather than its target; folders,
    // "." and ".." among them, are kept.
    if (::fstatat(dir, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(seen.st_mode)) ::unlinkat(dir, entry->d_name, 0);
  }
}

std::optional<std::string> PosixRestoring::Identity(const std::string& path) {
  struct stat seen {};
  if (::stat(path.c_str(), &seen) != 0) return std::nullopt;
  // Device 2049 and inode 131 give "2049:131": two paths with the same text name the same file.
  return std::to_string(seen.st_dev) + ':' + std::to_string(seen.st_ino);
}

std::optional<LocalDateTime> PosixRestoring::ModifiedAt(const std::string& path) {
  struct stat seen {};
  if (::stat(path.c_str(), &seen) != 0) return std::nullopt;
  tm local{};
  // Whole seconds only; tm_year counts from 1900 and tm_mon from 0, hence the additions below.
  if (::localtime_r(&seen.st_mtim.tv_sec, &local) == nullptr) return std::nullopt;
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace kestrovane::qt
