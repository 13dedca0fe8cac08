// The watch for saves on a real folder: every way an editor saves is one save, what happens
// beside the file is none, the folder may go and come back, a file may be followed by looks
// alone, and a thread stuck in a look neither holds up the watch's end nor calls back after it.

#include "system/inotify_save_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "system/posix_files.h"

namespace kestrovane::qt {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Way = InotifySaveWatch::Way;
using namespace std::chrono_literals;

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Writes `text` over the start of the file without truncating it, as a database or an editor
// that writes in place does.
void WriteInPlace(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

class SaveWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    dir = scratch.path().toStdString();
    path = dir + "/отчёт.doc";
    Write(path, "the first text");
  }
  // Follows `paths` and waits until each thread has taken its first look, so that what the test
  // does next is a change.
  void Follow(InotifySaveWatch& watch, const std::vector<std::string>& paths) {
    watch.OnSaved([this](const std::string& saved) { saves.push_back(saved); });
    std::vector<Followed> items;
    for (const std::string& each : paths) items.push_back({each});
    watch.Follow(items);
    for (const std::string& followed : paths) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return watch.WayOf(followed) != Way::Starting; }));
    }
  }
  bool WaitForSaves(std::size_t count) {
    return QTest::qWaitFor([&] { return saves.size() >= count; }, 10000);
  }
  // Long enough for a late save to come: several times the watch's wait for quiet.
  static void LetLateSavesCome() { QTest::qWait(500); }

  QTemporaryDir scratch;
  std::string dir;
  std::string path;
  std::vector<std::string> saves;
};

TEST_F(SaveWatchTest, EachWayOfSavingIsOneSave) {
  InotifySaveWatch watch;
  Follow(watch, {path});
  EXPECT_EQ(watch.WayOf(path), Way::Notifications);
  // Each writes a text of another length, so that the save shows in the size whatever the
  // clock's grain.
  const std::pair<const char*, std::function<void()>> saving[] = {
      {"written in place", [&] { WriteInPlace(path, "written in place, longer"); }},
      {"truncated and written", [&] { Write(path, "truncated"); }},
      {"removed and made anew",
       [&] {
         fs::remove(path);
         Write(path, "made anew after removal");
       }},
      {"written beside and renamed over",
       [&] {
         Write(dir + "/.~отчёт.doc.tmp", "renamed over the file");
         fs::rename(dir + "/.~отчёт.doc.tmp", path);
       }},
  };
  for (const auto& [how, save] : saving) {
    saves.clear();
    save();
    ASSERT_TRUE(WaitForSaves(1)) << how;
    LetLateSavesCome();
    EXPECT_THAT(saves, ElementsAre(path)) << how;
  }
}

// A link to a file in another folder: the saves of the file it names are seen, by notifications,
// as the link's folder tells nothing of them; pointed at another file, the link's saves are that
// file's.
TEST_F(SaveWatchTest, ALinkIsFollowedToItsFileInAnotherFolder) {
  fs::create_directories(dir + "/Ссылки");
  fs::create_directories(dir + "/Документы");
  const std::string real = dir + "/Документы/план.doc";
  const std::string other = dir + "/Документы/другой.doc";
  const std::string link = dir + "/Ссылки/план.doc";
  Write(real, "the plan");
  Write(other, "another plan, longer");
  fs::create_symlink("../Документы/план.doc", link);
  InotifySaveWatch watch;
  Follow(watch, {link});
  EXPECT_EQ(watch.WayOf(link), Way::Notifications);

  const std::pair<const char*, std::function<void()>> saving[] = {
      {"written in place", [&] { WriteInPlace(real, "the plan, written in place"); }},
      {"written beside and renamed over",
       [&] {
         Write(real + ".tmp", "the plan, renamed over");
         fs::rename(real + ".tmp", real);
       }},
      // Pointed elsewhere: the file it names now is another, and so is its stamp.
      {"pointed at another file",
       [&] {
         fs::create_symlink(other, link + ".new");
         fs::rename(link + ".new", link);
       }},
      {"the other file saved", [&] { Write(other, "another plan, saved"); }},
  };
  for (const auto& [how, save] : saving) {
    saves.clear();
    save();
    ASSERT_TRUE(WaitForSaves(1)) << how;
    LetLateSavesCome();
    EXPECT_THAT(saves, ElementsAre(link)) << how;
  }
  EXPECT_EQ(watch.WayOf(link), Way::Notifications);
}

TEST_F(SaveWatchTest, ReadingTheFileAndWorkBesideItAreNoSave) {
  InotifySaveWatch watch;
  Follow(watch, {path});
  std::string text;
  std::ifstream(path) >> text;
  // The program's own copies beside the file, their thinning, another file's save by rename.
  const std::string copy = dir + "/05.03.24(09-07)отчёт.doc";
  Write(copy, "a copy");
  fs::remove(copy);
  Write(dir + "/план.doc.tmp", "another file");
  fs::rename(dir + "/план.doc.tmp", dir + "/план.doc");
  fs::create_directory(dir + "/Архив");
  LetLateSavesCome();
  EXPECT_THAT(saves, IsEmpty());

  Write(path, "saved after all that");  // the watch was listening all along
  ASSERT_TRUE(WaitForSaves(1));
  LetLateSavesCome();
  EXPECT_THAT(saves, ElementsAre(path));
}

