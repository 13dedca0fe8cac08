// The window of a guarded folder's copies: the folder's files, present and deleted, the filter
// over them, and the versions of the file chosen, a deleted one brought back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Entry 0 is a guarded folder, C:\Thesis, with its copies in E:\Архив.
class FolderVersionsTest : public TrayAppTest {
 protected:
  void SetUp() override {
    Store("Shell", "C:\\Thesis");
    Store("Folder", "1");
    Store("denCopy", "0");
    Store("CopyFolder", "E:\\Архив");
    ports.files.folders.insert("C:\\Thesis\\");
    ports.files.folders.insert("E:\\Архив\\");
    // Of these, the tests never list ~$thesis.docx.
    for (const char* file :
         {"thesis.docx", "~$thesis.docx", "ch1\\intro.docx", "ch1\\Глава.docx"}) {
      ports.files.files[std::string("C:\\Thesis\\") + file] = {10, 1};
    }
    // A copy's name is the file's name behind a date, with or without a time. notes.txt has no
    // date, so it is no copy and shows as nothing.
    for (const char* copy :
         {"04.03.24(10-00)thesis.docx", "05.03.24(09-00)thesis.docx", "ch1\\04.03.24intro.docx",
          // Deleted from the folder, with the folder it was in.
          "old\\04.03.24(10-00)gone.txt",
          // A file the patterns leave out now, and no copy at all.
          "04.03.24(10-00)~$old.docx", "notes.txt"}) {
      // Copies carry {5, 2} and files carry {10, 1}, so a restore shows which content ended where.
      ports.files.files[std::string("E:\\Архив\\") + copy] = {5, 2};
    }
  }
  // The row texts carry the deleted mark, unlike the paths.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const TreeFileRow& row : ports.versions.treeRows) texts.push_back(row.text);
    return texts;
  }
  std::vector<std::string> Versions() const {
    std::vector<std::string> names;
    for (const VersionRow& row : ports.versions.rows) names.push_back(row.name);
    return names;
  }
};

TEST_F(FolderVersionsTest, ListsTheFilesThereAndThoseDeletedThatHaveCopies) {
  Start();
  // Holding the background look-ups lets the test see the window before its list arrives.
  ports.background.lookUpsHeld = true;
  app->ShowVersions(0);
  EXPECT_TRUE(ports.versions.tree);
  EXPECT_EQ(ports.versions.title, "Копии — Thesis");
  // Walked away from the windows' thread.
  EXPECT_THAT(ports.versions.treeRows, IsEmpty());
  ports.background.FinishLookUps();
  // Present and deleted files are listed together in path order, and the deleted one is marked.
  EXPECT_THAT(Shown(), ElementsAre("ch1\\intro.docx", "ch1\\Глава.docx", "old\\gone.txt (удалён)",
                                   "thesis.docx"));
  ASSERT_EQ(ports.versions.treeRows.size(), 4u);
  EXPECT_EQ(ports.versions.treeRows[2],
            (TreeFileRow{"old\\gone.txt", "old\\gone.txt (удалён)", true}));
  // Nothing chosen yet: no versions.
  EXPECT_EQ(ports.versions.treeChosen, 4u);
  EXPECT_THAT(ports.versions.rows, IsEmpty());
  EXPECT_EQ(ports.versions.file, "");
}

TEST_F(FolderVersionsTest, TheCopiesFolderInsideTheTreeIsNotListed) {
  Store("CopyFolder", "C:\\Thesis\\Копии");
  ports.files.folders.insert("C:\\Thesis\\Копии\\");
  ports.files.files["C:\\Thesis\\Копии\\ch1\\04.03.24intro.docx"] = {5, 2};
  ports.files.files["C:\\Thesis\\Копии\\04.03.24gone.txt"] = {5, 2};
  Start();
  app->ShowVersions(0);
  EXPECT_THAT(Shown(), ElementsAre("ch1\\intro.docx", "ch1\\Глава.docx", "gone.txt (удалён)",
                                   "thesis.docx"));
}

TEST_F(FolderVersionsTest, CopiesBesideEachFileAreNoFilesOfTheirOwn) {
  // An empty copies folder puts copies beside each file. There a dated file is a version, and
  // ch1's dated gone.txt marks ch1\gone.txt as deleted.
  Store("CopyFolder", "");
  ports.files.files["C:\\Thesis\\04.03.24(10-00)thesis.docx"] = {5, 2};
  ports.files.files["C:\\Thesis\\ch1\\04.03.24(10-00)gone.txt"] = {5, 2};
  Start();
  app->ShowVersions(0);
  EXPECT_THAT(Shown(), ElementsAre("ch1\\gone.txt (удалён)", "ch1\\intro.docx", "ch1\\Глава.docx",
                                   "thesis.docx"));
  app->TreeFileChosen("thesis.docx");
  // Only the copy beside thesis.docx is a version now, and those in E:\Архив are not.
  EXPECT_THAT(Versions(), ElementsAre("04.03.24(10-00)thesis.docx"));
}

