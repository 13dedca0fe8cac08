#include "posix_copier.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace kestrovane::qt {
namespace {

// A file descriptor, closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now, reporting the error that close may bring (a delayed write error, for one).
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// The temporary file's name, removed unless the copy was renamed into place.
class TempName {
 public:
  explicit TempName(std::string name) : name_(std::move(name)) {}
  ~TempName() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;
  const std::string& name() const { return name_; }
  void Release() { name_.clear(); }

 private:
  std::string name_;
};

bool Retry(ssize_t result) {
  return result < 0 && errno == EINTR;
}

// Errors that mean "this way of copying is not available here", not "the copy failed".
bool Unsupported(int error) {
  return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
         error == ENOTSUP;
}

enum class Result { Done, Failed, Unsupported };

Result CopyFileRange(int in, int out) {
  bool any = false;
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (Retry(n)) continue;
    if (n < 0) return !any && Unsupported(errno) ? Result::Unsupported : Result::Failed;
    if (n == 0) return Result::Done;
    any = true;
  }
}

Result SendFile(int in, int out) {
  bool any = false;
  for (;;) {
    const ssize_t n = ::sendfile(out, in, nullptr, 1 << 30);
    if (Retry(n)) continue;
    if (n < 0) return !any && Unsupported(errno) ? Result::Unsupported : Result::Failed;
    if (n == 0) return Result::Done;
    any = true;
  }
}

bool ReadWrite(int in, int out) {
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (Retry(n)) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (Retry(w)) continue;
      if (w < 0) return false;
      done += w;
    }
  }
}

bool CopyData(int in, int out) {
  // Each fast path starts from the beginning only if it copied nothing before saying "no".
  if (const Result r = CopyFileRange(in, out); r != Result::Unsupported) return r == Result::Done;
  if (const Result r = SendFile(in, out); r != Result::Unsupported) return r == Result::Done;
  return ReadWrite(in, out);
}

std::string FolderOf(const std::string& path) {
  const auto cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// The cause of the failed system call that set errno, in the words of the copy's outcome.
CopyResult Failure(int error = errno) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return CopyResult::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return CopyResult::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file size limit: for this copy the disk is as good as full
      return CopyResult::NoSpace;
    default:
      return CopyResult::Failed;
  }
}

void SyncFolder(const std::string& folder) {
  // Makes the rename itself durable; a folder that cannot be synced does not undo the copy.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());
}

}  // namespace

CopyResult PosixCopier::Copy(const std::string& source, const std::string& target) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return Failure();
  struct stat from {};
  if (::fstat(in.get(), &from) != 0) return Failure();
  if (!S_ISREG(from.st_mode)) return CopyResult::NotAFile;

  // mkostemp creates the name with O_CREAT | O_EXCL: it never opens an existing file or follows
  // a link planted under that name, and the random part keeps the name from being guessed.
  const std::string folder = FolderOf(target);
  std::string pattern = folder + "/.kestrovane-XXXXXX";
  Fd out(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!out) return Failure();
  TempName temp(pattern);

  if (!CopyData(in.get(), out.get())) return Failure();
  const std::array<timespec, 2> times{from.st_atim, from.st_mtim};
  if (::futimens(out.get(), times.data()) != 0) return Failure();
  if (::fchmod(out.get(), from.st_mode & 0777) != 0) return Failure();
  if (::fsync(out.get()) != 0 || !out.Close()) return Failure();
  if (::rename(temp.name().c_str(), target.c_str()) != 0) return Failure();
  temp.Release();
  SyncFolder(folder);
  return CopyResult::Copied;
}

}  // namespace kestrovane::qt
