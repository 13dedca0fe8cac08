// Several guarded files in one program: each on its own clock into its own folder, copies one at
// a time in the order they fell due, the list in the window and the menu, adding and removing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "backup/clock.h"
#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::StartsWith;

constexpr char kA[] = "C:\\A\\a.doc";
constexpr char kB[] = "D:\\B\\b.xls";
constexpr char kC[] = "F:\\c.txt";

class GuardedFilesTest : public TrayAppTest {
 protected:
  void SetUp() override {
    // a.doc every minute beside itself; b.xls every two minutes into E:\Copies; c.txt hourly.
    Store("Shell", kA);
    Store("Interval", "1");
    Store("denCopy", "0");
    Store("Files\\2\\Shell", kB);
    Store("Files\\2\\Interval", "2");
    Store("Files\\2\\denCopy", "0");
    Store("Files\\2\\CopyFolder", "E:\\Copies");
    Store("Files\\3\\Shell", kC);
    Store("Files\\3\\Interval", "1");
    Store("Files\\3\\TipTime", "3600");
    Store("Files\\3\\denCopy", "0");
    ports.files.folders.insert("E:\\Copies\\");
    for (const char* file : {kA, kB, kC}) ports.files.files[file] = {10, 1};
  }
  // Seconds of both clocks, each with its tick.
  void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      ports.clock.now = Later(ports.clock.now, 1);
      ports.files.files[kA].modified += 1;  // changed, so no copy is skipped
      Tick();
    }
  }
  // How many copies of each file were made, and where the last one went.
  std::map<std::string, int> CopiesBySource() const {
    std::map<std::string, int> made;
    for (const auto& [source, target] : ports.copier.copies) ++made[source];
    return made;
  }
};

TEST_F(GuardedFilesTest, EachFileIsCopiedAtItsOwnTimesIntoItsOwnFolder) {
  Start();
  Run(60);
  EXPECT_THAT(ports.copier.copies, ElementsAre(Pair(kA, "C:\\A\\05.03.24(09-08)a.doc")));
  Run(60);
  EXPECT_THAT(ports.copier.copies,
              ElementsAre(Pair(kA, StartsWith("C:\\A\\")), Pair(kA, "C:\\A\\05.03.24(09-09)a.doc"),
                          Pair(kB, "E:\\Copies\\05.03.24(09-09)b.xls")));
  Run(3600 - 120);
  EXPECT_THAT(CopiesBySource(), ElementsAre(Pair(kA, 60), Pair(kB, 30), Pair(kC, 1)));
  EXPECT_EQ(ports.copier.copies.back(),
            std::make_pair(std::string(kC), std::string("F:\\05.03.24(10-07)c.txt")));
  // The menu lists the files; the window's list too, each with its state.
  EXPECT_THAT(ports.tray.files, ElementsAre("a.doc", "b.xls", "c.txt"));
  app->ShowProperties();
  ASSERT_EQ(ports.properties.rows.size(), 3u);
  EXPECT_EQ(ports.properties.rows[2].name, "c.txt");
  EXPECT_EQ(ports.properties.rows[2].state, "05.03.24 10:07, следующая 05.03.24 11:07");
  EXPECT_EQ(ports.properties.interval, 1);
}

TEST_F(GuardedFilesTest, CopiesRunOneAtATimeInTheOrderTheyFellDue) {
  Store("Files\\2\\Interval", "1");
  Store("Files\\3\\TipTime", "60");
  Start();
  ports.background.held = true;
  Run(60);  // all three fall due in this second
  for (int copy = 0; copy < 3; ++copy) {
    ASSERT_EQ(ports.background.queue.size(), 1u) << copy;
    ports.background.Finish(0);
  }
  EXPECT_TRUE(ports.background.queue.empty());
  EXPECT_THAT(ports.copier.copies,
              ElementsAre(Pair(kA, testing::_), Pair(kB, testing::_), Pair(kC, testing::_)));
  // The user's work with copies comes before the copies that fall due meanwhile.
  Run(59);
  app->ShowVersions(1);
  ports.dialogs.nextSaveAs = "G:\\saved.xls";
  ports.files.files["E:\\Copies\\05.03.24(09-08)b.xls"] = {10, 1};
  app->BackupNow();
  app->SaveVersionAs("05.03.24(09-08)b.xls");
  ASSERT_EQ(ports.background.queue.size(), 1u);
  ports.background.Finish(0);  // a.doc's copy
  ports.background.Finish(0);  // the saving
  EXPECT_EQ(ports.copier.copies.back(),
            std::make_pair(std::string("E:\\Copies\\05.03.24(09-08)b.xls"),
                           std::string("G:\\saved.xls")));
}

