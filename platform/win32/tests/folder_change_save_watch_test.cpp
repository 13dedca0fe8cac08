#include "system/folder_change_save_watch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "message_pump.h"
#include "scratch_folder.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

using namespace std::chrono_literals;

// Longer than any test waits: a save seen meanwhile came by the folder's notification.
constexpr DWORD kNoLooks = 600000;
// Short, where a test means the looks to carry a save.
constexpr DWORD kQuickLooks = 300;

class FolderChangeSaveWatchTest : public ScratchFolderTest {
 protected:
  FolderChangeSaveWatchTest() : ScratchFolderTest(L"save-watch") {}

  void Watch(bool looksOnly, DWORD lookEvery, DWORD treeEvery = kNoLooks,
             DWORD treeBufferBytes = 32 * 1024) {
    watch_ = std::make_unique<FolderChangeSaveWatch>(
        GetModuleHandleW(nullptr),
        FolderChangeSaveWatch::Options{looksOnly, lookEvery, treeEvery, treeBufferBytes});
    watch_->OnSaved([this](const std::string& path) { saves_.push_back(path); });
    watch_->OnTreeChanged([this](const std::string& path) { changes_.push_back(path); });
  }
  FolderChangeSaveWatch& watch() { return *watch_; }
  // The watch lets go of the folders before they are removed.
  void TearDown() override {
    watch_.reset();
    ScratchFolderTest::TearDown();
  }

  // The saves of `name` seen from now until one comes or the time is up.
  bool SavedWithin(const std::string& name, std::chrono::milliseconds limit) {
    saves_.clear();
    return PumpUntil([&] { return Count(name) > 0; }, limit);
  }
  // Whether a save of `name` comes within `quiet`.
  bool QuietFor(const std::string& name, std::chrono::milliseconds quiet) {
    saves_.clear();
    PumpUntil([&] { return Count(name) > 0; }, quiet);
    return Count(name) == 0;
  }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(saves_.begin(), saves_.end(), Path(name)));
  }

  // The thread takes its first stamp on its own time, and a write before that is no save to it:
  // written again until one is seen, the watch is surely under way.
  void Prime(const std::string& name) {
    for (int i = 0; i < 20; ++i) {
      Write(name, "prime " + std::to_string(i));
      if (SavedWithin(name, 500ms)) return;
    }
    FAIL() << "no save of " << name << " was ever seen";
  }

  void MakeFolder(const std::string& name) const {
    ASSERT_TRUE(CreateDirectoryW(Widen(Path(name)).c_str(), nullptr)) << GetLastError();
  }
  void WriteInPlace(const std::string& name, const std::string& contents) const {
    ScopedFile file(CreateFileW(Widen(Path(name)).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()),
                          &written, nullptr));
  }
  void Remove(const std::string& name) const {
    ASSERT_TRUE(DeleteFileW(Widen(Path(name)).c_str()));
  }
  void RenameOver(const std::string& from, const std::string& to) const {
    ASSERT_TRUE(
        MoveFileExW(Widen(Path(from)).c_str(), Widen(Path(to)).c_str(), MOVEFILE_REPLACE_EXISTING));
  }

  std::vector<std::string> saves_;
  std::vector<std::string> changes_;

 private:
  std::unique_ptr<FolderChangeSaveWatch> watch_;
};

