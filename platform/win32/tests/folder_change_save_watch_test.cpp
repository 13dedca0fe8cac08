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

  void Watch(bool looksOnly, DWORD lookMilliseconds) {
    watch_ = std::make_unique<FolderChangeSaveWatch>(GetModuleHandleW(nullptr), looksOnly,
                                                     lookMilliseconds);
    watch_->OnSaved([this](const std::string& path) { saves_.push_back(path); });
  }
  FolderChangeSaveWatch& watch() { return *watch_; }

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

}  // namespace
}  // namespace kestrovane::win32
