#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "system/unique_fd.h"

class QSocketNotifier;

namespace kestrovane::qt {

// One running program per user. The first instance listens on a local socket of the user's own;
// a later start finds it there, asks it to show itself, and ends. The socket lives in the user's
// runtime folder ($XDG_RUNTIME_DIR), or where there is none in a folder of the user's own in the
// temporary folder, named by the user's id. A lock file beside it makes the check and the listen
// one step, so two programs started at the same moment do not both become the first; a socket
// file left by a program that was killed is taken over. The socket is a plain Unix one heard
// through the event loop, so that a program that stays in the tray loads no network library.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The folder where this user's instances meet; empty when none fit (no runtime folder, and the
  // temporary one is someone else's).
  static QString DefaultFolder();
  // The folder of the user's own in the temporary folder, where instances meet without a runtime
  // folder; when it is not the user's own (DefaultFolder is empty), the user is told its name.
  static QString TemporaryFolder();

  explicit SingleInstance(QString folder);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this program is to run: it is the first, and from now on hears later starts; or it
  // could not tell (no folder, no socket), and runs rather than not at all. False when another
  // instance runs: it was asked to show itself, and this one is to end.
  bool Claim();
  QString ServerName() const;

 signals:
  void startedAgain();  // a later start asked this instance to show itself

 private:
  bool AskRunningInstance();
  void Listen();
  void Accept();

  QString folder_;
  UniqueFd listener_;
  std::unique_ptr<QSocketNotifier> accepting_;  // gone before the socket it watches
};

}  // namespace kestrovane::qt
