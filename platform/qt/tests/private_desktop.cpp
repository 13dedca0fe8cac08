/*
 * Sets up the tests' private desktop: a forked dbus-daemon whose address comes back through a pipe
 * and is exported, then is terminated and reaped on stop. A file-scope pointer to the most
 * recently made InRussian lets InEnglish drop its translations and later rebuild them. Catch
 * routes file URLs to one static catcher.
 */
#include "private_desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDesktopServices>
#include <cstdlib>
#include <string>

namespace kestrovane::qt::testing {
namespace {

pid_t busDaemon = -1;
InRussian* russian = nullptr;  // the one in force

}  // namespace

InRussian::InRussian() : translations_(std::in_place, Language::Russian) {
  russian = this;
}

InRussian::~InRussian() {
  russian = nullptr;
}

bool InRussian::Installed() const {
  return translations_ && translations_->Installed();
}

InEnglish::InEnglish() {
  if (russian) russian->translations_.reset();
}

InEnglish::~InEnglish() {
  if (russian) russian->translations_.emplace(Language::Russian);
}

void StartPrivateSessionBus() {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  int address[2];
  // If the pipe fails, no daemon starts and the address stays unset, so there is no session bus.
  if (::pipe2(address, O_CLOEXEC) != 0) return;
  busDaemon = ::fork();
  if (busDaemon == 0) {
    const std::string printTo = "--print-address=" + std::to_string(address[1]);
    ::fcntl(address[1], F_SETFD, 0);     // kept open across exec
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes takes its bus with it
    ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", printTo.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(address[1]);
  // The line is read one byte at a time up to the first newline. If exec fails, _exit closes the
  // write end, the read hits end of file and the line stays empty.
  std::string line;
  char c = 0;
  while (::read(address[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(address[0]);
  if (!line.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
}

void StopPrivateSessionBus() {
  // This also covers a failed fork, which leaves -1.
  if (busDaemon <= 0) return;
  ::kill(busDaemon, SIGTERM);
  ::waitpid(busDaemon, nullptr, 0);
  busDaemon = -1;
}

OpenedUrls& OpenedUrls::Catch() {
  // The object is static, so the handler outlives every test.
  static OpenedUrls caught;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &caught, "open");
  return caught;
}

}  // namespace kestrovane::qt::testing
