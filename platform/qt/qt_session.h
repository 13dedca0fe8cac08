#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace kestrovane::qt {

// The end of the user's session: SIGTERM (what the session, systemd or `kill` sends at log-off
// and shut-down) ends the event loop with the program's exit code, without closing the window,
// so nothing is saved then.
class SessionEnd {
 public:
  SessionEnd();
  ~SessionEnd();
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kestrovane::qt
