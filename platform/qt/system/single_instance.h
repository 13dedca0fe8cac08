#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"

#include "system/unique_fd.h"

class QSocketNotifier;

namespace kestrovane::qt {

// One running program per user. The first instance listens on a local socket of the user's own;
// a later start finds it there, hands it a request (a line: to show itself, say) and ends with its
// answer (what comes back until the first instance lets go). The socket lives in the program's own
// folder (ProgramFolder), which only the user can reach. A lock file beside it makes the check and
// the listen one step, so two programs started at the same moment do not both become the first; a
// socket file left by a program that was killed is taken over. The socket is a plain Unix one heard
// through the event loop, so that a program that stays in the tray loads no network library.
class SingleInstance : public QObject, public RunningProgram {
  Q_OBJECT

 public:
  // `folder`: where this user's instances meet, the program's own folder; empty when there is none,
  // and then each start runs on its own.
  explicit SingleInstance(QString folder);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // The running instance's answer to `request`; empty when it did not answer in time, nothing
  // when none runs.
  std::optional<std::string> Ask(const std::string& request) override;
  // The same, but when none runs, this one becomes the first and takes later starts from now on
  // (heard once Hear is called); nothing then, as when it could not tell (no folder, no socket):
  // it runs rather than not at all.
  std::optional<std::string> AskOrBecome(const std::string& request) override;
  // From now on later starts' requests are answered by `answerer` on the event loop, which must
  // exist by now; the calls that came meanwhile wait in the socket's queue.
  void Hear(std::function<std::string(const std::string&)> answerer);
  QString ServerName() const;

 private:
  void Listen();
  void Accept();

  QString folder_;
  UniqueFd listener_;
  std::function<std::string(const std::string&)> answerer_;
  std::unique_ptr<QSocketNotifier> accepting_;  // gone before the socket it watches
};

}  // namespace kestrovane::qt
