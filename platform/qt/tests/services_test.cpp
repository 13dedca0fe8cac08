// The system services behind the core's ports: the steady clock, the file's folder, the
// background thread, and the file manager that shows the folder.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "backup/backup_name.h"
#include "private_desktop.h"
#include "system/local_clock.h"
#include "system/posix_files.h"
#include "system/thread_background.h"
#include "ui/properties_window.h"
#include "ui/system_dialogs.h"

// gtest shows texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kestrovane {

void PrintTo(const FileStamp& stamp, std::ostream* out) {
  *out << "{" << stamp.size << " bytes, " << stamp.modified << " ns}";
}

namespace qt {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

TEST(SteadyClockTest, NeverGoesBackAndCountsTheTimeThatPassed) {
  LocalClock clock;
  const std::int64_t start = clock.SteadyMilliseconds();
  std::int64_t last = start;
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t now = clock.SteadyMilliseconds();
    ASSERT_GE(now, last);
    last = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(clock.SteadyMilliseconds() - start, 50);
}

TEST(LocalClockTest, TellsTheSecondPassOfAnHourTheClockRepeats) {
  const struct {
    const char* zone;
    const char* utc;
    const char* shown;
    bool repeated;
  } cases[] = {
      {"Europe/London", "2026-10-25T00:30:00Z", "25.10.26 01:30", false},  // summer time
      {"Europe/London", "2026-10-25T00:59:59Z", "25.10.26 01:59", false},
      {"Europe/London", "2026-10-25T01:00:00Z", "25.10.26 01:00", true},  // set back an hour
      {"Europe/London", "2026-10-25T01:59:59Z", "25.10.26 01:59", true},
      {"Europe/London", "2026-10-25T02:00:00Z", "25.10.26 02:00", false},
      {"Europe/London", "2026-03-29T01:30:00Z", "29.03.26 02:30", false},       // set forward
      {"Australia/Lord_Howe", "2026-04-04T15:10:00Z", "05.04.26 01:40", true},  // half an hour
      {"Australia/Lord_Howe", "2026-04-04T15:30:00Z", "05.04.26 02:00", false},
      {"UTC", "2026-10-25T01:00:00Z", "25.10.26 01:00", false},
  };
  for (const auto& c : cases) {
    const QDateTime utc = QDateTime::fromString(c.utc, Qt::ISODate);
    ASSERT_TRUE(utc.isValid()) << c.utc;
    const QTimeZone zone(c.zone);
    ASSERT_TRUE(zone.isValid()) << c.zone;
    const LocalDateTime shown = LocalDateTimeOf(utc.toTimeZone(zone));
    EXPECT_EQ(DateStamp(shown) + " " + TimeStamp(shown).replace(2, 1, ":"), c.shown) << c.utc;
    EXPECT_EQ(shown.hourRepeated, c.repeated) << c.zone << " " << c.utc;
  }
}

// The backup job's quiet spell: waited whole, or ended by a stop from another thread well before
// its end.
TEST(SteadyClockTest, AWaitLastsItsTimeUnlessStopped) {
  LocalClock clock;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(clock.Wait(100, {}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  StopSource stop;
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.RequestStop();
  });
  const auto stopped = std::chrono::steady_clock::now();
  EXPECT_FALSE(clock.Wait(60'000, stop.Token()));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(30));
  stopper.join();
}

// A folder in which nothing can be removed, for as long as it lives: without write permission,
// or for root, whom permissions do not stop, marked immutable. Not every file system can be.
class RefusingFolder {
 public:
  explicit RefusingFolder(const std::string& path) : path_(path) {
    if (::geteuid() != 0) {
      refusing_ = ::chmod(path.c_str(), 0500) == 0;
      return;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    refusing_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
                ::ioctl(fd_, FS_IOC_SETFLAGS, &(flags |= FS_IMMUTABLE_FL)) == 0;
  }
  ~RefusingFolder() {
    if (fd_ >= 0) {
      int flags = 0;
      if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
      }
      ::close(fd_);
    } else {
      ::chmod(path_.c_str(), 0700);
    }
  }
  RefusingFolder(const RefusingFolder&) = delete;
  RefusingFolder& operator=(const RefusingFolder&) = delete;
  bool refusing() const { return refusing_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool refusing_ = false;
};

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    dir = scratch.path().toStdString() + "/";
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  QTemporaryDir scratch;
  std::string dir;  // with its separator, as the core splits a path
  PosixFiles files;
};

TEST_F(FilesTest, AStampIsTheSizeAndTheModificationTimeToTheNanosecond) {
  Write(dir + "report.doc", "12345");
  const timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "report.doc").c_str(), times, 0), 0);
  fs::create_symlink(dir + "report.doc", dir + "link.doc");
  ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::optional<FileStamp> stamp;
  };
  const FileStamp report{5, 1234567890123456789};
  const Case cases[] = {
      {dir + "report.doc", report},
      {dir + "link.doc", report},  // what the copier reads through the link
      {dir + "missing.doc", std::nullopt},
      {dir + "missing/report.doc", std::nullopt},
      {dir + "report.doc/report.doc", std::nullopt},
      // No regular file: nothing for the backup job to wait on.
      {dir, std::nullopt},
      {dir + "pipe", std::nullopt},
      {"/dev/null", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(files.Stamp(c.path), c.stamp) << c.path;
}

TEST_F(FilesTest, NamesAreTheFoldersEntriesAndAnEmptyFolderIsTheCurrentOne) {
  Write(dir + "report.doc", "");
  Write(dir + "05.03.24report.doc", "");
  Write(dir + ".hidden", "");
  fs::create_directory(dir + "sub");
  EXPECT_THAT(files.Names(dir),
              UnorderedElementsAre("report.doc", "05.03.24report.doc", ".hidden", "sub"));
  EXPECT_THAT(files.Names(dir + "sub"), IsEmpty());
  EXPECT_THAT(files.Names(dir + "missing/"), IsEmpty());
  EXPECT_THAT(files.Names(dir + "report.doc/"), IsEmpty());

  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir + "sub")));
  Write("here.doc", "");
  EXPECT_THAT(files.Names(""), UnorderedElementsAre("here.doc"));
  QDir::setCurrent(previous);
}

