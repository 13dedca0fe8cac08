// The window of the file's copies as the program drives it: what it lists and when, and the
// actions on a version (open, save as, restore), run in turn with the copies the schedule makes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

constexpr char kFile[] = "C:\\Data\\report.doc";
constexpr char kNewest[] = "05.03.24(09-00)report.doc";
constexpr char kOlder[] = "04.03.24report.doc";

class VersionsAppTest : public TrayAppTest {
 protected:
  void SetUp() override {
    Store("Shell", kFile);
    Store("denCopy", "0");
    ports.files.files[kFile] = {1500, 7};
    ports.files.files[std::string("C:\\Data\\") + kOlder] = {12, 1};
    ports.files.files[std::string("C:\\Data\\") + kNewest] = {1500, 7};  // as the file is now
    ports.files.files["C:\\Data\\05.03.24(09-00)other.doc"] = {1, 1};
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (const VersionRow& row : ports.versions.rows) names.push_back(row.name);
    return names;
  }
};

TEST_F(VersionsAppTest, TheWindowListsTheFilesOwnCopiesNewestFirstAndComesToTheFrontAgain) {
  Start();
  app->ShowVersions(0);
  EXPECT_TRUE(ports.versions.visible);
  EXPECT_EQ(ports.versions.title, "Копии — report.doc");
  EXPECT_EQ(ports.versions.file, "report.doc — 1,5 КБ, 12.12.2026 23:46");
  EXPECT_THAT(ports.versions.rows,
              ElementsAre(VersionRow{kNewest, "05.03.2024 09:00", "1,5 КБ", 1500, true},
                          VersionRow{kOlder, "04.03.2024", "12 байт", 12, false}));

  // Chosen again: to the front, listed afresh.
  ports.files.files["C:\\Data\\05.03.24(09-05)report.doc"] = {3, 3};
  app->ShowVersions(0);
  EXPECT_EQ(ports.versions.opened, 2);
  EXPECT_EQ(Listed().front(), "05.03.24(09-05)report.doc");

  // A copy the program makes while the window is open is listed at once; one after it is closed
  // is not looked for.
  app->BackupNow();
  EXPECT_EQ(Listed().front(), "05.03.24(09-07)report.doc");
  app->VersionsClosed();
  EXPECT_FALSE(ports.versions.visible);
  const int lists = ports.versions.lists;
  ports.clock.now.minute = 8;
  app->BackupNow();
  app->RefreshVersions();
  EXPECT_EQ(ports.versions.lists, lists);
}

TEST_F(VersionsAppTest, TheListIsReadAwayFromTheWindowAndWaitsForALookUnderWay) {
  Start();
  ports.background.lookUpsHeld = true;
  app->OpenFolder(0);  // a look at a folder that does not answer yet
  app->ShowVersions(0);
  app->RefreshVersions();  // F5 meanwhile adds nothing
  EXPECT_EQ(ports.background.lookUps.size(), 1u);
  EXPECT_EQ(ports.versions.lists, 0);
  ports.background.FinishLookUps();
  EXPECT_EQ(ports.versions.lists, 1);
  EXPECT_THAT(Listed(), ElementsAre(kNewest, kOlder));
}