TEST_F(FolderVersionsTest, TheFilterNarrowsTheListInEitherCase) {
  Start();
  app->ShowVersions(0);
  app->TreeFileChosen("ch1\\Глава.docx");
  // The filter matches without case for Latin and Cyrillic alike. The chosen file keeps its
  // selection at its new index, 1 and then 0.
  app->TreeFilterTyped("CH1");
  EXPECT_THAT(Shown(), ElementsAre("ch1\\intro.docx", "ch1\\Глава.docx"));
  EXPECT_EQ(ports.versions.treeChosen, 1u);
  app->TreeFilterTyped("ГЛАВ");
  EXPECT_THAT(Shown(), ElementsAre("ch1\\Глава.docx"));
  EXPECT_EQ(ports.versions.treeChosen, 0u);
  // The mark is no part of the path.
  app->TreeFilterTyped("удалён");
  EXPECT_THAT(Shown(), IsEmpty());
  app->TreeFilterTyped("");
  EXPECT_EQ(Shown().size(), 4u);

  // Opened anew: the whole list, nothing chosen.
  app->VersionsClosed();
  app->TreeFilterTyped("ch1");
  app->ShowVersions(0);
  EXPECT_EQ(Shown().size(), 4u);
  EXPECT_EQ(ports.versions.treeChosen, 4u);
}

TEST_F(FolderVersionsTest, TheChosenFilesVersionsAreActedOn) {
  Start();
  app->ShowVersions(0);
  app->TreeFileChosen("thesis.docx");
  // The newest version comes first.
  EXPECT_THAT(Versions(), ElementsAre("05.03.24(09-00)thesis.docx", "04.03.24(10-00)thesis.docx"));
  // The label starts with the chosen file's path, then a dash.
  EXPECT_EQ(ports.versions.file.rfind("thesis.docx — ", 0), 0u);
  app->TreeFileChosen("ch1\\intro.docx");
  EXPECT_THAT(Versions(), ElementsAre("04.03.24intro.docx"));
  app->ShowVersionInFolder("04.03.24intro.docx");
  // The copy is shown within its subfolder of the copies folder.
  EXPECT_EQ(ports.dialogs.shownInFolder.back(),
            std::make_pair(std::string("E:\\Архив\\ch1\\"), std::string("04.03.24intro.docx")));

  // A file there is restored as a file's is: asked first, the file kept before.
  ports.clock.now = {2024, 3, 5, 9, 7, 0};
  // The current file is first kept as a copy dated by the clock, 05.03.24 09:07, and then
  // overwritten by the version's {5, 2}.
  app->RestoreVersion("04.03.24intro.docx");
  EXPECT_EQ(ports.dialogs.questions.size(), 1u);
  EXPECT_EQ(ports.files.files["C:\\Thesis\\ch1\\intro.docx"], (FileStamp{5, 2}));
  EXPECT_EQ(ports.files.files["E:\\Архив\\ch1\\05.03.24(09-07)intro.docx"], (FileStamp{10, 1}));
}

TEST_F(FolderVersionsTest, ADeletedFileIsMadeAgainWithItsFoldersWithoutAQuestion) {
  Start();
  app->ShowVersions(0);
  app->TreeFileChosen("old\\gone.txt");
  EXPECT_THAT(Versions(), ElementsAre("04.03.24(10-00)gone.txt"));
  app->RestoreVersion("04.03.24(10-00)gone.txt");
  EXPECT_THAT(ports.dialogs.questions, IsEmpty());
  EXPECT_THAT(ports.dialogs.errors, IsEmpty());
  // Only the missing folder is made, and there is no question, as nothing existed to overwrite.
  EXPECT_THAT(ports.files.made, ElementsAre("C:\\Thesis\\old\\"));
  EXPECT_EQ(ports.files.files["C:\\Thesis\\old\\gone.txt"], (FileStamp{5, 2}));
  // Nothing kept: there was nothing to keep. It is there again now.
  EXPECT_EQ(ports.files.files.count("E:\\Архив\\old\\05.03.24(09-07)gone.txt"), 0u);
  EXPECT_THAT(Shown(),
              ElementsAre("ch1\\intro.docx", "ch1\\Глава.docx", "old\\gone.txt", "thesis.docx"));
  // The restored file stays chosen at index 2, now without the mark.
  EXPECT_EQ(ports.versions.treeChosen, 2u);

  // A folder that cannot be made: told, nothing copied.
  ports.files.files.erase("C:\\Thesis\\old\\gone.txt");
  ports.files.folders.erase("C:\\Thesis\\old\\");
  ports.files.folderRefused = CopyResult::AccessDenied;
  // The refresh shows old\gone.txt as deleted again before the restore that fails.
  app->RefreshVersions();
  app->RestoreVersion("04.03.24(10-00)gone.txt");
  EXPECT_EQ(ports.dialogs.errors.size(), 1u);
  EXPECT_EQ(ports.files.files.count("C:\\Thesis\\old\\gone.txt"), 0u);
}

TEST_F(FolderVersionsTest, TheCopiesFolderAwayIsToldAndNothingListed) {
  Start();
  app->ShowVersions(0);
  app->TreeFileChosen("thesis.docx");
  ports.files.folders.erase("E:\\Архив\\");  // the drive unplugged
  app->RefreshVersions();
  EXPECT_THAT(ports.versions.treeRows, IsEmpty());
  EXPECT_THAT(ports.versions.rows, IsEmpty());
  // The message names the copies folder that is away.
  EXPECT_THAT(ports.versions.file, ::testing::HasSubstr("E:\\Архив"));
}

TEST_F(FolderVersionsTest, AFilesWindowHasNoListOfFiles) {
  Store("Folder", "0");
  Store("Shell", "C:\\Thesis\\thesis.docx");
  Start();
  // The tree flag is set beforehand so the test sees a file's window clear it.
  ports.versions.tree = true;
  app->ShowVersions(0);
  EXPECT_FALSE(ports.versions.tree);
  EXPECT_THAT(ports.versions.treeRows, IsEmpty());
}

}  // namespace
}  // namespace kestrovane