// A tree's walk takes the kinds from the listing: a link, to a file or a folder, is neither.
TEST_F(FilesTest, EntriesTellEachOnesKindItself) {
  using Kind = FolderEntry::Kind;
  Write(dir + "report.doc", "");
  fs::create_directory(dir + "sub");
  fs::create_symlink(dir + "report.doc", dir + "link.doc");
  fs::create_directory_symlink(dir + "sub", dir + "link");
  ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
  EXPECT_THAT(
      files.Entries(dir),
      UnorderedElementsAre(FolderEntry{"report.doc", Kind::File}, FolderEntry{"sub", Kind::Folder},
                           FolderEntry{"link.doc", Kind::Other}, FolderEntry{"link", Kind::Other},
                           FolderEntry{"pipe", Kind::Other}));
  EXPECT_THAT(files.Entries(dir + "sub/"), IsEmpty());
  EXPECT_THAT(files.Entries(dir + "missing/"), IsEmpty());
}

TEST_F(FilesTest, OnlyARegularFileItselfIsOne) {
  Write(dir + "05.03.24report.doc", "");
  fs::create_symlink(dir + "05.03.24report.doc", dir + "04.03.24report.doc");
  fs::create_symlink(dir + "missing.doc", dir + "03.03.24report.doc");
  fs::create_directory(dir + "02.03.24report.doc");
  ASSERT_EQ(::mkfifo((dir + "01.03.24report.doc").c_str(), 0600), 0);
  const struct {
    const char* name;
    bool regular;
  } cases[] = {
      {"05.03.24report.doc", true},  {"04.03.24report.doc", false}, {"03.03.24report.doc", false},
      {"02.03.24report.doc", false}, {"01.03.24report.doc", false}, {"missing.doc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(files.IsRegularFile(dir + c.name), c.regular) << c.name;
}

TEST_F(FilesTest, RemoveTellsWhyAFileStaysAndAGoneFileIsNoError) {
  fs::create_directory(dir + "locked");
  Write(dir + "locked/05.03.24report.doc", "kept");
  Write(dir + "05.03.24report.doc", "old copy");
  fs::create_directory(dir + "06.03.24report.doc");  // a folder named like a copy
  Write(dir + "target.doc", "kept");
  fs::create_symlink(dir + "target.doc", dir + "07.03.24report.doc");  // and a link
  RefusingFolder locked(dir + "locked");
  struct Case {
    std::string path;
    std::optional<CopyResult> why;
    bool gone;
  };
  const Case cases[] = {
      {dir + "05.03.24report.doc", std::nullopt, true},
      {dir + "05.03.24report.doc", std::nullopt, true},  // already gone
      {dir + "missing/05.03.24report.doc", std::nullopt, true},
      {dir + "06.03.24report.doc", CopyResult::Failed, false},
      {dir + "07.03.24report.doc", std::nullopt, true},  // the link itself
      {dir + "locked/05.03.24report.doc", CopyResult::AccessDenied, false},
  };
  for (const Case& c : cases) {
    if (c.why == CopyResult::AccessDenied && !locked.refusing()) continue;
    EXPECT_EQ(files.Remove(c.path), c.why) << c.path;
    EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), !c.gone) << c.path;
  }
  EXPECT_EQ(fs::file_size(dir + "target.doc"), 4u) << "never what a link points to";
}

