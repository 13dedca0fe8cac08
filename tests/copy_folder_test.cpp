// Copies kept in a folder of the user's choice: where each kind of setting puts them, a folder that
// is away (nothing written anywhere, looked for now and then, the missed copy made once it is
// back), a disk short of room, and the setting itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "fake/fakes.h"
#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using Kind = BackupOutcome::Kind;

constexpr std::uint64_t kMiB = 1 << 20;

TEST(CopiesFolderTest, EachKindOfSettingNamesItsFolder) {
  using K = CopiesFolder::Kind;
  struct Case {
    const char* source;
    const char* setting;
    const char* separators;
    K kind;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\Data\\report.doc", "", "\\/:", K::Beside, "C:\\Data\\"},
      {"report.doc", "", "\\/:", K::Beside, ""},
      {"C:\\Data\\report.doc", "Копии", "\\/:", K::Inside, "C:\\Data\\Копии\\"},
      {"report.doc", "Копии", "\\/:", K::Inside, "Копии\\"},
      {"/home/anna/report.odt", "Копии", "/", K::Inside, "/home/anna/Копии/"},
      {"C:\\Data\\report.doc", "E:\\Архив", "\\/:", K::Given, "E:\\Архив\\"},
      {"C:\\Data\\report.doc", "E:\\Архив\\", "\\/:", K::Given, "E:\\Архив\\"},
      {"C:\\Data\\report.doc", "E:/Архив", "\\/:", K::Given, "E:/Архив\\"},
      {"C:\\Data\\report.doc", "\\\\nas\\backup\\отчёты", "\\/:", K::Given,
       "\\\\nas\\backup\\отчёты\\"},
      {"C:\\Data\\report.doc", "E:", "\\/:", K::Given, "E:"},
      {"/home/anna/report.odt", "/media/anna/USB/backup", "/", K::Given, "/media/anna/USB/backup/"},
      // A relative path with a folder part is given from the file's folder, never the program's.
      {"/home/anna/report.odt", "old/copies", "/", K::Given, "/home/anna/old/copies/"},
      {"/home/anna/report.odt", "./sub", "/", K::Given, "/home/anna/./sub/"},
      {"/home/anna/report.odt", "../x", "/", K::Given, "/home/anna/../x/"},
      {"C:\\Data\\report.doc", "..\\Архив", "\\/:", K::Given, "C:\\Data\\..\\Архив\\"},
      {"C:\\Data\\report.doc", "\\Архив", "\\/:", K::Given, "\\Архив\\"},  // this drive's root
      // Blanks alone are no folder.
      {"/home/anna/report.odt", " ", "/", K::Beside, "/home/anna/"},
      {"C:\\Data\\report.doc", " \t ", "\\/:", K::Beside, "C:\\Data\\"},
      // A backslash is a character of a name on Linux: a bare name there.
      {"/home/anna/report.odt", "a\\b", "/", K::Inside, "/home/anna/a\\b/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " | " + c.setting);
    const CopiesFolder folder = CopiesFolderOf(c.source, c.setting, c.separators);
    EXPECT_EQ(folder.kind, c.kind);
    EXPECT_EQ(folder.path, c.path);
  }
}

TEST(CopiesFolderTest, RoomForACopyKeepsOnePercentOrAHundredMebibytesFree) {
  struct Case {
    const char* what;
    DiskSpace space;
    std::uint64_t size;
    bool room;
  };
  constexpr std::uint64_t kGiB = 1024 * kMiB;
  const Case cases[] = {
      {"plenty", {50 * kGiB, 500 * kGiB}, 10 * kMiB, true},
      {"large volume: 100 MiB left is enough", {110 * kMiB, 500 * kGiB}, 10 * kMiB, true},
      {"large volume: one byte less", {110 * kMiB - 1, 500 * kGiB}, 10 * kMiB, false},
      {"small volume: 1 % of 1 GiB left is enough", {kGiB / 100 + kMiB, kGiB}, kMiB, true},
      {"small volume: one byte less", {kGiB / 100 + kMiB - 1, kGiB}, kMiB, false},
      {"does not fit at all", {5 * kMiB, 8 * kMiB}, 12 * kMiB, false},
      {"an empty file on a full disk", {0, kGiB}, 0, false},
      {"an empty file on a disk with its margin", {kGiB / 100, kGiB}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RoomForCopy(c.space, c.size), c.room);
  }
}

// The job over fakes with the file in C:\Data and a copy of it and decoys in the copies' folder.
class CopiesFolderJobTest : public testing::Test {
 protected:
  void SetUp() override {
    copier.files = &files;
    files.files["C:\\Data\\report.doc"] = {100, 7};
  }
  BackupOutcome Run(const std::string& setting, int keep = 0, bool skip = false) {
    const BackupJob job{"C:\\Data\\report.doc", false, skip, keep, "\\:", setting};
    return job.Run(clock, copier, files, {});
  }
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& [source, target] : copier.copies) targets.push_back(target);
    return targets;
  }

  fake::FakeClock clock;  // 05.03.24 09:07
  fake::FakeFiles files;
  fake::FakeCopier copier;
};

