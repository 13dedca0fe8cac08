#include "system/posix_copier.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "backup/content_hash.h"
#include "system/errno_result.h"
#include "system/posix_files.h"
#include "system/replacement_file.h"
#include "system/unique_fd.h"

namespace kestrovane::qt {
namespace {

// A stop is seen within one chunk: some milliseconds on a local disk.
constexpr std::size_t kChunk = std::size_t{8} << 20;

bool Retry(ssize_t result) {
  return result < 0 && errno == EINTR;
}

// Errors that mean "this way of copying is not available here", not "the copy failed".
bool Unsupported(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
         error == ENOTSUP;
}

enum class Result { Done, Failed, Unsupported, Stopped };

// A clone shares the source's blocks (Btrfs, XFS, bcachefs on one volume): no room taken and no
// time spent, whatever the size. Any refusal only means this volume or this pair cannot.
bool Clone(int in, int out) {
  return ::ioctl(out, FICLONE, in) == 0;
}

// Whether the volume holding `out` lacks the room for `size` more bytes. A volume that does not
// tell its room is written to; a full one then fails the write, and nothing stays behind.
bool ShortOfRoom(int out, std::uint64_t size) {
  struct statvfs volume {};
  return ::fstatvfs(out, &volume) == 0 && !RoomForCopy(SpaceOf(volume), size);
}

// Copies with `transfer` (the kernel's copy_file_range or sendfile) chunk by chunk, asking
// `goOn` after each.
template <class Transfer, class GoOn>
Result KernelCopy(Transfer transfer, GoOn& goOn) {
  bool any = false;
  for (;;) {
    const ssize_t n = transfer(kChunk);
    if (Retry(n)) continue;
    if (n < 0) return !any && Unsupported(errno) ? Result::Unsupported : Result::Failed;
    if (n == 0) return Result::Done;
    any = true;
    if (!goOn(static_cast<std::size_t>(n))) return Result::Stopped;
  }
}

// Writes all `size` bytes at `data` to `out`.
bool WriteAll(int out, const char* data, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t w = ::write(out, data + done, size - done);
    if (Retry(w)) continue;
    if (w < 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

template <class GoOn>
Result ReadWrite(int in, int out, GoOn& goOn) {
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (Retry(n)) continue;
    if (n < 0) return Result::Failed;
    if (n == 0) return Result::Done;
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) return Result::Failed;
    if (!goOn(static_cast<std::size_t>(n))) return Result::Stopped;
  }
}

template <class GoOn>
Result CopyData(int in, int out, GoOn&& goOn) {
  // Each fast path starts from the beginning only if it copied nothing before saying "no".
  const auto copyFileRange = [in, out](std::size_t bytes) {
    return ::copy_file_range(in, nullptr, out, nullptr, bytes, 0);
  };
  if (const Result r = KernelCopy(copyFileRange, goOn); r != Result::Unsupported) return r;
  const auto sendFile = [in, out](std::size_t bytes) {
    return ::sendfile(out, in, nullptr, bytes);
  };
  if (const Result r = KernelCopy(sendFile, goOn); r != Result::Unsupported) return r;
  return ReadWrite(in, out, goOn);
}

// Reads exactly the first `length` bytes of `in` with reads of our own, hashing them into `hash`
// and handing each piece to `take`, whose result other than Done ends the read. Done only with
// all `length` bytes read; a file cut shorter meanwhile is Failed with errno 0.
template <class Take>
Result ReadPart(int in, std::uint64_t length, ContentHash& hash, Take&& take) {
  std::vector<char> buffer(std::size_t{1} << 20);
  for (std::uint64_t at = 0; at < length;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - at));
    const ssize_t n = ::pread(in, buffer.data(), want, static_cast<off_t>(at));
    if (Retry(n)) continue;
    if (n <= 0) {
      if (n == 0) errno = 0;
      return Result::Failed;
    }
    hash.Add(buffer.data(), static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
    if (const Result r = take(buffer.data(), static_cast<std::size_t>(n)); r != Result::Done) {
      return r;
    }
  }
  return Result::Done;
}

// Copies the first `length` bytes of `in` into `out`, as ReadPart reads them.
template <class GoOn>
Result CopyPart(int in, int out, std::uint64_t length, ContentHash& hash, GoOn& goOn) {
  return ReadPart(in, length, hash, [out, &goOn](const char* data, std::size_t size) {
    if (!WriteAll(out, data, size)) return Result::Failed;
    return goOn(size) ? Result::Done : Result::Stopped;
  });
}

// Reads the first `length` bytes of `in` again: their hash, or none when the file is shorter now
// (errno 0), cannot be read, or the stop came.
std::optional<std::uint64_t> HashOfPart(int in, std::uint64_t length, const StopToken& stop) {
  ContentHash hash;
  const Result read = ReadPart(in, length, hash, [&stop](const char*, std::size_t) {
    return stop.StopRequested() ? Result::Stopped : Result::Done;
  });
  if (read != Result::Done) return std::nullopt;
  return hash.Value();
}

// The cause of the failed system call that set errno.
CopyResult Failure(int error = errno) {
  return ResultOfErrno(error);
}

// Whether the source was written to, or its times set, since `before`: then the copy may hold
// the start of one version and the end of another. The change time cannot be set back.
bool Changed(const struct stat& before, const struct stat& after) {
  const auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return before.st_size != after.st_size || !same(before.st_mtim, after.st_mtim) ||
         !same(before.st_ctim, after.st_ctim);
}

// The extended attributes' names of a file open at `fd`, or of the file at `path` when `fd` is
// none (a file this user may not read); none when it has none or they cannot be read.
std::vector<std::string> AttributeNames(int fd, const std::string& path) {
  std::vector<char> names;
  // The list may grow between asking its size and reading it: asked again then.
  for (int tries = 0; tries < 3; ++tries) {
    const ssize_t size =
        fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return {};
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = fd >= 0 ? ::flistxattr(fd, names.data(), names.size())
                                : ::llistxattr(path.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno != ERANGE) return {};
    names.clear();
  }
  std::vector<std::string> result;
  for (std::size_t at = 0; at < names.size();) {
    std::string name(names.data() + at);
    at += name.size() + 1;
    if (!name.empty()) result.push_back(std::move(name));
  }
  return result;
}

std::optional<std::vector<char>> AttributeValue(int fd, const std::string& path,
                                                const std::string& name) {
  for (int tries = 0; tries < 3; ++tries) {
    const ssize_t size = fd >= 0 ? ::fgetxattr(fd, name.c_str(), nullptr, 0)
                                 : ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> value(static_cast<std::size_t>(size));
    const ssize_t got = fd >= 0
                            ? ::fgetxattr(fd, name.c_str(), value.data(), value.size())
                            : ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  return std::nullopt;
}

// Gives the new content `copy` the access rules of the file `old` it is to replace (`at` and
// `name` find it): its owner and group where this user may give them (root both, a user a group
// of theirs; neither is an error), its mode, then its extended attributes, the ACL's among them.
// An attribute this file system or this user cannot set is left out; a disk too full for one
// fails the copy.
std::optional<CopyResult> KeepRules(int copy, int at, const std::string& name,
                                    const struct stat& old) {
  if (::fchown(copy, old.st_uid, old.st_gid) != 0) {
    static_cast<void>(::fchown(copy, static_cast<uid_t>(-1), old.st_gid));
  }
  // After the owner: a change of owner clears the set-id bits.
  if (::fchmod(copy, old.st_mode & 07777) != 0) return Failure();
  // Opened only as a regular file, and read through the descriptor; a file this user may not read
  // is read by its path, which then names the file just looked at, as the folder is the same.
  const UniqueFd file(
      ::openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (file && (::fstat(file.get(), &opened) != 0 || opened.st_ino != old.st_ino ||
               opened.st_dev != old.st_dev)) {
    return std::nullopt;
  }
  if (!file && at != AT_FDCWD) return std::nullopt;
  for (const std::string& attribute : AttributeNames(file.get(), name)) {
    const auto value = AttributeValue(file.get(), name, attribute);
    if (!value) continue;
    if (::fsetxattr(copy, attribute.c_str(), value->data(), value->size(), 0) != 0 &&
        (errno == ENOSPC || errno == EDQUOT)) {
      return CopyResult::NoSpace;
    }
  }
  return std::nullopt;
}

}  // namespace

CopyResult PosixCopier::Copy(const std::string& source, const std::string& target,
                             const std::optional<FileStamp>& seen, const StopToken& stop) {
  return CopyTo(source, -1, target, seen, stop, true).value_or(CopyResult::Failed);
}

CopyResult PosixCopier::CopyGrowing(const std::string& source, const std::string& target,
                                    const StopToken& stop) {
  return CopyTo(source, -1, target, std::nullopt, stop, true, true).value_or(CopyResult::Failed);
}

CopyResult PosixCopier::CopyInto(const std::string& source, int folder, const std::string& name,
                                 const std::optional<FileStamp>& seen, const StopToken& stop) {
  return CopyTo(source, folder, name, seen, stop, true).value_or(CopyResult::Failed);
}

std::optional<CopyResult> PosixCopier::CopyAsNew(const std::string& source,
                                                 const std::string& target,
                                                 const std::optional<FileStamp>& seen,
                                                 const StopToken& stop) {
  // Looked at first so that a taken name costs no copy; the final step checks again.
  struct stat there {};
  if (::lstat(target.c_str(), &there) == 0) return std::nullopt;
  return CopyTo(source, -1, target, seen, stop, false);
}

std::optional<CopyResult> PosixCopier::CopyTo(const std::string& source, int folder,
                                              const std::string& target,
                                              const std::optional<FileStamp>& seen,
                                              const StopToken& stop, bool replace, bool growing) {
  // Only a regular file is opened at all: a device's open may act on the device. O_NONBLOCK in
  // case the name changes hands before the open: a named pipe would wait for a writer for ever.
  struct stat named {};
  if (::stat(source.c_str(), &named) != 0) return Failure();
  if (!S_ISREG(named.st_mode)) return CopyResult::NotAFile;
  const UniqueFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!in) return Failure();
  // A write takes the file's lock for as long as it lasts (ext4, btrfs, tmpfs), and looking for
  // the file's data takes that lock too: a write under way ends before the look that follows,
  // however long a slow disk makes it. Elsewhere it costs nothing; an empty file has no data.
  static_cast<void>(::lseek(in.get(), 0, SEEK_DATA));
  struct stat before {};
  if (::fstat(in.get(), &before) != 0) return Failure();
  if (!S_ISREG(before.st_mode)) return CopyResult::NotAFile;
  // A write that began before this look has already set the times it shows: only the stamp the
  // backup job saw stay put while it waited vouches that none is under way.
  // A file never quiet is copied as far as it reaches now; whether that part held is seen after.
  if (!growing && seen != StampOf(before)) return CopyResult::ChangedDuringCopy;
  const auto length = static_cast<std::uint64_t>(before.st_size);

  // Readable by nobody else while it is written: the rules it is to have come last.
  ReplacementFile copy;
  if (folder >= 0) {
    RemoveLeftoverTemporaries(folder);
    if (!copy.OpenIn(folder, S_IRUSR | S_IWUSR)) return Failure();
  } else {
    RemoveLeftoverTemporaries(FolderOf(target));
    if (!copy.Open(FolderOf(target), S_IRUSR | S_IWUSR)) return Failure();
  }
  auto goOn = [this, &stop](std::size_t) {
    ChunkCopied();
    return !stop.StopRequested();
  };
  // A part is read by us, not cloned: its bytes are hashed as they pass, to be compared with a
  // second read of the file.
  ContentHash firstRead;
  if (growing || !Clone(in.get(), copy.fd())) {
    if (ShortOfRoom(copy.fd(), length)) return CopyResult::NoSpace;
    const Result copied = growing ? CopyPart(in.get(), copy.fd(), length, firstRead, goOn)
                                  : CopyData(in.get(), copy.fd(), goOn);
    // A stopped copy is dropped like a failed one; the program ending does not look at why.
    if (copied == Result::Stopped) return CopyResult::Failed;
    // Cut below its part while it was read: rewritten.
    if (copied == Result::Failed && growing && errno == 0) return CopyResult::ChangedDuringCopy;
    if (copied != Result::Done) return Failure();
  }
  SourceCopied();
  struct stat after {};
  if (::fstat(in.get(), &after) != 0) return Failure();
  if (growing) {
    if (after.st_size < before.st_size) return CopyResult::ChangedDuringCopy;
    // The part is the file as it began only when it reads the same again, and the file was not
    // cut below it by the end of that read. Read again even when the stamp held: without a quiet
    // spell first, a write under way as the copy began may not show in the stamp.
    const std::optional<std::uint64_t> secondRead = HashOfPart(in.get(), length, stop);
    if (stop.StopRequested()) return CopyResult::Failed;
    if (!secondRead) return errno == 0 ? CopyResult::ChangedDuringCopy : Failure();
    if (*secondRead != firstRead.Value()) return CopyResult::ChangedDuringCopy;
    if (::fstat(in.get(), &after) != 0) return Failure();
    if (static_cast<std::uint64_t>(after.st_size) < length) return CopyResult::ChangedDuringCopy;
  } else if (Changed(before, after)) {
    return CopyResult::ChangedDuringCopy;
  }

  const std::array<timespec, 2> times{before.st_atim, before.st_mtim};
  if (::futimens(copy.fd(), times.data()) != 0) return Failure();
  // A file replaced keeps its own rules; a new one gets the source's permission bits, never its
  // set-id bits.
  const int at = folder >= 0 ? folder : AT_FDCWD;
  struct stat old {};
  if (replace && ::fstatat(at, target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode)) {
    if (const auto failed = KeepRules(copy.fd(), at, target, old)) return failed;
  } else if (::fchmod(copy.fd(), before.st_mode & 0777) != 0) {
    return Failure();
  }
  if (replace ? !copy.Replace(target) : !copy.PlaceAsNew(target)) {
    if (!replace && errno == EEXIST) return std::nullopt;
    return Failure();
  }
  return CopyResult::Copied;
}

void PosixCopier::RemoveLeftovers(const std::string& folder) {
  RemoveLeftoverTemporaries(folder.empty() ? std::string(".") : folder);
}

}  // namespace kestrovane::qt