TEST_F(FilesTest, AFolderIsOneItselfOrThroughALinkAndOnlyABareOneIsMadeOneLevel) {
  Write(dir + "report.doc", "");
  fs::create_directory(dir + "copies");
  fs::create_symlink(dir + "copies", dir + "link");
  fs::create_symlink(dir + "report.doc", dir + "file link");
  fs::create_symlink(dir + "missing", dir + "dangling");
  const struct {
    const char* name;
    bool folder;
  } looks[] = {{"copies", true},         {"link", true},      {"report.doc", false},
               {"file link", false},     {"dangling", false}, {"missing", false},
               {"missing/copies", false}};
  for (const auto& c : looks) EXPECT_EQ(files.IsFolder(dir + c.name), c.folder) << c.name;

  RefusingFolder locked(dir + "copies");
  struct Case {
    std::string path;
    std::optional<CopyResult> why;
    bool folderAfter;
  };
  const Case makes[] = {
      {dir + "new", std::nullopt, true},
      {dir + "new", std::nullopt, true},                  // there already
      {dir + "link", std::nullopt, true},                 // a link to a folder is one
      {dir + "a/b", CopyResult::NotFound, false},         // never its parents
      {dir + "report.doc", CopyResult::NotFound, false},  // a file in the folder's place
      {dir + "dangling", CopyResult::NotFound, false},
      {dir + "copies/sub", CopyResult::AccessDenied, false},
  };
  for (const Case& c : makes) {
    if (c.why == CopyResult::AccessDenied && !locked.refusing()) continue;
    EXPECT_EQ(files.MakeFolder(c.path), c.why) << c.path;
    EXPECT_EQ(files.IsFolder(c.path), c.folderAfter) << c.path;
  }
  EXPECT_FALSE(fs::exists(dir + "a"));
}

TEST_F(FilesTest, TheRoomIsWhatTheUserMayWriteOnTheFoldersVolume) {
  struct statvfs volume {};
  ASSERT_EQ(::statvfs(dir.c_str(), &volume), 0);
  const std::optional<DiskSpace> space = files.Space(dir);
  ASSERT_TRUE(space);
  EXPECT_EQ(space->total, std::uint64_t{volume.f_blocks} * volume.f_frsize);
  // Other programs write meanwhile: near, not equal.
  const std::uint64_t available = std::uint64_t{volume.f_bavail} * volume.f_frsize;
  EXPECT_NEAR(static_cast<double>(space->available), static_cast<double>(available), 64 << 20);
  EXPECT_LE(space->available, space->total);
  EXPECT_EQ(files.Space(dir + "missing"), std::nullopt);

  // The blocks kept for root are not the user's; a file system may leave the fragment size 0.
  struct statvfs reserved {};
  reserved.f_frsize = 4096;
  reserved.f_blocks = 1000;
  reserved.f_bfree = 300;
  reserved.f_bavail = 250;
  EXPECT_EQ(SpaceOf(reserved), (DiskSpace{250 * 4096, 1000 * 4096}));
  reserved.f_frsize = 0;
  reserved.f_bsize = 512;
  EXPECT_EQ(SpaceOf(reserved), (DiskSpace{250 * 512, 1000 * 512}));
}