TEST_F(GuardedFilesTest, ACopyThatHangsHoldsTheOthersUpOnlyUntilItStopsShowingLife) {
  Store("Files\\2\\Interval", "1");
  Start();
  ports.background.held = true;
  Run(60);  // a.doc's copy starts and hangs: its work never looks at its stop token again
  ASSERT_EQ(ports.background.queue.size(), 1u);
  Run(14);
  EXPECT_EQ(ports.background.queue.size(), 1u);  // a slow copy is waited for
  Run(1);
  ASSERT_EQ(ports.background.queue.size(), 2u);  // the hung one is left to itself
  ports.background.Finish(1);
  EXPECT_THAT(ports.copier.copies, ElementsAre(Pair(kB, StartsWith("E:\\Copies\\"))));
  // a.doc falls due again while its copy hangs: it is not copied twice at once.
  Run(120);
  EXPECT_EQ(ports.background.queue.size(), 2u);  // the hung copy and b.xls's next
  EXPECT_EQ(CopiesBySource()[kA], 0);
  ports.background.FinishAll();
  EXPECT_EQ(CopiesBySource()[kA], 2);  // the hung one, then once more for the time it took
}

TEST_F(GuardedFilesTest, TheIconAndTheNotificationsTellWhichFileFails) {
  Start();
  ports.copier.results = {CopyResult::Copied, CopyResult::Copied, CopyResult::AccessDenied};
  Run(120);
  EXPECT_EQ(ShownIcon(), TrayIcon::Warning);
  ASSERT_EQ(ports.tray.notes.size(), 1u);
  EXPECT_THAT(ports.tray.notes[0].second, StartsWith("b.xls: "));
  EXPECT_THAT(ports.tray.shown.back().tip, HasSubstr("b.xls: нет доступа"));
  EXPECT_THAT(ports.tray.shown.back().tip, HasSubstr("a.doc: 05.03.24 09:09"));
  // The status: a line a file, and a failure in any of them fails it.
  const std::string status = app->Answer("status");
  EXPECT_THAT(status, StartsWith("1\nKestrovane\na.doc — Последняя копия: 05.03.24 09:09. "));
  EXPECT_THAT(status, HasSubstr("\nb.xls — Копия не сделана 05.03.24 09:09: нет доступа. "
                                "Следующая копия: 05.03.24 09:11\n"));
  EXPECT_THAT(status, HasSubstr("\nc.txt — Следующая копия: 05.03.24 10:07\n"));
}

TEST_F(GuardedFilesTest, BackupNowMayNameOneFile) {
  Start();
  EXPECT_EQ(app->Answer("backup b.xls"), "0\n");
  EXPECT_EQ(app->Answer(std::string("backup ") + kC), "0\n");
  EXPECT_THAT(ports.copier.copies, ElementsAre(Pair(kB, testing::_), Pair(kC, testing::_)));
  EXPECT_EQ(app->Answer("backup other.doc"), "1\n" + UnknownFileText("other.doc"));
  app->BackupNow();
  EXPECT_EQ(Copies(), 5u);
}

TEST_F(GuardedFilesTest, ANameTwoFilesShareIsRefusedWithBothPaths) {
  constexpr char kOtherB[] = "G:\\Old\\b.xls";
  Store("Files\\4\\Shell", kOtherB);
  ports.files.files[kOtherB] = {10, 1};
  const std::string refused =
      "kestrovane: Имя b.xls носят несколько файлов; укажите полный путь "
      "одного из них:\n  D:\\B\\b.xls\n  G:\\Old\\b.xls\n";
  Start();
  EXPECT_EQ(app->Answer("backup b.xls"), "1\n" + refused);
  EXPECT_EQ(Copies(), 0u);
  // A full path still tells one of them.
  EXPECT_EQ(app->Answer(std::string("backup ") + kOtherB), "0\n");
  EXPECT_THAT(ports.copier.copies, ElementsAre(Pair(kOtherB, testing::_)));
  // Started by the command, the program says the same in its error box and copies neither.
  Reset();
  SetUp();
  Store("Files\\4\\Shell", kOtherB);
  app = std::make_unique<TrayApp>(ports.Get());
  app->Start(AtStart::Backup, "b.xls");
  EXPECT_EQ(Copies(), 0u);
  EXPECT_THAT(ports.dialogs.errors, ElementsAre(Pair(refused, "Kestrovane")));
}