TEST_F(CopiesFolderJobTest, AGivenFolderThatIsAwayGetsNothingWrittenAnywhere) {
  const BackupOutcome outcome = Run("E:\\Архив");
  EXPECT_EQ(outcome, (BackupOutcome{Kind::FolderAway, clock.now, CopyResult::Copied, "E:\\Архив"}));
  EXPECT_TRUE(outcome.Failing());
  EXPECT_THAT(copier.copies, IsEmpty());
  EXPECT_THAT(files.made, IsEmpty());  // never made in its place

  files.folders.insert("E:\\Архив\\");
  EXPECT_EQ(Run("E:\\Архив").kind, Kind::Copied);
  EXPECT_THAT(Targets(), ElementsAre("E:\\Архив\\05.03.24(09-07)report.doc"));
  // The file's own folder gets no copy, but loses what a restore there could not finish.
  EXPECT_THAT(copier.cleaned, ElementsAre("C:\\Data\\"));
}

TEST_F(CopiesFolderJobTest, AFolderThatGoesAwayDuringTheCopyIsToldAsAway) {
  files.folders.insert("E:\\Архив\\");
  copier.duringCopy = [&] { files.folders.clear(); };  // the drive unplugged
  copier.results = {CopyResult::NotFound};
  EXPECT_EQ(Run("E:\\Архив"),
            (BackupOutcome{Kind::FolderAway, clock.now, CopyResult::Copied, "E:\\Архив"}));
  // A copy that fails while the folder stays is a failure for its own cause.
  files.folders.insert("E:\\Архив\\");
  copier.duringCopy = nullptr;
  copier.results = {CopyResult::AccessDenied};
  EXPECT_EQ(Run("E:\\Архив").kind, Kind::Failed);
}

TEST_F(CopiesFolderJobTest, ABareNameIsMadeInsideTheFilesFolderOnce) {
  EXPECT_EQ(Run("Копии").kind, Kind::Copied);
  EXPECT_THAT(files.made, ElementsAre("C:\\Data\\Копии\\"));
  clock.now.minute = 8;
  EXPECT_EQ(Run("Копии").kind, Kind::Copied);
  EXPECT_THAT(files.made, ElementsAre("C:\\Data\\Копии\\"));  // there now
  EXPECT_THAT(Targets(), ElementsAre("C:\\Data\\Копии\\05.03.24(09-07)report.doc",
                                     "C:\\Data\\Копии\\05.03.24(09-08)report.doc"));

  files.folders.clear();
  files.folderRefused = CopyResult::AccessDenied;
  EXPECT_EQ(Run("Копии"), (BackupOutcome{Kind::Failed, clock.now, CopyResult::AccessDenied}));
  EXPECT_EQ(copier.copies.size(), 2u);
}