// The background as the presenter uses it, with a work that goes on until it is asked to stop,
// as a copy of a large file does.
class BackgroundTest : public ::testing::Test {
 protected:
  using Work = std::function<void(const StopToken&)>;
  Work WorkUntilStopped() {
    return [this](const StopToken& stop) {
      workThread = std::this_thread::get_id();
      while (!stop.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      workEnded = true;
    };
  }
  std::function<void()> CountDone() {
    return [this] {
      doneThread = std::this_thread::get_id();
      ++dones;
    };
  }
  static void Nothing(const StopToken&) {}

  ThreadBackground background;
  std::atomic<bool> workEnded{false};
  std::thread::id workThread;
  std::thread::id doneThread;
  int dones = 0;
};

TEST_F(BackgroundTest, RunsTheWorkOffTheWindowsThreadAndDoneOnIt) {
  background.Run([this](const StopToken&) { workThread = std::this_thread::get_id(); },
                 CountDone());
  EXPECT_EQ(dones, 0);  // never inside Run
  ASSERT_TRUE(QTest::qWaitFor([this] { return dones == 1; }));
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_EQ(doneThread, std::this_thread::get_id());

  // The next work may start from the last one's done, as the presenter starts a pending copy.
  background.Run(Nothing, [this] { background.Run(Nothing, CountDone()); });
  ASSERT_TRUE(QTest::qWaitFor([this] { return dones == 2; }));
}

TEST_F(BackgroundTest, StopAsksTheWorkToStopWaitsForItAndDropsItsDone) {
  background.Run(WorkUntilStopped(), CountDone());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(workEnded);
  background.Stop();
  EXPECT_TRUE(workEnded);

  // A work that ended before the Stop, its done still on its way through the event loop. It
  // starts unstopped: the last work's stop is not the next one's.
  std::atomic<bool> quickWorkEnded{false};
  std::atomic<bool> quickWorkStopped{true};
  background.Run(
      [&](const StopToken& stop) {
        quickWorkStopped = stop.StopRequested();
        quickWorkEnded = true;
      },
      CountDone());
  while (!quickWorkEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(quickWorkStopped);
  background.Stop();

  QTest::qWait(100);
  EXPECT_EQ(dones, 0);
  background.Stop();  // nothing under way: nothing to do

  background.Run(Nothing, CountDone());
  EXPECT_TRUE(QTest::qWaitFor([this] { return dones == 1; }));
}

TEST_F(BackgroundTest, ItsEndStopsTheWorkUnderWay) {
  {
    ThreadBackground ending;
    ending.Run(WorkUntilStopped(), CountDone());
  }
  EXPECT_TRUE(workEnded);
  QTest::qWait(50);
  EXPECT_EQ(dones, 0);
}

TEST_F(BackgroundTest, ALookUpRunsBesideAWorkUnderWayAndEndsOnTheWindowsThread) {
  background.Run(WorkUntilStopped(), CountDone());
  std::thread::id lookUpThread;
  background.LookUp([&] { lookUpThread = std::this_thread::get_id(); }, CountDone());
  ASSERT_TRUE(QTest::qWaitFor([this] { return dones == 1; }));
  EXPECT_NE(lookUpThread, std::this_thread::get_id());
  EXPECT_EQ(doneThread, std::this_thread::get_id());
  EXPECT_FALSE(workEnded);
  background.Stop();
  EXPECT_TRUE(workEnded);
  EXPECT_FALSE(background.Abandoned());
}

// A work stuck on a file system that stopped answering: it heeds no stop until released.
struct Stuck {
  void Wait() {
    std::unique_lock lock(mutex);
    released.wait(lock, [this] { return open; });
    lock.unlock();
    ++ended;
  }
  void Release() {
    {
      const std::lock_guard lock(mutex);
      open = true;
    }
    released.notify_all();
  }
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
  std::atomic<int> ended{0};
};

TEST_F(BackgroundTest, StopLeavesWhatIsStuckAfterItsWaitAndNothingOfItComesBack) {
  const auto stuck = std::make_shared<Stuck>();
  {
    ThreadBackground waiting(std::chrono::milliseconds(100));
    waiting.Run([stuck](const StopToken&) { stuck->Wait(); }, CountDone());
    waiting.LookUp([stuck] { stuck->Wait(); }, CountDone());
    waiting.Stop();
    EXPECT_EQ(stuck->ended, 0);  // returned while both still wait
    EXPECT_TRUE(waiting.Abandoned());
    stuck->Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stuck->ended == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(dones, 0);
  }

  // Released only once the background has gone: the thread finds nobody to tell.
  const auto later = std::make_shared<Stuck>();
  {
    ThreadBackground waiting(std::chrono::milliseconds(10));
    waiting.Run([later](const StopToken&) { later->Wait(); }, CountDone());
  }
  later->Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return later->ended == 1; }));
  QTest::qWait(50);
  EXPECT_EQ(dones, 0);
}