TEST_F(SaveWatchTest, AFolderRemovedAndMadeAgainIsLookedAtThenWatchedAgain) {
  const std::string folder = dir + "/Документы";
  const std::string file = folder + "/план.doc";
  fs::create_directory(folder);
  Write(file, "the plan");
  InotifySaveWatch watch({.lookEvery = 200ms});
  Follow(watch, {file});
  EXPECT_EQ(watch.WayOf(file), Way::Notifications);

  fs::remove_all(folder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch.WayOf(file) == Way::Looks; }));
  LetLateSavesCome();
  EXPECT_THAT(saves, IsEmpty());  // a file gone is no save

  fs::create_directory(folder);
  Write(file, "the plan, restored");
  ASSERT_TRUE(WaitForSaves(1));  // a look found it there again
  EXPECT_EQ(watch.WayOf(file), Way::Notifications);
  Write(file, "the plan, saved once watched again");
  ASSERT_TRUE(WaitForSaves(2));
  LetLateSavesCome();
  EXPECT_THAT(saves, ElementsAre(file, file));
}

TEST_F(SaveWatchTest, AFileInAFolderNotYetThereIsLookedAtUntilItComes) {
  const std::string folder = dir + "/Флешка";
  const std::string file = folder + "/план.doc";
  InotifySaveWatch watch({.lookEvery = 200ms});
  Follow(watch, {file});
  EXPECT_EQ(watch.WayOf(file), Way::Looks);
  fs::create_directory(folder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch.WayOf(file) == Way::Notifications; }));
  Write(file, "the plan");  // the first of it is a save too
  ASSERT_TRUE(WaitForSaves(1));
  LetLateSavesCome();
  EXPECT_THAT(saves, ElementsAre(file));
}

TEST_F(SaveWatchTest, AFileFollowedByLooksAloneSeesASave) {
  InotifySaveWatch watch({.looksOnly = true, .lookEvery = 200ms});
  Follow(watch, {path});
  EXPECT_EQ(watch.WayOf(path), Way::Looks);
  LetLateSavesCome();
  EXPECT_THAT(saves, IsEmpty());  // looks that find the file as it was

  Write(dir + "/.~отчёт.doc.tmp", "renamed over the file");
  fs::rename(dir + "/.~отчёт.doc.tmp", path);
  ASSERT_TRUE(WaitForSaves(1));
  LetLateSavesCome();
  EXPECT_THAT(saves, ElementsAre(path));
}

TEST_F(SaveWatchTest, AFileDroppedIsNoLongerFollowedAndOneKeptGoesOn) {
  const std::string other = dir + "/план.doc";
  Write(other, "the plan");
  InotifySaveWatch watch;
  Follow(watch, {path, other});
  watch.Follow({{other}});
  EXPECT_EQ(watch.WayOf(path), Way::Starting);  // followed no more
  EXPECT_EQ(watch.WayOf(other), Way::Notifications);
  Write(path, "saved once dropped");
  Write(other, "the plan, saved");
  ASSERT_TRUE(WaitForSaves(1));
  LetLateSavesCome();
  EXPECT_THAT(saves, ElementsAre(other));

  saves.clear();
  watch.Follow({});
  Write(other, "the plan, saved once none is followed");
  LetLateSavesCome();
  EXPECT_THAT(saves, IsEmpty());
}

// Files whose stamps can be held up, as a mount that stops answering holds stat(2).
class HeldFiles : public PosixFiles {
 public:
  std::optional<FileStamp> Stamp(const std::string& path) override {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
    lock.unlock();
    const std::optional<FileStamp> stamp = PosixFiles::Stamp(path);
    lock.lock();
    ++left_;
    changed_.notify_all();
    return stamp;
  }
  void Hold(bool held) {
    const std::lock_guard lock(mutex_);
    held_ = held;
    changed_.notify_all();
  }
  int Entered() {
    const std::lock_guard lock(mutex_);
    return entered_;
  }
  // Waits until every look that came in has gone out.
  void WaitUntilAllLeft() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return left_ == entered_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int entered_ = 0;
  int left_ = 0;
};

TEST_F(SaveWatchTest, AThreadStuckInALookIsLeftToItselfAndTellsNothingAfterwards) {
  auto files = std::make_shared<HeldFiles>();
  std::atomic<int> told{0};
  {
    InotifySaveWatch watch({.looksOnly = true, .lookEvery = 100ms, .files = files});
    watch.OnSaved([&told](const std::string&) { ++told; });
    watch.Follow({{path}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.WayOf(path) == Way::Looks; }));
    files->Hold(true);
    const int before = files->Entered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->Entered() > before; }));
    Write(path, "saved while the look is stuck");  // the stuck look will find it
    watch.Follow({});  // dropped, as the program ends: its thread is not waited for here
    EXPECT_FALSE(watch.Abandoned());
    watch.Stop();
    EXPECT_TRUE(watch.Abandoned());
  }
  files->Hold(false);
  files->WaitUntilAllLeft();
  QTest::qWait(200);  // what the thread might still send would come through the event loop
  EXPECT_EQ(told, 0);
}

TEST_F(SaveWatchTest, AWatchStoppedPromptlyLeavesNoThreadBehind) {
  InotifySaveWatch watch;
  Follow(watch, {path});
  watch.Stop();
  EXPECT_FALSE(watch.Abandoned());
  EXPECT_EQ(watch.WayOf(path), Way::Starting);
}

}  // namespace
}  // namespace kestrovane::qt