// A file of a guarded folder: beside itself, or in the folder's copies' folder in the subfolders
// that mirror its own, made level by level; a folder the user named that is away gets nothing.
TEST_F(CopiesFolderJobTest, AGuardedFoldersFileGoesIntoItsTreeMirroredInTheCopiesFolder) {
  struct Case {
    const char* what;
    const char* file;
    const char* setting;
    bool archiveThere;
    Kind kind;
    const char* target;
    std::vector<std::string> made;
  };
  const Case cases[] = {
      {"beside",
       "C:\\Data\\ch1\\fig\\plot.png",
       "",
       false,
       Kind::Copied,
       "C:\\Data\\ch1\\fig\\05.03.24(09-07)plot.png",
       {}},
      {"a bare name: beside the guarded folder",
       "C:\\Data\\ch1\\fig\\plot.png",
       "Data копии",
       false,
       Kind::Copied,
       "C:\\Data копии\\ch1\\fig\\05.03.24(09-07)plot.png",
       {"C:\\Data копии\\", "C:\\Data копии\\ch1\\", "C:\\Data копии\\ch1\\fig\\"}},
      {"a folder named",
       "C:\\Data\\ch1\\fig\\plot.png",
       "E:\\Архив",
       true,
       Kind::Copied,
       "E:\\Архив\\ch1\\fig\\05.03.24(09-07)plot.png",
       {"E:\\Архив\\ch1\\", "E:\\Архив\\ch1\\fig\\"}},
      {"a folder named, at the top of the tree",
       "C:\\Data\\top.txt",
       "E:\\Архив",
       true,
       Kind::Copied,
       "E:\\Архив\\05.03.24(09-07)top.txt",
       {}},
      {"a folder named that is away",
       "C:\\Data\\ch1\\fig\\plot.png",
       "E:\\Архив",
       false,
       Kind::FolderAway,
       nullptr,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files = {};
    copier.copies.clear();
    files.files[c.file] = {100, 7};
    if (c.archiveThere) files.folders.insert("E:\\Архив\\");
    BackupJob job{c.file, false, false, 0, "\\:", c.setting};
    job.tree = "C:\\Data";
    EXPECT_EQ(job.Run(clock, copier, files, {}).kind, c.kind);
    EXPECT_EQ(files.made, c.made);
    if (c.target) {
      EXPECT_THAT(Targets(), ElementsAre(c.target));
    } else {
      EXPECT_THAT(Targets(), IsEmpty());
    }
  }
}

TEST_F(CopiesFolderJobTest, SkipUnchangedAndKeepCountOnlyTheFilesOwnCopiesInTheFolder) {
  files.folders.insert("E:\\Архив\\");
  const std::vector<std::string> decoys = {
      "E:\\Архив\\01.03.24(10-00)other.doc", "E:\\Архив\\01.03.24(10-00)report.doc.bak",
      "E:\\Архив\\report.doc", "C:\\Data\\01.03.24(10-00)report.doc"};
  for (const std::string& decoy : decoys) files.files[decoy] = {1, 1};
  files.files["E:\\Архив\\02.03.24(10-00)report.doc"] = {100, 7};  // as the file is now

  EXPECT_EQ(Run("E:\\Архив", 0, true).kind, Kind::Unchanged);
  EXPECT_THAT(copier.copies, IsEmpty());

  files.files["C:\\Data\\report.doc"].modified = 8;
  files.files["E:\\Архив\\01.03.24(10-00)report.doc"] = {90, 5};
  EXPECT_EQ(Run("E:\\Архив", 2, true).kind, Kind::Copied);
  EXPECT_THAT(files.removed, ElementsAre("E:\\Архив\\01.03.24(10-00)report.doc"));
  for (const std::string& decoy : decoys) EXPECT_TRUE(files.files.contains(decoy)) << decoy;
  EXPECT_TRUE(files.files.contains("C:\\Data\\report.doc"));
}

TEST_F(CopiesFolderJobTest, ADiskShortOfRoomGetsRoomOnlyFromTheCopiesTheCountWouldRemove) {
  struct Case {
    const char* what;
    int keep;
    std::uint64_t available;
    std::vector<std::string> removed;
    Kind kind;
  };
  // Three copies of 40 MiB on a 1 GiB volume (about 10 MiB kept free); the file is 100 bytes.
  const std::string old1 = "E:\\Архив\\01.03.24(10-00)report.doc";
  const std::string old2 = "E:\\Архив\\02.03.24(10-00)report.doc";
  const std::string old3 = "E:\\Архив\\03.03.24(10-00)report.doc";
  const Case cases[] = {
      {"no count: nothing removed", 0, 0, {}, Kind::Failed},
      {"keep 3: the oldest makes room", 3, 0, {old1}, Kind::Copied},
      {"keep 2: the two the count removes", 2, 0, {old1, old2}, Kind::Copied},
      {"keep 1: all others", 1, 0, {old1, old2, old3}, Kind::Copied},
      {"keep 4: none would go", 4, 0, {}, Kind::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    files.removed.clear();
    copier.copies.clear();
    files.folders = {"E:\\Архив\\"};
    for (const std::string& old : {old1, old2, old3}) files.files[old] = {40 * kMiB, 1};
    files.files["E:\\Архив\\01.03.24(10-00)other.doc"] = {400 * kMiB, 1};  // never a way to room
    files.space = DiskSpace{c.available, 1024 * kMiB};
    copier.results = {CopyResult::NoSpace};

    const BackupOutcome outcome = Run("E:\\Архив", c.keep);

    EXPECT_EQ(outcome.kind, c.kind);
    if (c.kind == Kind::Failed) {
      EXPECT_EQ(outcome.cause, CopyResult::NoSpace);
    }
    EXPECT_EQ(files.removed, c.removed);
    EXPECT_EQ(copier.copies.size(), c.kind == Kind::Copied ? 2u : 1u);
  }
}

TEST_F(CopiesFolderJobTest, TheNewestCopyStaysUntilANewOneIsWhole) {
  // Keep 1 on a full disk: room only the newest copy could free is never made from it.
  const std::string older = "E:\\Архив\\01.03.24(10-00)report.doc";
  const std::string newest = "E:\\Архив\\02.03.24(10-00)report.doc";
  files.folders = {"E:\\Архив\\"};
  files.files[newest] = {40 * kMiB, 1};
  files.space = DiskSpace{0, 1024 * kMiB};
  copier.results = {CopyResult::NoSpace};
  EXPECT_EQ(Run("E:\\Архив", 1), (BackupOutcome{Kind::Failed, clock.now, CopyResult::NoSpace}));
  EXPECT_THAT(files.removed, IsEmpty());
  EXPECT_EQ(copier.copies.size(), 1u);

  // Room made from an older copy, then taken by another program before the copy: the newest is
  // still there.
  files.files[older] = {40 * kMiB, 1};
  copier.copies.clear();
  copier.results = {CopyResult::NoSpace, CopyResult::NoSpace};
  EXPECT_EQ(Run("E:\\Архив", 1).cause, CopyResult::NoSpace);
  EXPECT_THAT(files.removed, ElementsAre(older));
  EXPECT_TRUE(files.files.contains(newest));
  EXPECT_EQ(copier.copies.size(), 2u);
}

TEST_F(CopiesFolderJobTest, RoomTheCountCannotMakeRemovesNothing) {
  files.folders = {"E:\\Архив\\"};
  files.files["E:\\Архив\\01.03.24(10-00)report.doc"] = {1, 1};
  files.files["E:\\Архив\\02.03.24(10-00)report.doc"] = {1, 1};
  files.files["C:\\Data\\report.doc"] = {50 * kMiB, 7};
  files.space = DiskSpace{20 * kMiB, 1024 * kMiB};
  copier.results = {CopyResult::NoSpace};
  EXPECT_EQ(Run("E:\\Архив", 1).cause, CopyResult::NoSpace);
  EXPECT_THAT(files.removed, IsEmpty());

  // No word of the room at all: nothing removed on a guess either.
  files.space.reset();
  copier.results = {CopyResult::NoSpace};
  EXPECT_EQ(Run("E:\\Архив", 1).cause, CopyResult::NoSpace);
  EXPECT_THAT(files.removed, IsEmpty());
}

constexpr char kSource[] = "C:\\Data\\report.doc";

class CopyFolderAppTest : public TrayAppTest {
 protected:
  void SetUp() override {
    Store("Interval", "5");  // a copy every 5 minutes
    Store("Shell", kSource);
    Store("denCopy", "0");
    Store("CopyFolder", "E:\\Архив");
    ports.files.files[kSource] = {100, 7};
  }
  std::string Tip() const { return ports.tray.shown.back().tip; }
};

TEST_F(CopyFolderAppTest, AFolderAwayIsLookedForEveryHalfMinuteAndTheMissedCopyMadeOnceBack) {
  Start();
  app->BackupNow();
  EXPECT_EQ(ShownIcon(), TrayIcon::Warning);
  EXPECT_EQ(Tip(), "Kestrovane\nПапка для копий недоступна: E:\\Архив");
  EXPECT_THAT(ports.tray.notes,
              ElementsAre(Pair("Kestrovane", "Папка для копий недоступна: E:\\Архив")));

  const int looksAtFailure = ports.files.folderLooks;
  Tick(29);
  EXPECT_EQ(ports.files.folderLooks, looksAtFailure);
  Tick();
  EXPECT_EQ(ports.files.folderLooks, looksAtFailure + 1);
  Tick(30);
  EXPECT_EQ(ports.files.folderLooks, looksAtFailure + 2);
  EXPECT_THAT(ports.copier.copies, IsEmpty());
  EXPECT_THAT(ports.files.made, IsEmpty());

  // A look that hangs on a share holds no other back and starts no second one.
  ports.background.lookUpsHeld = true;
  Tick(30);
  ports.files.folders.insert("E:\\Архив\\");
  Tick(60);
  EXPECT_EQ(ports.background.lookUps.size(), 1u);
  ports.background.FinishLookUps();
  EXPECT_EQ(Copies(), 1u);
  EXPECT_EQ(ports.copier.copies[0].second, "E:\\Архив\\05.03.24(09-07)report.doc");
  EXPECT_EQ(ShownIcon(), TrayIcon::Normal);
  EXPECT_THAT(ports.tray.notes[1], Pair("Kestrovane", "Копии снова делаются"));

  // Back: no more looks, and the schedule goes on from the missed copy.
  ports.background.lookUpsHeld = false;
  const int looksBack = ports.files.folderLooks;
  Tick(299);
  EXPECT_EQ(Copies(), 1u);
  EXPECT_EQ(ports.files.folderLooks, looksBack + 0);
  Tick();
  EXPECT_EQ(Copies(), 2u);
}

TEST_F(CopyFolderAppTest, TheSettingIsShownChosenAndStoredOnlyOnceChanged) {
  Start();
  EXPECT_EQ(ports.properties.copyFolder, "E:\\Архив");
  app->ShowProperties();
  app->HideRequested();
  EXPECT_THAT(ports.store.writes,
              testing::Not(testing::Contains(testing::StartsWith("CopyFolder"))));

  app->ShowProperties();
  ports.dialogs.nextFolder = "F:\\Копии";
  app->BrowseForCopyFolder();
  EXPECT_THAT(ports.dialogs.folderStartedWith, ElementsAre("E:\\Архив\\"));
  EXPECT_EQ(ports.properties.copyFolder, "F:\\Копии");
  app->HideRequested();
  EXPECT_EQ(Stored("CopyFolder"), "F:\\Копии");

  app->ShowProperties();
  app->CopyFolderEdited("");
  app->HideRequested();
  EXPECT_EQ(Stored("CopyFolder"), "");
  // Beside the file: the chooser starts in the file's folder.
  app->BrowseForCopyFolder();
  EXPECT_EQ(ports.dialogs.folderStartedWith.back(), "C:\\Data\\");
}

TEST_F(CopyFolderAppTest, AnUnreadableSettingCountsAsBesideTheFileWithNoBox) {
  ports.store.PutWrongType("CopyFolder");
  Start();
  EXPECT_EQ(ports.properties.copyFolder, "");
  EXPECT_THAT(ports.dialogs.errors, IsEmpty());
  app->BackupNow();
  EXPECT_EQ(ports.copier.copies[0].second, "C:\\Data\\05.03.24(09-07)report.doc");
}

TEST_F(CopyFolderAppTest, OpenFolderShowsTheCopiesFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // besides the source
    bool folderThere;
    std::pair<std::string, std::string> shown;
  };
  const Case cases[] = {
      {"the newest copy there",
       {"E:\\Архив\\01.03.24(10-00)report.doc", "E:\\Архив\\02.03.24(10-00)report.doc"},
       true,
       {"E:\\Архив\\", "02.03.24(10-00)report.doc"}},
      {"no copy yet: the folder alone", {}, true, {"E:\\Архив\\", ""}},
      {"the folder away: the file in its own", {}, false, {"C:\\Data\\", "report.doc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    SetUp();
    for (const std::string& file : c.files) ports.files.files[file] = {1, 1};
    if (c.folderThere) ports.files.folders.insert("E:\\Архив\\");
    Start();
    app->OpenFolder(0);
    EXPECT_THAT(ports.dialogs.shownInFolder, ElementsAre(c.shown));
  }
}

}  // namespace
}  // namespace kestrovane