// Every way an editor saves wakes a look through the folder's notification alone (the looks are
// too rare to be what sees them here).
TEST_F(FolderChangeSaveWatchTest, EachWayOfSavingIsSeenThroughTheNotification) {
  Watch(false, kNoLooks);
  Write("отчёт.doc", "first");
  watch().Follow({{Path("отчёт.doc")}});
  Prime("отчёт.doc");
  struct Way {
    const char* name;
    std::function<void()> save;
  };
  const Way ways[] = {
      {"written in place", [&] { WriteInPlace("отчёт.doc", "PRIME"); }},
      {"truncated and written", [&] { Write("отчёт.doc", "second, longer"); }},
      {"removed and made anew",
       [&] {
         Remove("отчёт.doc");
         Write("отчёт.doc", "third");
       }},
      {"written beside and renamed over it",
       [&] {
         Write("отчёт.doc.tmp", "fourth, by rename");
         RenameOver("отчёт.doc.tmp", "отчёт.doc");
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    saves_.clear();
    way.save();
    EXPECT_TRUE(SavedWithin("отчёт.doc", 5s));
  }
  EXPECT_EQ(Read("отчёт.doc"), "fourth, by rename");
}

// Reading the file, and the copies and temporaries made and removed beside it, change no stamp of
// it: none is a save, though each wakes a look.
TEST_F(FolderChangeSaveWatchTest, ReadingItAndOtherFilesBesideItAreNoSave) {
  Watch(false, kNoLooks);
  Write("отчёт.doc", "first");
  watch().Follow({{Path("отчёт.doc")}});
  Prime("отчёт.doc");
  EXPECT_EQ(Read("отчёт.doc").has_value(), true);
  Write("отчёт 2024-03-05.doc", "a copy");
  Write("~отчёт.tmp", "a temporary");
  Remove("~отчёт.tmp");
  Remove("отчёт 2024-03-05.doc");
  EXPECT_TRUE(QuietFor("отчёт.doc", 1500ms));
  // The look is still awake to the file itself.
  Write("отчёт.doc", "second");
  EXPECT_TRUE(SavedWithin("отчёт.doc", 5s));
}

// The folder removed takes its notification with it; the looks find the folder made again with
// the file in it, and that is a save. Also, the watch's own handle does not keep the folder from
// being made again.
TEST_F(FolderChangeSaveWatchTest, AFolderRemovedAndMadeAgainWithTheFileGivesASave) {
  Watch(false, kQuickLooks);
  Write("отчёт.doc", "first");
  watch().Follow({{Path("отчёт.doc")}});
  Prime("отчёт.doc");
  RemoveTree(folder_);
  // Removed while the watch holds it open, the folder goes once the watch lets go of it.
  ASSERT_TRUE(PumpUntil(
      [&] { return GetFileAttributesW(folder_.c_str()) == INVALID_FILE_ATTRIBUTES; }, 5s));
  EXPECT_TRUE(QuietFor("отчёт.doc", 1s));
  bool made = false;
  for (int i = 0; i < 50 && !made; ++i, Sleep(100)) {
    made = CreateDirectoryW(folder_.c_str(), nullptr) != 0;
  }
  ASSERT_TRUE(made) << GetLastError();
  Write("отчёт.doc", "made again");
  EXPECT_TRUE(SavedWithin("отчёт.doc", 5s));
  // The file goes on being followed in the new folder.
  Write("отчёт.doc", "saved after");
  EXPECT_TRUE(SavedWithin("отчёт.doc", 5s));
}

// With looks alone, as on a share, a save is seen by the next look, at the real interval.
TEST_F(FolderChangeSaveWatchTest, LooksAloneSeeASave) {
  Watch(true, kSaveLookMilliseconds);
  Write("отчёт.doc", "first");
  watch().Follow({{Path("отчёт.doc")}});
  Prime("отчёт.doc");
  Write("отчёт.doc", "second");
  EXPECT_TRUE(SavedWithin("отчёт.doc", 10s));
}

// A file dropped from the list gives no more saves; the one kept goes on, with what it saw.
TEST_F(FolderChangeSaveWatchTest, AFileDroppedGivesNoMoreSaves) {
  Watch(false, kNoLooks);
  Write("a.doc", "a");
  Write("b.doc", "b");
  watch().Follow({{Path("a.doc")}, {Path("b.doc")}});
  Prime("a.doc");
  Prime("b.doc");
  watch().Follow({{Path("b.doc")}});
  saves_.clear();
  Write("a.doc", "a saved after it was dropped");
  Write("b.doc", "b saved");
  ASSERT_TRUE(PumpUntil([&] { return Count("b.doc") > 0; }, 5s));
  EXPECT_TRUE(QuietFor("a.doc", 1s));
}

// A tree's files are told by the tree's path with theirs below it, whichever way they are saved
// and wherever they lie: in folders made after the watch began, and in one moved in whole.
TEST_F(FolderChangeSaveWatchTest, EachWayOfSavingAnywhereInATreeIsSeen) {
  Watch(false, kNoLooks);
  MakeFolder("проект");
  MakeFolder("снаружи");
  Write("снаружи\\внесён.txt", "brought in");
  watch().Follow({{Path("проект"), true}});
  Prime("проект\\начало.txt");
  struct Way {
    const char* name;
    std::function<void()> save;
    const char* told;
  };
  const Way ways[] = {
      {"a new file", [&] { Write("проект\\новый.txt", "new"); }, "проект\\новый.txt"},
      {"written in place", [&] { WriteInPlace("проект\\новый.txt", "NEW"); }, "проект\\новый.txt"},
      {"in a folder made since",
       [&] {
         MakeFolder("проект\\глава");
         Write("проект\\глава\\текст.doc", "text");
       },
       "проект\\глава\\текст.doc"},
      {"written beside and renamed over it",
       [&] {
         Write("проект\\глава\\текст.doc.tmp", "by rename");
         RenameOver("проект\\глава\\текст.doc.tmp", "проект\\глава\\текст.doc");
       },
       "проект\\глава\\текст.doc"},
      {"a folder moved in", [&] { RenameOver("снаружи", "проект\\снаружи"); },
       "проект\\снаружи\\внесён.txt"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    saves_.clear();
    way.save();
    EXPECT_TRUE(PumpUntil([&] { return Count(way.told) > 0; }, 5s));
  }
  // Temporaries renamed away are gone when the look comes: never told.
  EXPECT_EQ(Count("проект\\глава\\текст.doc.tmp"), 0);
  EXPECT_TRUE(changes_.empty());
}

// A file in a folder that was there before the watch began.
TEST_F(FolderChangeSaveWatchTest, AFileInAFolderThereBeforeIsSeen) {
  // Wine 8 follows a subtree only into the folders made after the read was issued: this is
  // Windows' behaviour alone.
  if (!UnixPath(folder_).empty()) GTEST_SKIP() << "Wine tells nothing of folders there before";
  Watch(false, kNoLooks);
  MakeFolder("проект");
  MakeFolder("проект\\глава");
  Write("проект\\глава\\текст.doc", "text");
  watch().Follow({{Path("проект"), true}});
  Prime("проект\\начало.txt");
  WriteInPlace("проект\\глава\\текст.doc", "TEXT");
  EXPECT_TRUE(PumpUntil([&] { return Count("проект\\глава\\текст.doc") > 0; }, 5s));
}

// Nothing the exclusions leave out is told, nor a file reached through a link to a folder
// elsewhere (a Unix link, as Wine shows it).
TEST_F(FolderChangeSaveWatchTest, ExclusionsAndLinksInATreeAreNotTold) {
  Watch(false, kNoLooks);
  MakeFolder("проект");
  MakeFolder("снаружи");
  const std::wstring unixFolder = UnixPath(folder_);
  // Under Wine, a Unix link to a folder beside the tree (Wine tells nothing through it; the watch
  // would refuse what it told); Windows' own links need rights a test does not have.
  const bool linked = !unixFolder.empty();
  if (linked) {
    ASSERT_TRUE(RunUnix(L"Z:\\bin\\ln -s ../снаружи \"" + unixFolder + L"проект/ссылка\"", [&] {
      return GetFileAttributesW(Widen(Path("проект\\ссылка")).c_str()) != INVALID_FILE_ATTRIBUTES;
    }));
  }
  watch().Follow({{Path("проект"), true, "*.tmp;кэш/"}});
  Prime("проект\\начало.txt");
  saves_.clear();
  Write("проект\\черновик.TMP", "left out");
  MakeFolder("проект\\Кэш");
  Write("проект\\Кэш\\данные.txt", "left out");
  Write("снаружи\\чужой.txt", "elsewhere");
  if (linked) Write("проект\\ссылка\\через.txt", "through the link");
  // Told last, in the same quiet spell or after the others.
  Write("проект\\итог.txt", "left in");
  ASSERT_TRUE(PumpUntil([&] { return Count("проект\\итог.txt") > 0; }, 5s));
  PumpUntil([] { return false; }, 300ms);
  EXPECT_EQ(Count("проект\\черновик.TMP"), 0);
  EXPECT_EQ(Count("проект\\Кэш\\данные.txt"), 0);
  EXPECT_EQ(Count("проект\\ссылка\\чужой.txt"), 0);
  EXPECT_EQ(Count("проект\\ссылка\\через.txt"), 0);
  EXPECT_EQ(saves_.size(), 1u);
  // Removed as a link, before the folder is: never through it.
  if (linked) {
    EXPECT_TRUE(RunUnix(L"Z:\\bin\\rm \"" + unixFolder + L"проект/ссылка\"", [&] {
      return GetFileAttributesW(Widen(Path("проект\\ссылка")).c_str()) == INVALID_FILE_ATTRIBUTES;
    }));
  }
}

// More changes at once than the buffer holds: the tree is told changed, for the program to look
// at every file.
TEST_F(FolderChangeSaveWatchTest, ChangesBeyondTheBufferTellTheTreeChanged) {
  Watch(false, kNoLooks, kNoLooks, /*treeBufferBytes=*/64);
  MakeFolder("проект");
  watch().Follow({{Path("проект"), true}});
  Prime("проект\\a");
  for (int i = 0; i < 20; ++i)
    Write("проект\\a name longer than the buffer holds " + std::to_string(i), "x");
  EXPECT_TRUE(PumpUntil([&] { return !changes_.empty(); }, 5s));
  EXPECT_EQ(changes_.front(), Path("проект"));
}

// Without notifications, as on a share, a tree is told changed at each of its rarer looks; one
// that was missing is told changed when it comes.
TEST_F(FolderChangeSaveWatchTest, ATreeWithoutNotificationsIsToldChangedNowAndThen) {
  Watch(true, kQuickLooks, /*treeEvery=*/500);
  watch().Follow({{Path("проект"), true}});
  PumpUntil([] { return false; }, 700ms);
  EXPECT_TRUE(changes_.empty());
  MakeFolder("проект");
  EXPECT_TRUE(PumpUntil([&] { return changes_.size() >= 1; }, 2s));
  EXPECT_TRUE(PumpUntil([&] { return changes_.size() >= 3; }, 3s));
  EXPECT_EQ(std::count(changes_.begin(), changes_.end(), Path("проект")),
            static_cast<std::ptrdiff_t>(changes_.size()));
}

// The threads do not grow with the items: one waits on up to 63 folders. A save in the last
// folder is still seen.
TEST_F(FolderChangeSaveWatchTest, ThreadsDoNotGrowWithTheItems) {
  Watch(false, kNoLooks);
  std::vector<Followed> items;
  for (int i = 0; i < 100; ++i) {
    const std::string folder = "папка " + std::to_string(i);
    MakeFolder(folder);
    Write(folder + "\\файл.txt", "a");
    items.push_back({Path(folder + "\\файл.txt")});
  }
  items.push_back({Path("папка 0"), true});
  watch().Follow(items);
  EXPECT_EQ(watch().Threads(), 2u);
  Prime("папка 99\\файл.txt");
  // A thread left with nothing ends.
  watch().Follow({items[99]});
  EXPECT_EQ(watch().Threads(), 1u);
  Write("папка 99\\файл.txt", "saved");
  EXPECT_TRUE(PumpUntil([&] { return Count("папка 99\\файл.txt") > 0; }, 5s));
}

}  // namespace
}  // namespace kestrovane::win32
