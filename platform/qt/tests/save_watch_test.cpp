// The watch for saves on a real folder: every way an editor saves is one save, what happens
// beside the file is none, the folder may go and come back, a file may be followed by looks
// alone, and a thread stuck in a look neither holds up the watch's end nor calls back after it.
// Trees: every file made, saved or moved in anywhere below, never through a link nor in what the
// exclusions leave out; a lost track (an overflow, no watches left) tells the tree changed; and
// the threads and inotify instances do not grow with what is followed.

#include "system/inotify_save_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

#include "backup/exclusions.h"
#include "system/posix_files.h"

namespace kestrovane::qt {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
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

// A followed tree, with what the watch told of it.
class TreeWatchTest : public SaveWatchTest {
 protected:
  void SetUp() override {
    SaveWatchTest::SetUp();
    root = dir + "/Проект";
    fs::create_directories(root + "/Главы/Черновики");
    Write(root + "/Главы/Черновики/глава.txt", "the first chapter");
  }
  // Follows `items` and waits until each has been set up.
  void FollowAll(InotifySaveWatch& watch, const std::vector<Followed>& items) {
    watch.OnSaved([this](const std::string& saved) { saves.push_back(saved); });
    watch.OnTreeChanged([this](const std::string& tree) { changed.push_back(tree); });
    watch.OnWatchesShort([this](const std::string& tree) { shortOf.push_back(tree); });
    watch.Follow(items);
    for (const Followed& each : items) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return watch.WayOf(each.path) != Way::Starting; }));
    }
  }
  Followed Tree() const { return {root, true, std::string(kDefaultExclusions)}; }
  // Does `what`, then expects exactly `expected` told as saved.
  void ExpectSaves(const char* what, const std::function<void()>& change,
                   const std::vector<std::string>& expected) {
    saves.clear();
    change();
    if (!expected.empty()) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return saves.size() >= expected.size(); }, 10000)) << what;
    }
    LetLateSavesCome();
    std::vector<std::string> got = saves;
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << what;
  }

  std::string root;
  std::vector<std::string> changed;
  std::vector<std::string> shortOf;
};

TEST_F(TreeWatchTest, AFileDeepInTheTreeMadeAndSavedEachWayIsOneSaveAndItsRemovalNone) {
  InotifySaveWatch watch;
  FollowAll(watch, {Tree()});
  EXPECT_EQ(watch.WayOf(root), Way::Notifications);
  const std::string file = root + "/Главы/Черновики/план.doc";
  const std::pair<const char*, std::function<void()>> saving[] = {
      {"made", [&] { Write(file, "the plan"); }},
      {"written in place", [&] { WriteInPlace(file, "written in place, longer"); }},
      {"truncated and written", [&] { Write(file, "truncated"); }},
      {"removed and made anew",
       [&] {
         fs::remove(file);
         Write(file, "made anew after removal");
       }},
      // The temporary is left out by the default exclusions; the rename is the save.
      {"written beside and renamed over",
       [&] {
         Write(file + ".tmp", "renamed over the file");
         fs::rename(file + ".tmp", file);
       }},
      // A temporary the exclusions leave in, gone by the time things are quiet, is none.
      {"written beside under another name",
       [&] {
         Write(root + "/Главы/Черновики/.план.doc.new", "renamed over again");
         fs::rename(root + "/Главы/Черновики/.план.doc.new", file);
       }},
  };
  for (const auto& [how, save] : saving) ExpectSaves(how, save, {file});
  ExpectSaves("removed", [&] { fs::remove(file); }, {});
  ExpectSaves("read", [&] { std::ifstream(root + "/Главы/Черновики/глава.txt").get(); }, {});
  EXPECT_THAT(changed, IsEmpty());
}

