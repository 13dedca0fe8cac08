#include "system/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QtGlobal>
#include <string>
#include <utility>

namespace kestrovane::qt {
namespace {

const QByteArray kRequest = QByteArrayLiteral("show\n");
const QByteArray kAcknowledgement = QByteArrayLiteral("shown\n");
constexpr qint64 kLongestRequest = 64;
// A running instance answers at once; these only bound the wait for one that hangs.
constexpr int kConnectWaitMs = 1000;
constexpr int kAnswerWaitMs = 3000;
// As long as another start may take to check and listen.
constexpr int kLockWaitMs = 5000;

// A folder of the user's alone: no other user can have put a socket or a lock in it.
bool OwnPrivateFolder(const QString& path) {
  struct stat seen {};
  return ::lstat(QFile::encodeName(path).constData(), &seen) == 0 && S_ISDIR(seen.st_mode) &&
         seen.st_uid == ::geteuid() && (seen.st_mode & 077) == 0;
}

}  // namespace

QString SingleInstance::DefaultFolder() {
  // The runtime folder is the user's alone while the session lasts. One that is not the user's
  // own (left in the environment by `su`) would hand this start over to another user's program.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (QDir::isAbsolutePath(runtime) && OwnPrivateFolder(runtime)) return runtime;
  // Without one, a folder of the user's own in the temporary folder, which everyone shares.
  const QString temporary =
      QDir::tempPath() + QStringLiteral("/kestrovane-") + QString::number(::geteuid());
  ::mkdir(QFile::encodeName(temporary).constData(), 0700);
  return OwnPrivateFolder(temporary) ? temporary : QString();
}

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName() const {
  return folder_ + QStringLiteral("/kestrovane.socket");
}

bool SingleInstance::Claim() {
  if (folder_.isEmpty()) return true;
  // Held from the check to the listen; a lock left by a killed program is taken over.
  QLockFile lock(folder_ + QStringLiteral("/kestrovane.lock"));
  lock.tryLock(kLockWaitMs);
  if (AskRunningInstance()) return false;
  // Nobody answered: what is left at the name is a socket of a program that was killed.
  QLocalServer::removeServer(ServerName());
  Listen();
  return true;
}

bool SingleInstance::AskRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(kConnectWaitMs)) return false;
  socket.write(kRequest);
  // Ends either way: an instance runs, and a second icon would only confuse.
  if (!socket.waitForBytesWritten(kAnswerWaitMs) || !socket.waitForReadyRead(kAnswerWaitMs) ||
      socket.readLine(kLongestRequest) != kAcknowledgement) {
    qWarning("kestrovane: the running instance did not answer");
  }
  return true;
}

void SingleInstance::Listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(ServerName())) {
    // The program runs all the same; only a later start will not find it.
    qWarning("kestrovane: cannot listen for later starts: %s",
             qUtf8Printable(server_->errorString()));
    server_.reset();
    return;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::Answer);
}

void SingleInstance::Answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      if (!socket->canReadLine() && socket->bytesAvailable() < kLongestRequest) return;
      const bool asked = socket->readLine(kLongestRequest) == kRequest;
      if (asked) socket->write(kAcknowledgement);
      // Answered before the window shows: the later start need not wait for it.
      socket->disconnectFromServer();
      if (asked) emit startedAgain();
    });
  }
}

}  // namespace kestrovane::qt
