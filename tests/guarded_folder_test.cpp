// A guarded folder in the program: copied at its interval into the mirrored tree, followed for
// saves as a tree, a save anywhere in it copied.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/clock.h"
#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

class GuardedFolderTest : public TrayAppTest {
 protected:
  void SetUp() override {
    Store("Shell", "C:\\Thesis");
    Store("Folder", "1");
    Store("Interval", "1");
    Store("TipTime", "60");
    Store("denCopy", "0");
    Store("CopyFolder", "E:\\Архив");
    ports.files.folders.insert("C:\\Thesis\\");
    ports.files.folders.insert("E:\\Архив\\");
    for (const char* file : {"thesis.docx", "~$thesis.docx", "ch1\\intro.docx"}) {
      ports.files.files[std::string("C:\\Thesis\\") + file] = {10, 1};
    }
  }
  // Seconds of both clocks, each with its tick.
  void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      ports.clock.now = Later(ports.clock.now, 1);
      Tick();
    }
  }
  std::vector<std::string> Targets() {
    std::vector<std::string> targets;
    for (const auto& [source, target] : ports.copier.copies) targets.push_back(target);
    ports.copier.copies.clear();
    return targets;
  }
};

TEST_F(GuardedFolderTest, ItsTreeIsCopiedAtItsIntervalIntoTheMirroredTree) {
  Start();
  EXPECT_THAT(ports.tray.files, ElementsAre("Thesis"));
  EXPECT_THAT(ports.saves.followed, IsEmpty());
  Run(61);
  EXPECT_THAT(Targets(), UnorderedElementsAre("E:\\Архив\\05.03.24(09-08)thesis.docx",
                                              "E:\\Архив\\ch1\\05.03.24(09-08)intro.docx"));
  Run(60);
  EXPECT_THAT(Targets(), IsEmpty());  // nothing changed
}

TEST_F(GuardedFolderTest, ASaveAnywhereInTheTreeIsCopied) {
  Store("CopyOnSave", "1");
  Start();
  EXPECT_THAT(ports.saves.followed, ElementsAre("C:\\Thesis"));
  EXPECT_THAT(ports.saves.trees, ElementsAre(true));
  Run(10);  // a cycle at start finds what was saved while the program was not running
  EXPECT_THAT(Targets(), UnorderedElementsAre("E:\\Архив\\05.03.24(09-07)thesis.docx",
                                              "E:\\Архив\\ch1\\05.03.24(09-07)intro.docx"));
  ports.files.files["C:\\Thesis\\ch1\\intro.docx"] = {20, 2};
  app->FileSaved("C:\\Thesis\\ch1\\intro.docx");
  Run(70);
  EXPECT_THAT(Targets(), ElementsAre("E:\\Архив\\ch1\\05.03.24(09-08)intro.docx"));
  // A path that only begins like the folder's is no file of it.
  app->FileSaved("C:\\Thesis2\\x.txt");
  Run(70);
  EXPECT_THAT(Targets(), IsEmpty());
}

// A save names the file saved: the cycle it brings looks at that file, not the whole tree; the
// interval's cycle finds the rest.
TEST_F(GuardedFolderTest, ACycleForSavesLooksAtTheFilesSavedAlone) {
  Store("CopyOnSave", "1");
  Store("Interval", "5");
  Start();
  Run(10);
  Targets();
  ports.files.files["C:\\Thesis\\thesis.docx"] = {11, 2};  // changed, its save not seen
  ports.files.files["C:\\Thesis\\ch1\\intro.docx"] = {20, 2};
  app->FileSaved("C:\\Thesis\\ch1\\intro.docx");
  Run(70);
  EXPECT_THAT(Targets(), ElementsAre("E:\\Архив\\ch1\\05.03.24(09-08)intro.docx"));
  Run(300);  // the interval counts from the copy for the save
  EXPECT_THAT(Targets(), ElementsAre("E:\\Архив\\05.03.24(09-13)thesis.docx"));
}