TEST_F(GuardedFilesTest, ChoosingAFileInTheListShowsAndEditsItsOwnSettings) {
  Start();
  app->ShowProperties();
  app->FileChosen(2);
  EXPECT_EQ(ports.properties.source, kC);
  EXPECT_EQ(ports.properties.unit, Unit::Hours);
  app->IntervalMoved(5);
  app->KeepCopiesChanged(3);
  app->SourceEdited("F:\\d.txt");
  EXPECT_EQ(Stored("Files\\3\\Interval"), "5");
  EXPECT_EQ(Stored("Files\\3\\KeepCopies"), "3");
  EXPECT_EQ(Stored("Interval"), "1");
  app->HideRequested();
  EXPECT_EQ(Stored("Files\\3\\Shell"), "F:\\d.txt");
  EXPECT_EQ(Stored("Shell"), kA);
}

TEST_F(GuardedFilesTest, AddingRefusesAFileThatIsGuardedAlready) {
  Start();
  app->ShowProperties();
  ports.restoring.same.insert({"d:\\b\\B.XLS", kB});
  ports.files.files["d:\\b\\B.XLS"] = {10, 1};
  for (const char* again : {kA, "d:\\b\\B.XLS"}) {
    ports.dialogs.nextChoice = again;
    app->AddFile();
    EXPECT_EQ(ports.dialogs.errors.back().first,
              "Этот файл уже копируется: " + std::string(again) + ".");
  }
  EXPECT_EQ(ports.properties.rows.size(), 3u);
  ports.dialogs.nextChoice = "G:\\new.txt";
  app->AddFile();
  ASSERT_EQ(ports.properties.rows.size(), 4u);
  EXPECT_EQ(ports.properties.chosen, 3u);
  EXPECT_EQ(ports.properties.source, "G:\\new.txt");
  EXPECT_EQ(Stored("Files\\4\\Shell"), "G:\\new.txt");
  EXPECT_THAT(ports.tray.files, ElementsAre("a.doc", "b.xls", "c.txt", "new.txt"));
  Run(45 * 60);  // the new file's own default interval
  EXPECT_EQ(CopiesBySource()["G:\\new.txt"], 1);
}

TEST_F(GuardedFilesTest, RemovingAsksFirstAndLeavesEveryCopy) {
  ports.files.files["E:\\Copies\\04.03.24(10-00)b.xls"] = {10, 1};
  Start();
  app->ShowProperties();
  app->FileChosen(1);
  ports.dialogs.answerYes = false;
  app->RemoveFile();
  ASSERT_EQ(ports.dialogs.questions.size(), 1u);
  EXPECT_THAT(ports.dialogs.questions[0].first, HasSubstr(kB));
  EXPECT_EQ(ports.properties.rows.size(), 3u);
  ports.dialogs.answerYes = true;
  app->RemoveFile();
  EXPECT_THAT(ports.tray.files, ElementsAre("a.doc", "c.txt"));
  EXPECT_EQ(ports.properties.chosen, 1u);
  EXPECT_EQ(ports.properties.source, kC);
  EXPECT_EQ(Stored("Files\\2\\Shell"), kC);
  EXPECT_FALSE(Stored("Files\\3\\Shell"));
  EXPECT_THAT(ports.files.removed, IsEmpty());
  EXPECT_TRUE(ports.files.files.contains("E:\\Copies\\04.03.24(10-00)b.xls"));
  // The file now second is stored under its new number.
  app->IntervalMoved(7);
  EXPECT_EQ(Stored("Files\\2\\Interval"), "7");
  // The last one cannot go: the program always guards a file, or waits for one.
  app->RemoveFile();
  app->RemoveFile();
  EXPECT_EQ(ports.properties.rows.size(), 1u);
}

TEST_F(GuardedFilesTest, AnUnreadableValueOfOneFileStopsNoOther) {
  ports.store.PutWrongType("Files\\3\\Interval");
  Start();
  EXPECT_THAT(ports.dialogs.errors,
              ElementsAre(Pair("Invalid data type for 'Files\\3\\Interval'", "Kestrovane")));
  Run(120);
  EXPECT_THAT(CopiesBySource(), ElementsAre(Pair(kA, 2), Pair(kB, 1)));
}

}  // namespace
}  // namespace kestrovane
