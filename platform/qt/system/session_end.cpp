/*
 * Turns SIGTERM into the Qt signal ending(), emitted from the event loop. The handler only writes
 * a byte to a non-blocking self-pipe, and a QSocketNotifier on the pipe's read end drains it and
 * emits. The pipe's descriptors sit at file scope so the handler can reach them.
 */
#include "system/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <utility>

namespace kestrovane::qt {
namespace {

// The self-pipe: the signal handler may only write a byte; the loop does the rest.
std::array<int, 2> pipeFds{-1, -1};

extern "C" void OnTerminate(int) {
  // Saved and restored so that the interrupted code sees its own errno after the write.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(pipeFds[1], &byte, 1);
  errno = saved;
}

}  // namespace

SessionEnd::SessionEnd() {
  if (::pipe2(pipeFds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    // Drains every waiting byte, so several signals before the loop runs give one ending(); the
    // non-blocking read ends the loop instead of waiting.
    while (::read(pipeFds[0], &byte, 1) > 0) {
    }
    emit ending();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

SessionEnd::~SessionEnd() {
  // Without a pipe, no handler was installed, so there is nothing to undo.
  if (!notifier_) return;
  ::signal(SIGTERM, SIG_DFL);
  notifier_.reset();
  for (int& fd : pipeFds) ::close(std::exchange(fd, -1));
}

}  // namespace kestrovane::qt