// A subfolder made, renamed and removed; the files in it are saved at each step. A folder that
// appears (made, moved in, renamed) is new with all its files, which are told once.
TEST_F(TreeWatchTest, SubfoldersMadeRenamedMovedAndRemovedKeepThePathsRight) {
  fs::create_directories(dir + "/Вне/Архив/2024");
  Write(dir + "/Вне/Архив/2024/итоги.txt", "results");
  InotifySaveWatch watch;
  FollowAll(watch, {Tree()});

  ExpectSaves("a subfolder made and a file saved in it",
              [&] {
                fs::create_directories(root + "/Новая/Глубже");
                Write(root + "/Новая/Глубже/заметка.txt", "a note");
              },
              {root + "/Новая/Глубже/заметка.txt"});
  ExpectSaves("renamed: its files are new at their new paths",
              [&] { fs::rename(root + "/Новая", root + "/Старая"); },
              {root + "/Старая/Глубже/заметка.txt"});
  ExpectSaves("saved under its new name",
              [&] { Write(root + "/Старая/Глубже/заметка.txt", "a note, saved"); },
              {root + "/Старая/Глубже/заметка.txt"});
  ExpectSaves("moved into another folder of the tree",
              [&] { fs::rename(root + "/Старая", root + "/Главы/Старая"); },
              {root + "/Главы/Старая/Глубже/заметка.txt"});
  ExpectSaves("a folder with files moved in from outside",
              [&] { fs::rename(dir + "/Вне/Архив", root + "/Архив"); },
              {root + "/Архив/2024/итоги.txt"});
  ExpectSaves("moved out: no longer followed",
              [&] {
                fs::rename(root + "/Архив", dir + "/Вне/Архив");
                Write(dir + "/Вне/Архив/2024/итоги.txt", "results, saved outside");
              },
              {});
  ExpectSaves("removed, and one of its name made again",
              [&] {
                fs::remove_all(root + "/Главы/Старая");
                fs::create_directories(root + "/Главы/Старая");
                Write(root + "/Главы/Старая/новый.txt", "new");
              },
              {root + "/Главы/Старая/новый.txt"});
  ExpectSaves("a file in a folder followed from the start",
              [&] { Write(root + "/Главы/Черновики/глава.txt", "the first chapter, saved"); },
              {root + "/Главы/Черновики/глава.txt"});
  EXPECT_THAT(changed, IsEmpty());
}

TEST_F(TreeWatchTest, WhatTheExclusionsLeaveOutAndLinksAreNeverFollowed) {
  fs::create_directories(root + "/.git/objects");
  fs::create_directories(dir + "/Вне");
  Write(dir + "/Вне/чужой.txt", "someone else's");
  InotifySaveWatch watch;
  FollowAll(watch, {{root, true, std::string(kDefaultExclusions) + ";сборка/;*.log"}});
  ExpectSaves("left out",
              [&] {
                Write(root + "/~$отчёт.doc", "Office's owner file");
                Write(root + "/Главы/.~lock.отчёт.odt#", "LibreOffice's lock");
                Write(root + "/Главы/отчёт.doc.swp", "Vim's swap");
                Write(root + "/журнал.log", "a log the user left out");
                Write(root + "/.git/objects/ab", "in a folder left out");
                fs::create_directories(root + "/сборка/отладка");  // made later, left out too
                Write(root + "/сборка/отладка/программа", "built");
              },
              {});
  ExpectSaves("links",
              [&] {
                fs::create_directory_symlink(dir + "/Вне", root + "/Ссылка");
                fs::create_symlink(dir + "/Вне/чужой.txt", root + "/Главы/чужой.txt");
              },
              {});
  ExpectSaves("saved through a link's target",
              [&] { Write(dir + "/Вне/чужой.txt", "someone else's, saved"); }, {});
  ExpectSaves("a folder's link's target gets a folder",
              [&] {
                fs::create_directories(dir + "/Вне/Новая");
                Write(dir + "/Вне/Новая/файл.txt", "outside");
              },
              {});
  // A file kept in through all that: the watch was listening.
  ExpectSaves("kept in", [&] { Write(root + "/Главы/отчёт.doc", "the report"); },
              {root + "/Главы/отчёт.doc"});
  EXPECT_THAT(changed, IsEmpty());
}

