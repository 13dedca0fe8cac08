#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace kestrovane::qt {

// The end of the user's session: SIGTERM, what the session, systemd or `kill` sends at log-off
// and shut-down. Made before the program starts, so that a SIGTERM from then on waits in the
// event loop for the program rather than killing it.
class SessionEnd : public QObject {
  Q_OBJECT

 public:
  SessionEnd();
  ~SessionEnd() override;
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

 signals:
  void ending();

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kestrovane::qt