// One file that cannot be copied stops no other; the folder says how many fail and why, in the
// tip, the status and one notification, until a cycle copies them.
TEST_F(GuardedFolderTest, AFileThatCannotBeCopiedIsCountedAndStopsNoOther) {
  ports.copier.results = {CopyResult::AccessDenied};
  Start();
  Run(61);
  EXPECT_EQ(Targets().size(), 2u);
  const std::string told = "1 файл не копируется: нет доступа";
  EXPECT_EQ(ports.tray.shown.back().tip, "Kestrovane\n" + told);
  EXPECT_EQ(ShownIcon(), TrayIcon::Warning);
  EXPECT_THAT(ports.tray.notes, ElementsAre(Pair("Kestrovane", told)));
  EXPECT_THAT(app->Answer("status"), HasSubstr("Thesis — " + told));
  Run(60);
  EXPECT_EQ(Targets().size(), 1u);  // the other is unchanged
  EXPECT_EQ(ShownIcon(), TrayIcon::Normal);
  EXPECT_THAT(ports.tray.shown.back().tip, HasSubstr("Последняя копия"));
}

// A script names a folder as it names a file: by its path (a separator at its end or not) or by
// its name.
TEST_F(GuardedFolderTest, TheCommandLineCopiesAFolderByItsPathOrName) {
  Store("Interval", "60");
  Start();
  app->Answer("backup");
  Run(3);
  EXPECT_EQ(Targets().size(), 2u);
  for (const char* asked : {"backup C:\\Thesis\\", "backup Thesis"}) {
    ports.files.files["C:\\Thesis\\thesis.docx"].modified += 1;
    EXPECT_EQ(app->Answer(asked), "0\n") << asked;
    Run(3);
    EXPECT_THAT(Targets(), ElementsAre(testing::EndsWith("thesis.docx"))) << asked;
  }
  EXPECT_EQ(app->Answer("backup C:\\Thesis2").substr(0, 2), "1\n");
}

// A file, or another folder, whose copies would go into this folder's copies' tree is held at
// start, as two files of one name are: it is never copied among the folder's copies.
TEST_F(GuardedFolderTest, ItemsWhoseCopiesWouldGoAmongTheFoldersAreHeld) {
  Store("Files\\2\\Shell", "D:\\report.txt");
  Store("Files\\2\\CopyFolder", "E:\\Архив\\ch1");
  Store("Files\\3\\Shell", "D:\\Other");
  Store("Files\\3\\Folder", "1");
  Store("Files\\3\\CopyFolder", "E:\\Архив");
  Store("Files\\4\\Shell", "D:\\plan.txt");
  Store("Files\\4\\CopyFolder", "E:\\План");
  for (const char* path : {"D:\\report.txt", "D:\\Other\\a.txt", "D:\\plan.txt"}) {
    ports.files.files[path] = {10, 1};
  }
  ports.files.folders.insert("D:\\Other\\");
  ports.files.folders.insert("E:\\План\\");
  ports.files.folders.insert("E:\\Архив\\ch1\\");
  Start();
  EXPECT_EQ(ShownIcon(), TrayIcon::Warning);
  app->BackupNow();
  Run(3);
  for (const std::string& target : Targets()) {
    EXPECT_THAT(target, Not(HasSubstr("report.txt"))) << "held";
    EXPECT_THAT(target, Not(HasSubstr("a.txt"))) << "held";
  }
  EXPECT_THAT(app->Answer("status"), HasSubstr("plan.txt — Последняя копия"));
}

// The limit of watches reached: the user is told once per tree, with the fix.
TEST_F(GuardedFolderTest, WatchesRunningShortAreToldOnce) {
  Store("CopyOnSave", "1");
  Start();
  app->WatchesShort("C:\\Thesis");
  app->WatchesShort("C:\\Thesis");
  ASSERT_EQ(ports.tray.notes.size(), 1u);
  EXPECT_THAT(ports.tray.notes[0].second, HasSubstr("fs.inotify.max_user_watches"));
}

}  // namespace
}  // namespace kestrovane