// A tree not there yet (a USB stick not plugged in) is looked for every few seconds; once it
// comes, all of it is news to the program, and so it is again after it went and came back.
TEST_F(TreeWatchTest, ATreeThatComesAndGoesIsToldChangedEachTimeItComes) {
  const std::string stick = dir + "/Флешка";
  InotifySaveWatch watch({.lookEvery = 200ms});
  FollowAll(watch, {{stick, true}});
  EXPECT_EQ(watch.WayOf(stick), Way::Looks);
  for (const char* time : {"first", "again"}) {
    // Whole at once, as a stick is mounted.
    fs::create_directories(dir + "/Готовая/Фото");
    Write(dir + "/Готовая/Фото/снимок.jpg", "a photo");
    fs::rename(dir + "/Готовая", stick);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.WayOf(stick) == Way::Notifications; })) << time;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.empty(); })) << time;
    EXPECT_THAT(changed, ElementsAre(stick)) << time;
    ExpectSaves(time, [&] { Write(stick + "/Фото/снимок.jpg", "the photo, edited"); },
                {stick + "/Фото/снимок.jpg"});
    fs::remove_all(stick);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.WayOf(stick) == Way::Looks; })) << time;
    changed.clear();
  }
}

// The reading thread is held while more events come than the queue holds: the tree is told
// changed, the followed file is looked at, and a folder made meanwhile is watched after all.
TEST_F(TreeWatchTest, AnOverflowTellsTheTreeChangedAndLooksAtTheFiles) {
  std::mutex mutex;
  std::condition_variable released;
  bool held = false;
  InotifySaveWatch::Options options;
  options.beforeReading = [&] {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return !held; });
  };
  {
    InotifySaveWatch watch(options);
    FollowAll(watch, {Tree(), {path}});
    {
      const std::lock_guard lock(mutex);
      held = true;
    }
    // Events alternate between two names: the kernel merges only the same event twice running.
    const std::string busy[] = {root + "/a.dat", root + "/b.dat"};
    for (const std::string& each : busy) Write(each, "busy");
    for (int i = 0; i < 20000; ++i) {
      const int fd = ::open(busy[i % 2].c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "x", 1), 1);
      ::close(fd);
    }
    fs::create_directories(root + "/Новая");
    Write(path, "saved while the events were lost");
    {
      const std::lock_guard lock(mutex);
      held = false;
    }
    released.notify_all();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.empty(); }, 10000));
    // The events read before the overflow tell their files as well.
    for (const std::string& told : {path, busy[0], busy[1]}) {
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return std::find(saves.begin(), saves.end(), told) != saves.end(); }, 10000))
          << told;
    }
    EXPECT_THAT(changed, Contains(root));
    ExpectSaves("in a folder made while the events were lost",
                [&] { Write(root + "/Новая/файл.txt", "new"); }, {root + "/Новая/файл.txt"});
  }
}

std::size_t Entries(const char* folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

std::size_t InotifyInstances() {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error).string() == "anon_inode:inotify") ++count;
  }
  return count;
}

// The watches of the process's inotify instances, from the kernel's own account.
std::size_t InotifyWatches() {
  std::size_t watches = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error).string() != "anon_inode:inotify") continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    for (std::string line; std::getline(info, line);) watches += line.rfind("inotify wd:", 0) == 0;
  }
  return watches;
}

// The user's watches are few and shared by all their programs: a tree dropped, alone on its
// mount, gives every one back at once.
TEST_F(TreeWatchTest, ATreeDroppedGivesItsWatchesBack) {
  const std::size_t before = InotifyWatches();
  InotifySaveWatch watch;
  FollowAll(watch, {Tree()});
  EXPECT_EQ(InotifyWatches(), before + 3);  // the root, "Главы" and "Черновики"
  watch.Follow({});
  EXPECT_TRUE(QTest::qWaitFor([&] { return InotifyWatches() == before; }));
}

