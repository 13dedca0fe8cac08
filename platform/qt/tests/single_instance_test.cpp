// One running program per user: a later start hands its request to the first and ends with the
// answer; what a killed program left behind never stops a new one.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scratch.h"
#include "system/private_folder.h"
#include "system/single_instance.h"
#include "system/unique_fd.h"

// gtest shows texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kestrovane::qt {
namespace {

// A socket listening at `path`, as a program's.
UniqueFd ListenAt(const QString& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd.get(), 1) != 0) {
    return UniqueFd();
  }
  return fd;
}

// An answerer that counts the requests to show the window.
std::function<std::string(const std::string&)> CountShows(int& shown) {
  return [&shown](const std::string& request) {
    if (request != "show") return std::string();
    ++shown;
    return std::string("0\n");
  };
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  // A start in a thread of its own, as another process would be, while this thread's event loop
  // lets the first instance answer; whether it was to run. A std::thread, whose join
  // ThreadSanitizer sees (QThread::wait synchronises inside Qt's own library).
  bool StartAnother() {
    std::atomic<bool> runs{true};
    std::atomic<bool> finished{false};
    std::thread start([this, &runs, &finished] {
      runs = !SingleInstance(folder.path()).AskOrBecome("show");
      finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished.load(); }, 10000));
    start.join();
    return runs;
  }

  QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, ALaterStartAsksTheFirstToShowItselfAndEnds) {
  auto first = std::make_unique<SingleInstance>(folder.path());
  int shown = 0;
  ASSERT_FALSE(first->AskOrBecome("show"));
  first->Hear(CountShows(shown));
  struct stat socket {};
  ASSERT_EQ(::stat(QFile::encodeName(first->ServerName()).constData(), &socket), 0);
  EXPECT_TRUE(S_ISSOCK(socket.st_mode));
  EXPECT_EQ(socket.st_mode & 077, 0U);  // for the user alone

  EXPECT_FALSE(StartAnother());
  EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown == 1; }));
  EXPECT_FALSE(StartAnother());
  EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown == 2; }));

  first.reset();  // the first ended: the next start runs
  EXPECT_TRUE(StartAnother());
}

TEST_F(SingleInstanceTest, WhatAKilledInstanceLeftDoesNotStopANewStart) {
  // The child holds the lock, as a start does between its check and its listen, and a socket
  // bound at the name, and is killed: its socket file and its lock file stay.
  const testing::ChildEnd killed = testing::RunInChild([this] {
    QLockFile lock(folder.path() + "/kestrovane.lock");
    lock.lock();
    const UniqueFd socket = ListenAt(folder.path() + "/kestrovane.socket");
    ::raise(SIGKILL);
    return 0;
  });
  ASSERT_EQ(killed.signal, SIGKILL);
  ASSERT_TRUE(QFile::exists(folder.path() + "/kestrovane.socket"));
  ASSERT_TRUE(QFile::exists(folder.path() + "/kestrovane.lock"));

  SingleInstance next(folder.path());
  int shown = 0;
  EXPECT_FALSE(next.AskOrBecome("show"));
  next.Hear(CountShows(shown));
  // The dead program's lock was taken over, not waited out, and let go.
  EXPECT_FALSE(QFile::exists(folder.path() + "/kestrovane.lock"));
  EXPECT_FALSE(StartAnother());  // and it is the one a later start finds
  EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown == 1; }));
}

TEST_F(SingleInstanceTest, AStartWaitsForAnotherBetweenItsCheckAndItsListen) {
  // Another start holds the lock: it found no program and is about to listen.
  QLockFile checking(folder.path() + "/kestrovane.lock");
  ASSERT_TRUE(checking.lock());
  std::atomic<bool> runs{true};
  std::atomic<bool> finished{false};
  std::thread later([this, &runs, &finished] {
    runs = !SingleInstance(folder.path()).AskOrBecome("show");
    finished = true;
  });
  QTest::qWait(300);  // the later start, finding no program either, would listen now
  // The other listens, and lets each caller go unanswered.
  const UniqueFd other = ListenAt(SingleInstance(folder.path()).ServerName());
  EXPECT_TRUE(other);
  QSocketNotifier calls(other.get(), QSocketNotifier::Read);
  QObject::connect(&calls, &QSocketNotifier::activated,
                   [&other] { const UniqueFd caller(::accept(other.get(), nullptr, nullptr)); });
  checking.unlock();
  EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished.load(); }, 10000));
  later.join();
  EXPECT_FALSE(runs);  // it found the other once that listened
}

TEST_F(SingleInstanceTest, OnlyAWholeRequestShowsTheWindowAndNoCallerStopsTheNextStart) {
  SingleInstance first(folder.path());
  int shown = 0;
  ASSERT_FALSE(first.AskOrBecome("show"));
  first.Hear(CountShows(shown));
  const auto address = [&first] {
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::strncpy(to.sun_path, QFile::encodeName(first.ServerName()).constData(),
                 sizeof to.sun_path - 1);
    return to;
  }();
  const struct {
    QByteArray sent;
    int shows;
  } callers[] = {
      {"", 0},                     // connects and goes
      {"show", 0},                 // goes before the line ends
      {"hide\n", 0},               // another request
      {QByteArray(5000, 'x'), 0},  // a long one is cut short, not waited out
      {"show\nshow\n", 1},         // once a connection
      {"show\n", 1},               // gone before the answer: no SIGPIPE ends the program
  };
  for (const auto& caller : callers) {
    {
      const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      ASSERT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
                0);
      ::send(fd.get(), caller.sent.constData(), static_cast<std::size_t>(caller.sent.size()),
             MSG_NOSIGNAL);
    }
    QTest::qWait(50);
    EXPECT_EQ(shown, caller.shows) << caller.sent.toStdString();
    shown = 0;
  }
  EXPECT_FALSE(StartAnother());  // and the next start is still heard
  EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown == 1; }));
}

