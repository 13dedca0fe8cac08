#include "system/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace kestrovane::qt {
namespace {

constexpr std::string_view kTemporaryPrefix = ".kestrovane-";
constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names are drawn again while taken; past this many, something else is wrong.
constexpr int kNameTries = 100;

// A name nobody can foresee, so that nobody can plant a link under it first.
std::string TemporaryName() {
  std::random_device random;
  std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
  std::string name(kTemporaryPrefix);
  for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[letter(random)];
  return name;
}

// The errors by which a file system or kernel without unnamed files refuses O_TMPFILE.
bool UnnamedFilesRefused(int error) {
  return error == EOPNOTSUPP || error == EISDIR;
}

// An unnamed file is linked through /proc by a program without CAP_DAC_READ_SEARCH.
std::string SelfPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  // Through the folder's descriptor: found even in a folder moved or unmounted meanwhile.
  if (!name_.empty()) ::unlinkat(folder_.get(), name_.c_str(), 0);
}

bool ReplacementFile::Open(const std::string& folder, mode_t mode) {
  folder_ = UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_) return false;
  folderPath_ = folder;
  return Make(mode);
}

bool ReplacementFile::OpenIn(int folder, mode_t mode) {
  folder_ = UniqueFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!folder_) return false;
  folderPath_.clear();
  return Make(mode);
}

bool ReplacementFile::Make(mode_t mode) {
  fd_ = UniqueFd(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
  if (!fd_) {
    if (!UnnamedFilesRefused(errno)) return false;
    // O_EXCL: never a file or a link that was there before.
    for (int tries = 1; !fd_; ++tries) {
      std::string name = TemporaryName();
      fd_ = UniqueFd(
          ::openat(folder_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
      if (fd_) {
        name_ = std::move(name);
      } else if (errno != EEXIST || tries == kNameTries) {
        return false;
      }
    }
  }
  // Held until the file is closed, through its rename. A file system without locks takes none,
  // and then no leftover is ever removed from it either.
  ::flock(fd_.get(), LOCK_EX | LOCK_NB);
  return true;
}

bool ReplacementFile::LinkUnderTemporaryName() {
  // linkat cannot replace a file, so the unnamed file first gets a name of our own, locked as it
  // is, and that name is renamed over the target.
  const std::string self = SelfPath(fd_.get());
  for (int tries = 1;; ++tries) {
    std::string name = TemporaryName();
    if (::linkat(AT_FDCWD, self.c_str(), folder_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name_ = std::move(name);
      return true;
    }
    if (errno != EEXIST || tries == kNameTries) return false;
  }
}

bool ReplacementFile::Replace(const std::string& target) {
  if (::fsync(fd_.get()) != 0) return false;
  if (name_.empty() && !LinkUnderTemporaryName()) return false;
  if (::renameat(Base(), Temporary().c_str(), Base(), target.c_str()) != 0) return false;
  name_.clear();
  // Makes the rename itself durable; a folder that cannot be synced does not undo the write.
  ::fsync(folder_.get());
  return true;
}

bool ReplacementFile::PlaceAsNew(const std::string& target) {
  if (::fsync(fd_.get()) != 0) return false;
  if (name_.empty()) {
    // linkat never replaces: an unnamed file gets the target's name, or EEXIST.
    const std::string self = SelfPath(fd_.get());
    if (::linkat(AT_FDCWD, self.c_str(), Base(), target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return false;
    }
  } else if (::renameat2(Base(), Temporary().c_str(), Base(), target.c_str(), RENAME_NOREPLACE) ==
             0) {
    name_.clear();
  } else {
    // A file system without the flag: a link cannot replace either; our name then goes.
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::linkat(Base(), Temporary().c_str(), Base(), target.c_str(), 0) != 0) return false;
  }
  if (!name_.empty()) ::unlinkat(folder_.get(), std::exchange(name_, std::string()).c_str(), 0);
  ::fsync(folder_.get());
  return true;
}

std::string FolderOf(const std::string& path) {
  const auto cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kRandomLetters) return false;
  if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return false;
  const std::string_view random = name.substr(kTemporaryPrefix.size());
  return std::all_of(random.begin(), random.end(),
                     [](char c) { return kLetters.find(c) != std::string_view::npos; });
}

void RemoveLeftoverTemporaries(const std::string& folder) {
  const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) RemoveLeftoverTemporaries(dir.get());
}

void RemoveLeftoverTemporaries(int folder) {
  const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(own), ::closedir);
  if (!listing) {
    ::close(own);
    return;
  }
  const int dir = ::dirfd(listing.get());
  while (const dirent* entry = ::readdir(listing.get())) {
    if (!IsTemporaryName(entry->d_name)) continue;
    // Looked at before it is opened, so that no pipe, device or link is ever opened; checked
    // again once open, in case the name changed hands meanwhile.
    struct stat seen {};
    if (::fstatat(dir, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid()) continue;
    const UniqueFd file(
        ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file || ::fstat(file.get(), &opened) != 0) continue;
    if (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) continue;
    // A running program holds its temporary locked; a crashed one holds nothing.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(dir, entry->d_name, 0);
  }
}

}  // namespace kestrovane::qt