TEST_F(SaveWatchTest, TwoHundredFilesTakeOneInotifyInstanceAndAFewThreads) {
  std::vector<std::string> paths;
  for (int i = 0; i < 200; ++i) {
    const std::string folder = dir + "/" + std::to_string(i);
    fs::create_directory(folder);
    paths.push_back(folder + "/файл.txt");
    Write(paths.back(), "text");
  }
  const std::size_t instances = InotifyInstances();
  const std::size_t before = Entries("/proc/self/task");
  InotifySaveWatch watch;
  // The threads of one file: the reading thread and the temporary folder's mount's (and a
  // sanitizer's own, which may come with the first thread made).
  Follow(watch, {paths[0]});
  const std::size_t threads = Entries("/proc/self/task");
  EXPECT_LE(threads, before + 3);
  Follow(watch, paths);
  EXPECT_EQ(Entries("/proc/self/task"), threads);
  EXPECT_EQ(InotifyInstances(), instances + 1);
  for (const std::string& each : paths) EXPECT_EQ(watch.WayOf(each), Way::Notifications) << each;
  Write(paths[0], "saved");
  Write(paths[199], "saved too");
  ASSERT_TRUE(WaitForSaves(2));
  LetLateSavesCome();
  EXPECT_THAT(saves, UnorderedElementsAre(paths[0], paths[199]));
}

// The user's inotify watches run out part of the way through the tree: what is watched still
// tells its saves, the tree is told short of watches once and changed every period, and the
// folders left without a watch get one when watches are free again. The limit is lowered in a
// user namespace of the test's own (the machine's stays as it is): the test runs itself there.
TEST_F(TreeWatchTest, WatchesRunningOutLeaveThePartWithoutToTheLooks) {
  constexpr int kWatches = 16;
  std::ifstream limitFile("/proc/sys/user/max_inotify_watches");
  int limit = 0;
  limitFile >> limit;
  if (limit != kWatches) {
    if (std::system("unshare -U -r true 2>/dev/null") != 0) {
      GTEST_SKIP() << "no user namespace to lower the watches in";
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command =
        "unshare -U -r sh -c 'echo " + std::to_string(kWatches) +
        " > /proc/sys/user/max_inotify_watches && exec \"$0\" --gtest_filter=" +
        ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "' '" + self + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return;
  }
  // Another tree takes 10 watches first; this one needs 7 and gets what is left beside the
  // process's few others, the root at least.
  const std::string small = dir + "/Малый";
  for (int i = 1; i < 10; ++i) fs::create_directories(small + "/" + std::to_string(i));
  fs::remove_all(root + "/Главы");
  std::string deepest = root + "/Тома";
  for (int i = 1; i <= 5; ++i) deepest += "/" + std::to_string(i);
  fs::create_directories(deepest);
  InotifySaveWatch watch({.shortEvery = 300ms});
  FollowAll(watch, {{small, true}, Tree()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 2; }, 10000));
  EXPECT_THAT(shortOf, ElementsAre(root));
  EXPECT_THAT(changed, Each(root));
  ExpectSaves("watched before they ran out",
              [&] {
                Write(root + "/отчёт.doc", "the report");
                Write(small + "/9/файл.txt", "in the other tree");
              },
              {root + "/отчёт.doc", small + "/9/файл.txt"});
  ExpectSaves("without a watch", [&] { Write(deepest + "/том.txt", "the fifth volume"); }, {});

  // The other tree dropped: its watches are free for the folders left without, taken at the
  // next period, after which the tree is whole again and told changed no more.
  watch.Follow({Tree()});
  QTest::qWait(1000);
  ExpectSaves("watched once watches were free",
              [&] { Write(deepest + "/том.txt", "the fifth volume, saved"); },
              {deepest + "/том.txt"});
  const std::size_t whole = changed.size();
  QTest::qWait(1000);
  EXPECT_EQ(changed.size(), whole);
  EXPECT_THAT(shortOf, ElementsAre(root));
}
}  // namespace
}  // namespace kestrovane::qt