// A copy of a second file starts beside one that hangs: each work runs at once on a thread of its
// own with a stop of its own, and Stop stops them all within one wait.
TEST_F(BackgroundTest, AWorkStartsBesideOneUnderWayAndStopEndsThemAll) {
  const auto held = std::make_shared<Stuck>();
  background.Run([held](const StopToken&) { held->Wait(); }, CountDone());
  std::atomic<bool> secondStopped{true};
  background.Run([&](const StopToken& stop) { secondStopped = stop.StopRequested(); }, CountDone());
  ASSERT_TRUE(QTest::qWaitFor([this] { return dones == 1; }));  // the first still held
  EXPECT_FALSE(secondStopped);
  held->Release();
  ASSERT_TRUE(QTest::qWaitFor([this] { return dones == 2; }));

  // Two under way: Stop raises each one's token and waits for both; neither's done comes.
  std::atomic<int> stopped{0};
  const auto untilStopped = [&stopped](const StopToken& stop) {
    while (!stop.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++stopped;
  };
  background.Run(untilStopped, CountDone());
  background.Run(untilStopped, CountDone());
  background.Stop();
  EXPECT_EQ(stopped, 2);
  QTest::qWait(50);
  EXPECT_EQ(dones, 2);
  EXPECT_FALSE(background.Abandoned());

  // Two hung on a dead mount: one wait for both, not one each, and both left to themselves.
  const auto hung = std::make_shared<Stuck>();
  {
    constexpr std::chrono::milliseconds wait(500);
    ThreadBackground waiting(wait);
    waiting.Run([hung](const StopToken&) { hung->Wait(); }, CountDone());
    waiting.Run([hung](const StopToken&) { hung->Wait(); }, CountDone());
    const auto before = std::chrono::steady_clock::now();
    waiting.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2 * wait);
    EXPECT_TRUE(waiting.Abandoned());
  }
  hung->Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return hung->ended == 2; }));
  QTest::qWait(50);
  EXPECT_EQ(dones, 2);
}

// A file manager on the tests' own session bus, as Nautilus or Dolphin answers there.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList calls;  // "ShowItems <uri>", "ShowFolders <uri>"

 public slots:
  void ShowItems(const QStringList& uris, const QString&) {
    calls << QStringLiteral("ShowItems ") + uris.join(' ');
  }
  void ShowFolders(const QStringList& uris, const QString&) {
    calls << QStringLiteral("ShowFolders ") + uris.join(' ');
  }
};

class ShowInFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    dir = scratch.path();
    opened.urls.clear();
  }
  void TearDown() override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
  }
  bool StartFileManager() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                              QDBusConnection::ExportAllSlots) &&
           bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
  }
  // What the desktop was asked to do, once it has been asked.
  QString Asked() {
    if (!QTest::qWaitFor([this] { return !fileManager.calls.isEmpty() || !opened.urls.isEmpty(); }))
      return QStringLiteral("nothing");
    if (!opened.urls.isEmpty())
      return QStringLiteral("open ") + opened.urls.constFirst().toString();
    return fileManager.calls.join('|');
  }

  QTemporaryDir scratch;
  QString dir;
  FakeFileManager fileManager;
  testing::OpenedUrls& opened = testing::OpenedUrls::Catch();
  PropertiesWindow window;
  SystemDialogs dialogs{window};
};

TEST_F(ShowInFolderTest, TheFileManagerShowsTheCopyChosenInItsFolder) {
  if (!StartFileManager()) GTEST_SKIP() << "no session bus (dbus-daemon) for the tests";
  const std::string copy = "05.03.24(09-07)мой отчёт #1.doc";
  std::ofstream((dir + "/").toStdString() + copy) << "copy";
  const QString folderUri = QStringLiteral("file://") + dir;
  const QString copyUri =
      folderUri + "/05.03.24(09-07)%D0%BC%D0%BE%D0%B9%20%D0%BE%D1%82%D1%87%D1%91%D1%82%20%231.doc";
  struct Case {
    std::string selected;
    QString asked;
  };
  const Case cases[] = {
      {copy, "ShowItems " + copyUri},
      {"", "ShowFolders " + folderUri},  // no copy yet, and the file is gone
  };
  for (const Case& c : cases) {
    fileManager.calls.clear();
    dialogs.ShowInFolder(dir.toStdString() + "/", c.selected);
    EXPECT_EQ(Asked(), c.asked) << c.selected;
  }

  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir));
  fileManager.calls.clear();
  dialogs.ShowInFolder("", copy);  // a file named without its folder
  EXPECT_EQ(Asked(), "ShowItems " + copyUri);
  QDir::setCurrent(previous);
  EXPECT_THAT(opened.urls, IsEmpty());
}

TEST_F(ShowInFolderTest, WithoutAFileManagerTheFolderOpens) {
  std::ofstream((dir + "/report.doc").toStdString()) << "file";
  dialogs.ShowInFolder(dir.toStdString() + "/", "report.doc");
  EXPECT_EQ(Asked(), "open " + QUrl::fromLocalFile(dir).toString());

  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir));
  opened.urls.clear();
  dialogs.ShowInFolder("", "report.doc");
  EXPECT_EQ(Asked(), "open " + QUrl::fromLocalFile(dir).toString());
  QDir::setCurrent(previous);
}

}  // namespace
}  // namespace qt
}  // namespace kestrovane

#include "services_test.moc"