TEST_F(VersionsAppTest, TheFileGoneAFolderAwayAndNoFileAreSaidOnTheFilesLine) {
  struct Case {
    const char* what;
    const char* shell;
    const char* copyFolder;
    bool fileThere;
    const char* line;
    std::size_t rows;
  };
  const Case cases[] = {
      {"the file deleted: its copies stay to bring it back", kFile, "", false,
       "report.doc — файл не найден", 2},
      {"the copies' folder away", kFile, "E:\\Архив", true, "Папка для копий недоступна: E:\\Архив",
       0},
      {"no file chosen", "", "", true, "Файл не выбран", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    SetUp();
    Store("Shell", c.shell);
    Store("CopyFolder", c.copyFolder);
    if (!c.fileThere) ports.files.files.erase(kFile);
    Start();
    app->ShowVersions(0);
    EXPECT_EQ(ports.versions.file, c.line);
    EXPECT_EQ(ports.versions.rows.size(), c.rows);
  }
}

TEST_F(VersionsAppTest, ARestoreIsAskedForFirstAndTellsWhatCameOfIt) {
  Start();
  app->ShowVersions(0);

  // No: nothing happens.
  ports.dialogs.answerYes = false;
  app->RestoreVersion(kOlder);
  EXPECT_THAT(ports.dialogs.questions,
              ElementsAre(Pair("Заменить report.doc копией от 04.03.2024? Текущий файл будет "
                               "сохранён как новая копия.",
                               "Kestrovane")));
  EXPECT_THAT(ports.copier.copies, IsEmpty());

  // A file held open against writing: the cause in a box, nothing changed.
  ports.dialogs.answerYes = true;
  ports.restoring.locked[kFile] = CopyResult::InUse;
  app->RestoreVersion(kOlder);
  ASSERT_EQ(ports.dialogs.errors.size(), 1u);
  EXPECT_THAT(ports.dialogs.errors[0].first,
              ::testing::HasSubstr("файл открыт в другой программе"));
  EXPECT_EQ(ports.files.files[kFile], (FileStamp{1500, 7}));
  EXPECT_THAT(ports.restoring.copies, IsEmpty());

  // Restored: the file as it was kept first, then the version in its place; a notification and
  // the tip say so, and the list shows the kept copy.
  ports.restoring.locked.clear();
  ports.files.files[kFile] = {1600, 8};  // edited since its newest copy
  app->RestoreVersion(kOlder);
  EXPECT_EQ(ports.files.files[kFile], (FileStamp{12, 1}));
  EXPECT_EQ(ports.files.files["C:\\Data\\05.03.24(09-07)report.doc"], (FileStamp{1600, 8}));
  ASSERT_FALSE(ports.tray.notes.empty());
  EXPECT_THAT(ports.tray.notes.back().second, ::testing::HasSubstr("04.03.2024"));
  EXPECT_THAT(ports.tray.shown.back().tip, ::testing::HasSubstr("04.03.2024"));
  EXPECT_EQ(Listed().front(), "05.03.24(09-07)report.doc");
  EXPECT_EQ(ports.dialogs.errors.size(), 1u);
}

TEST_F(VersionsAppTest, WorkWithVersionsWaitsForTheCopyUnderWayAndGoesBeforeTheNextOne) {
  Start();
  ports.background.held = true;
  app->BackupNow();  // a copy under way
  app->RestoreVersion(kOlder);
  app->BackupNow();  // another copy falls due meanwhile
  EXPECT_EQ(ports.background.queue.size(), 1u);
  ports.background.held = false;
  ports.background.FinishAll();
  // The copy, then the restore (which keeps the file under the same minute's name the copy took,
  // as it holds the same content), then the copy that fell due.
  EXPECT_EQ(ports.files.files[kFile], (FileStamp{12, 1}));
  EXPECT_EQ(Copies(), 3u);  // the first copy, the version copied back, the copy due
  EXPECT_EQ(ports.copier.copies[1].first, std::string("C:\\Data\\") + kOlder);
}

TEST_F(VersionsAppTest, SaveAsNeverWritesOverTheFileNorACopy) {
  struct Case {
    const char* what;
    std::string target;
    std::vector<std::pair<std::string, std::string>> same;  // paths naming one file
    const char* error;                                      // none: saved
  };
  const Case cases[] = {
      {"a new name", "D:\\отчёт март.doc", {}, nullptr},
      {"the file, spelled another way",
       "c:\\data\\REPORT.DOC",
       {{"c:\\data\\REPORT.DOC", kFile}},
       "Копия не сохранена: это сам файл. Чтобы вернуть его к копии, выберите «Восстановить»."},
      {"another copy",
       std::string("C:\\Data\\") + kNewest,
       {},
       "Копия не сохранена: на этом месте другая копия."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    SetUp();
    Start();
    ports.files.files.emplace(c.target, FileStamp{5, 5});  // the save dialog asked to replace it
    for (const auto& pair : c.same) ports.restoring.same.insert(pair);
    ports.dialogs.nextSaveAs = c.target;
    app->SaveVersionAs(kOlder);
    EXPECT_THAT(ports.dialogs.saveStartedWith, ElementsAre(std::string("C:\\Data\\") + kOlder));
    if (c.error) {
      EXPECT_THAT(ports.dialogs.errors, ElementsAre(Pair(c.error, "Kestrovane")));
      EXPECT_THAT(ports.copier.copies, IsEmpty());
    } else {
      EXPECT_THAT(ports.dialogs.errors, IsEmpty());
      EXPECT_EQ(ports.files.files[c.target], (FileStamp{12, 1}));
    }
  }
  // Cancelled: nothing.
  ports.copier.copies.clear();
  app->SaveVersionAs(kOlder);
  EXPECT_THAT(ports.copier.copies, IsEmpty());
}

TEST_F(VersionsAppTest, AVersionOpensAsAReadOnlyCopyRemovedAtTheEndAndAtTheNextStart) {
  Start();
  EXPECT_EQ(ports.restoring.viewingRemoved, 1);  // left by a crash
  app->ShowVersions(0);
  app->OpenVersion(kOlder);
  EXPECT_THAT(ports.dialogs.opened, ElementsAre(std::string("T:\\view\\") + kOlder));
  app->ShowVersionInFolder(kOlder);
  EXPECT_THAT(ports.dialogs.shownInFolder, ElementsAre(Pair("C:\\Data\\", kOlder)));

  ports.dialogs.openWorks = false;
  app->OpenVersion(kOlder);
  ports.dialogs.openWorks = true;
  ports.restoring.viewable = false;
  app->OpenVersion(kOlder);
  // Each box says why, captioned as the window of copies it stands over.
  const std::string title = "Копии — report.doc";
  EXPECT_THAT(ports.dialogs.errors,
              ElementsAre(Pair("Не удалось открыть копию.", title),
                          Pair("Не удалось открыть копию: нет доступа.", title)));
  app->Quit();
  EXPECT_EQ(ports.restoring.viewingRemoved, 2);
}

}  // namespace
}  // namespace kestrovane
