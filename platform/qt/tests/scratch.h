#pragma once

// Fault injection for the peers' tests: a full disk, a child process to kill or to watch for a
// hang, a file system without unnamed files.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <thread>

namespace kestrovane::qt::testing {

// A file size limit for the scope: writes past it fail with EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // the error, not the signal's default kill
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

// How a child process ended.
struct ChildEnd {
  bool hung = false;  // still running after the patience given, and then killed
  int exitCode = -1;  // when it exited
  int signal = 0;     // when a signal ended it
};

// Runs `work` (returning an int, the exit code) in a child process, so that it may be killed
// midway or found waiting for ever without taking the tests with it.
template <class Work>
ChildEnd RunInChild(Work&& work, std::chrono::seconds patience = std::chrono::seconds(10)) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  ChildEnd end;
  if (child < 0) return end;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      end.hung = true;
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

// From now on this process meets file systems that have no unnamed files: opening one with
// O_TMPFILE fails with EOPNOTSUPP, as on such file systems. For a child process: it cannot be
// undone. False where the filter cannot be installed.
inline bool RefuseUnnamedFiles() {
#if defined(__x86_64__)
  constexpr __u32 kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr __u32 kArchitecture = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  constexpr auto at = [](std::size_t offset) { return static_cast<__u32>(offset); };
  constexpr __u32 kUnnamed = O_TMPFILE & ~O_DIRECTORY;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at(offsetof(seccomp_data, arch))),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at(offsetof(seccomp_data, nr))),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at(offsetof(seccomp_data, args[2]))),  // the flags
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace kestrovane::qt::testing