TEST_F(SingleInstanceTest, ALaterStartGetsTheAnswerWholeAndAsksWithoutBecomingTheFirst) {
  // Nobody runs: asking finds none and takes no place.
  EXPECT_FALSE(SingleInstance(folder.path()).Ask("status"));
  EXPECT_FALSE(QFile::exists(SingleInstance(folder.path()).ServerName()));

  SingleInstance first(folder.path());
  ASSERT_FALSE(first.AskOrBecome("show"));
  std::vector<std::string> heard;
  // Far more than a socket holds at once, of two-byte letters: it goes in parts, none cut.
  std::string longAnswer = "1\nKestrovane\n";
  for (int file = 1; longAnswer.size() < 2 * 1024 * 1024 + 1; ++file) {
    longAnswer += "отчёт " + std::to_string(file) + ".doc — Копия не сделана: нет доступа\n";
  }
  first.Hear([&heard, &longAnswer](const std::string& request) {
    heard.push_back(request);
    return request == "status" ? longAnswer : std::string();
  });
  const auto ask = [this](const char* request) {
    std::optional<std::string> answer;
    std::atomic<bool> finished{false};
    std::thread later([this, request, &answer, &finished] {
      answer = SingleInstance(folder.path()).Ask(request);
      finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished.load(); }, 10000));
    later.join();
    return answer;
  };
  EXPECT_EQ(ask("status"), longAnswer);
  EXPECT_EQ(ask("bogus"), "");  // a request it does not know: no answer
  // A copy of one file named by its path, as long as a command may name one, arrives whole.
  std::string path = "/home/я/Отчёты за год/";
  while (path.size() < kLongestFileArgument - 11) path += "ё";
  path += "/report.doc";
  path.resize(kLongestFileArgument, 'x');
  const std::string backup = "backup " + path;
  EXPECT_EQ(ask(backup.c_str()), "");
  EXPECT_EQ(heard, (std::vector<std::string>{"status", "bogus", backup}));
}

// Where instances meet and copies for viewing go: the session's runtime folder when it is the
// user's alone; else the login manager's /run/user/<uid> (a start from cron has no
// $XDG_RUNTIME_DIR and must still find the session's program); else the user's cache. Never a
// folder that someone else made or may write into.
TEST(ProgramFolderTest, IsTheUsersOwnRuntimeFolderElseTheLoginManagersElseTheCache) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const std::string root = scratch.path().toStdString();
  const std::string runtime = root + "/runtime";
  const std::string userRoot = root + "/run-user";
  const std::string userRuntime = userRoot + "/" + std::to_string(::geteuid());
  const std::string cache = root + "/home/.cache";  // missing: a new account's
  enum class Place { Mine, OpenToOthers, Missing };
  struct Case {
    Place runtime;
    Place userRuntime;
    std::string expected;  // the folder's parent
  };
  const Case cases[] = {
      {Place::Mine, Place::Mine, runtime},
      {Place::OpenToOthers, Place::Mine, userRuntime},  // not the runtime folder it claims to be
      {Place::Missing, Place::Mine, userRuntime},       // cron
      {Place::Missing, Place::OpenToOthers, cache},
      {Place::Missing, Place::Missing, cache},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(userRoot);
    for (const auto& [place, path] :
         {std::pair{c.runtime, runtime}, {c.userRuntime, userRuntime}}) {
      if (place == Place::Missing) continue;
      ASSERT_EQ(::mkdir(path.c_str(), place == Place::Mine ? 0700 : 0755), 0);
    }
    const std::string folder =
        ProgramFolder({c.runtime == Place::Missing ? "" : runtime, userRoot, cache});
    EXPECT_EQ(folder, c.expected + "/kestrovane");
    struct stat made {};
    ASSERT_EQ(::lstat(folder.c_str(), &made), 0);
    EXPECT_TRUE(S_ISDIR(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0700U);
  }

  // A cache folder already there but open to others, or a link or another user's folder in the
  // program folder's place: none at all, and each start runs on its own.
  std::filesystem::remove_all(root);
  ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((root + "/shared").c_str(), 0777), 0);
  ::chmod((root + "/shared").c_str(), 0777);
  EXPECT_EQ(ProgramFolder({"", userRoot, root + "/shared"}), "");
  EXPECT_FALSE(std::filesystem::exists(root + "/shared/kestrovane"));
  ASSERT_EQ(::mkdir((root + "/mine").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((root + "/elsewhere").c_str(), 0700), 0);
  std::filesystem::create_directory_symlink(root + "/elsewhere", root + "/mine/kestrovane");
  EXPECT_EQ(ProgramFolder({"", userRoot, root + "/mine"}), "");
  EXPECT_EQ(ProgramFolder({"relative", "", "relative/cache"}), "");
  SingleInstance nowhere{QString()};
  EXPECT_FALSE(nowhere.AskOrBecome("show"));  // runs rather than not at all
}

}  // namespace
}  // namespace kestrovane::qt
