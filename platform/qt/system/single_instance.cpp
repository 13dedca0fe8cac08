#include "system/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace kestrovane::qt {
namespace {

// The longest request a later start sends: a command's word and the file it names.
constexpr qsizetype kLongestRequest = static_cast<qsizetype>(kLongestFileArgument) + 64;
// An answer may list every file the program guards, each on a line of a few hundred bytes; past
// this bound it is taken for no answer rather than kept growing.
constexpr std::size_t kLongestAnswer = 16 * 1024 * 1024;
// A running instance answers at once; these only bound the wait for one that hangs.
constexpr int kConnectWaitMs = 1000;
constexpr int kAnswerWaitMs = 3000;
// A later start that neither asks nor takes its answer in this time is let go.
constexpr int kCallerWaitMs = 30000;
// As long as another start may take to check and listen.
constexpr int kLockWaitMs = 5000;
// Out of descriptors: later starts wait in the queue for a while rather than spin the program.
constexpr int kAcceptPauseMs = 1000;

// None for a path too long for a socket's address.
std::optional<sockaddr_un> SocketAddress(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
    return std::nullopt;
  }
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  return address;
}

void SetTimeout(int fd, int option, int milliseconds) {
  const timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, option, &wait, sizeof wait);
}

// One later start's connection, until it is answered or goes away. The notifiers go before the
// descriptor they watch.
struct Caller : QObject {
  Caller(UniqueFd socket, QObject* parent)
      : QObject(parent),
        fd(std::move(socket)),
        readable(fd.get(), QSocketNotifier::Read),
        writable(fd.get(), QSocketNotifier::Write) {
    writable.setEnabled(false);
    QTimer::singleShot(kCallerWaitMs, this, [this] { deleteLater(); });
  }

  // Reads what came; true once the request is whole or the caller has gone.
  bool Read() {
    char chunk[kLongestRequest];
    const ssize_t got =
        ::recv(fd.get(), chunk, static_cast<std::size_t>(kLongestRequest - request.size()), 0);
    if (got < 0) return errno != EAGAIN && errno != EINTR;
    request.append(chunk, got);
    return got == 0 || request.contains('\n') || request.size() >= kLongestRequest;
  }

  // Sends what the socket takes of the answer now; true once all of it went or the caller has
  // gone. A long answer goes in parts, as the caller reads them.
  bool Write() {
    while (sent < answer.size()) {
      const ssize_t put =
          ::send(fd.get(), answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
      sent += static_cast<std::size_t>(put);
    }
    return true;
  }

  // The answer is whole: the caller reads to the end.
  void Done() {
    readable.setEnabled(false);
    writable.setEnabled(false);
    ::shutdown(fd.get(), SHUT_RDWR);
    deleteLater();
  }

  UniqueFd fd;
  QSocketNotifier readable;
  QSocketNotifier writable;
  QByteArray request;
  std::string answer;
  std::size_t sent = 0;
};

}  // namespace

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
  // The name is free for the next program at once; a killed one's is taken over (AskOrBecome).
  if (listener_) ::unlink(QFile::encodeName(ServerName()).constData());
}

QString SingleInstance::ServerName() const {
  return folder_ + QStringLiteral("/kestrovane.socket");
}

std::optional<std::string> SingleInstance::AskOrBecome(const std::string& request) {
  if (folder_.isEmpty()) return std::nullopt;
  // Held from the check to the listen; a lock left by a killed program is taken over.
  QLockFile lock(folder_ + QStringLiteral("/kestrovane.lock"));
  lock.tryLock(kLockWaitMs);
  if (std::optional<std::string> answer = Ask(request)) return answer;
  // Nobody answered: what is left at the name is a socket of a program that was killed.
  ::unlink(QFile::encodeName(ServerName()).constData());
  Listen();
  return std::nullopt;
}

std::optional<std::string> SingleInstance::Ask(const std::string& request) {
  const std::optional<sockaddr_un> address = SocketAddress(ServerName());
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (folder_.isEmpty() || !address || !socket) return std::nullopt;
  // Linux bounds a wait in a full queue by the send timeout.
  SetTimeout(socket.get(), SO_SNDTIMEO, kConnectWaitMs);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return std::nullopt;
  }
  SetTimeout(socket.get(), SO_SNDTIMEO, kAnswerWaitMs);
  SetTimeout(socket.get(), SO_RCVTIMEO, kAnswerWaitMs);
  // The answer is what comes until the instance lets go; an instance gone meanwhile, or one that
  // does not answer in time, gives an empty or a cut one, which the asker does not take.
  const std::string line = request + '\n';
  if (::send(socket.get(), line.data(), line.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(line.size())) {
    return std::string();
  }
  std::string answer;
  for (;;) {
    char chunk[64 * 1024];
    const ssize_t got = ::recv(socket.get(), chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return answer;
    // Cut short by the wait's end, or beyond any answer: never taken in part.
    if (got < 0 || answer.size() + static_cast<std::size_t>(got) > kLongestAnswer) {
      return std::string();
    }
    answer.append(chunk, static_cast<std::size_t>(got));
  }
}

void SingleInstance::Hear(std::function<std::string(const std::string&)> answerer) {
  answerer_ = std::move(answerer);
  if (!listener_ || accepting_) return;
  accepting_ = std::make_unique<QSocketNotifier>(listener_.get(), QSocketNotifier::Read);
  connect(accepting_.get(), &QSocketNotifier::activated, this, &SingleInstance::Accept);
}

void SingleInstance::Listen() {
  const std::optional<sockaddr_un> address = SocketAddress(ServerName());
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  // For the user alone, as its folder is; others cannot reach it there in the meantime. Nobody
  // connects before the listen either: later starts wait for the lock.
  if (!address || !socket ||
      ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::chmod(address->sun_path, 0600) != 0 || ::listen(socket.get(), SOMAXCONN) != 0) {
    // The program runs all the same; only a later start will not find it.
    qWarning("kestrovane: cannot listen for later starts: %s",
             address ? std::strerror(errno) : "the folder's name is too long");
    if (socket && address) ::unlink(address->sun_path);
    return;
  }
  listener_ = std::move(socket);
}

void SingleInstance::Accept() {
  for (;;) {
    UniqueFd accepted(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!accepted) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        accepting_->setEnabled(false);
        QTimer::singleShot(kAcceptPauseMs, accepting_.get(),
                           [this] { accepting_->setEnabled(true); });
      }
      return;  // none waiting, or one that gave up meanwhile
    }
    auto* caller = new Caller(std::move(accepted), this);
    connect(&caller->readable, &QSocketNotifier::activated, caller, [this, caller] {
      if (!caller->Read()) return;
      caller->readable.setEnabled(false);
      // Its first line, whole; what is not a request the answerer knows gets no answer.
      const qsizetype end = caller->request.indexOf('\n');
      caller->answer = end < 0 ? std::string() : answerer_(caller->request.left(end).toStdString());
      if (caller->Write()) {
        caller->Done();
      } else {
        caller->writable.setEnabled(true);
      }
    });
    connect(&caller->writable, &QSocketNotifier::activated, caller, [caller] {
      if (caller->Write()) caller->Done();
    });
  }
}

}  // namespace kestrovane::qt
