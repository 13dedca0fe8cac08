// slow_copy.so, preloaded into Wine by e2e.sh: each write into one of the program's temporary
// copy files (~kst….tmp, a 64 KiB chunk of a copy) takes KESTROVANE_SLOW_COPY_MS milliseconds
// longer, so that the tests can act while a copy runs. The program under test stays the one that
// ships; only the Linux side of Wine's file writes is slowed down.

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long DelayMilliseconds() {
  static const long delay = [] {
    const char* text = std::getenv("KESTROVANE_SLOW_COPY_MS");
    return text ? std::strtol(text, nullptr, 10) : 0L;
  }();
  return delay;
}

bool IsCopyUnderWay(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  const std::size_t size = std::strlen(name);
  return std::strncmp(name, "~kst", 4) == 0 && size > 8 &&
         std::strcmp(name + size - 4, ".tmp") == 0;
}

void PauseIfCopying(int fd) {
  const long delay = DelayMilliseconds();
  if (delay <= 0 || !IsCopyUnderWay(fd)) return;
  timespec pause{delay / 1000, (delay % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  PauseIfCopying(fd);
  return next(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  PauseIfCopying(fd);
  return next(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  PauseIfCopying(fd);
  return next(fd, data, size, offset);
}

}  // extern "C"
