// What makes the copies trustworthy over months: the last outcome in the tray, no duplicate
// copies, a bounded number of copies, real time, and copies that run in the background.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/backup_name.h"
#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr char kSource[] = "C:\\Data\\report.doc";

class TrustTest : public TrayAppTest {
 protected:
  void SetUp() override {
    Store("Interval", "1");  // a copy every 60 s
    Store("Shell", kSource);
    Store("denCopy", "0");
    ports.files.files[kSource] = {100, 7};
  }
  // Ticks until the next copy attempt has been made.
  void TickToCopy() {
    const std::size_t before = Copies();
    for (int i = 0; i < 60 && Copies() == before; ++i) Tick();
  }
  std::string Tip() const { return ports.tray.shown.back().tip; }
  bool Postponed() const { return Tip().find("Прореживание отложено") != std::string::npos; }
};

TEST_F(TrustTest, AFailingCopyShowsInTheIconTheTipAndOneNotificationEachWay) {
  Start();
  EXPECT_EQ(Tip(), "Kestrovane");  // nothing tried yet
  ports.copier.result = CopyResult::NotFound;
  TickToCopy();
  EXPECT_EQ(ShownIcon(), TrayIcon::Warning);
  EXPECT_EQ(Tip(), "Kestrovane\nКопия не сделана 05.03.24 09:07: файл не найден");
  TickToCopy();  // failing on: no second notification
  ports.copier.result = CopyResult::Copied;
  TickToCopy();
  EXPECT_EQ(ShownIcon(), TrayIcon::Normal);
  EXPECT_EQ(Tip(), "Kestrovane\nПоследняя копия: 05.03.24 09:07");
  TickToCopy();
  EXPECT_THAT(ports.tray.notes, ElementsAre(Pair("Kestrovane", "Копии не делаются: файл не найден"),
                                            Pair("Kestrovane", "Копии снова делаются")));
  EXPECT_THAT(ports.dialogs.errors, IsEmpty());  // never a box
}

TEST_F(TrustTest, WhileFailingTheIconBlinksBetweenTheWarningAndBlank) {
  ports.copier.result = CopyResult::AccessDenied;
  Start();
  TickToCopy();
  Tick(54);
  std::vector<TrayIcon> icons;
  for (int i = 0; i < 3; ++i) {
    Tick();
    icons.push_back(ShownIcon());
  }
  using enum TrayIcon;
  EXPECT_THAT(icons, ElementsAre(Blank, Warning, Blank));
}

TEST_F(TrustTest, AnEmptyPathIsNoFileChosenNotAFailure) {
  Store("Shell", "");
  Start();
  TickToCopy();
  Tick(60);
  EXPECT_THAT(ports.copier.copies, IsEmpty());
  EXPECT_EQ(ShownIcon(), TrayIcon::Normal);
  EXPECT_EQ(Tip(), "Kestrovane\nФайл не выбран");
  EXPECT_THAT(ports.tray.notes, IsEmpty());
}

TEST_F(TrustTest, AnUnchangedFileIsCopiedOnlyWhenAskedTo) {
  const struct {
    bool skip;
    FileStamp sourceLater;
    std::size_t copies;
    const char* tip;
  } cases[] = {
      {false, {100, 7}, 2, "Kestrovane\nПоследняя копия: 05.03.24 09:08"},
      {true, {100, 7}, 1, "Kestrovane\nФайл не изменился с 05.03.24 09:07"},
      {true, {100, 8}, 2, "Kestrovane\nПоследняя копия: 05.03.24 09:08"},  // saved again
      {true, {101, 7}, 2, "Kestrovane\nПоследняя копия: 05.03.24 09:08"},
  };
  for (const auto& c : cases) {
    Reset();
    SetUp();
    Store("SkipUnchanged", c.skip ? "1" : "0");
    Start();
    TickToCopy();
    ports.files.files[kSource] = c.sourceLater;
    ports.clock.now.minute = 8;
    Tick(60);
    EXPECT_EQ(Copies(), c.copies) << c.skip;
    EXPECT_EQ(Tip(), c.tip) << c.skip;
  }
}

TEST_F(TrustTest, OnlyTheNewestOwnCopiesAreKept) {
  Store("KeepCopies", "2");
  ports.files.files = {
      {kSource, {100, 7}},
      {"C:\\Data\\01.03.24(10-00)report.doc", {1, 1}},
      {"C:\\Data\\02.03.24report.doc", {1, 1}},
      {"C:\\Data\\01.01.20(10-00)plan.doc", {1, 1}},    // another file's copy
      {"C:\\Data\\31.02.24(10-00)report.doc", {1, 1}},  // not a date
  };
  Start();
  TickToCopy();
  EXPECT_THAT(ports.files.removed, ElementsAre("C:\\Data\\01.03.24(10-00)report.doc"));
  EXPECT_EQ(ShownIcon(), TrayIcon::Normal);

  ports.files.refuseRemoval = true;  // a removal that fails shows like a failed copy
  ports.clock.now.minute = 8;
  TickToCopy();
  EXPECT_EQ(ShownIcon(), TrayIcon::Warning);
  EXPECT_EQ(Tip(),
            "Kestrovane\nКопия сделана 05.03.24 09:08, не удалось удалить 02.03.24report.doc: нет "
            "доступа");
  EXPECT_TRUE(ports.files.files.contains("C:\\Data\\05.03.24(09-08)report.doc"));
}

TEST_F(TrustTest, TimeAsleepCountsAndACopyDueMeanwhileIsMadeOnce) {
  Start();
  Tick(30);
  ports.clock.steady += 3 * 3600 * 1000;  // three hours asleep
  Tick();
  EXPECT_EQ(Copies(), 1u);
  EXPECT_EQ(ports.properties.progressPosition, 0);
  Tick(59);
  EXPECT_EQ(Copies(), 1u);  // the next a full interval after that one
  Tick();
  EXPECT_EQ(Copies(), 2u);
}

TEST_F(TrustTest, ACopyThatFallsDueWhileOneRunsIsMadeAfterItOnce) {
  ports.background.held = true;  // a long copy
  Start();
  Tick(60);
  ASSERT_EQ(ports.background.queue.size(), 1u);
  Tick(150);  // two more intervals pass
  app->BackupNow();
  EXPECT_EQ(ports.background.queue.size(), 1u);  // none starts beside it
  ports.background.held = false;
  ports.background.FinishAll();
  EXPECT_EQ(Copies(), 2u);
}

TEST_F(TrustTest, ThinningHoldsTheClockToTheTimeThatPassedSinceItLastAgreed) {
  Store("ThinCopies", "1");
  // A copy an hour over the last day; the file saved at 09:30.
  for (int hour = 0; hour < 24; ++hour) {
    const LocalDateTime made = Later({2026, 12, 12, 10, 0, 0}, hour * 3600);
    ports.files.files["C:\\Data\\" + DateStamp(made) + '(' + TimeStamp(made) + ")report.doc"] = {
        100, 7};
  }
  ports.restoring.modifiedAt = {2026, 12, 13, 9, 30, 0};
  ports.clock.now = {2026, 12, 13, 10, 0, 0};
  Start();
  const auto copyAfter = [&](std::int64_t seconds, const LocalDateTime& shown) {
    ports.clock.steady += seconds * 1000;
    ports.clock.now = shown;
    ports.files.removed.clear();
    app->BackupNow();
    return Postponed();
  };
  EXPECT_FALSE(copyAfter(0, ports.clock.now));
  // A week asleep, seen by the steady clock too: the clock is right, however old the copies.
  constexpr std::int64_t kWeek = 7 * 24 * 3600;
  EXPECT_FALSE(copyAfter(kWeek, {2026, 12, 20, 10, 0, 0}));
  // The clock jumps to 2030 and stays there: no cycle trusts it, nothing is removed.
  EXPECT_TRUE(copyAfter(60, {2030, 6, 1, 12, 0, 0}));
  EXPECT_THAT(ports.files.removed, IsEmpty());
  EXPECT_TRUE(copyAfter(60, {2030, 6, 1, 12, 1, 0}));
  EXPECT_THAT(ports.files.removed, IsEmpty());
  EXPECT_THAT(Tip(), testing::EndsWith("Прореживание отложено: часы не сходятся с копиями"));
  // Set right again.
  EXPECT_FALSE(copyAfter(60, {2026, 12, 20, 10, 3, 0}));
}

TEST_F(TrustTest, QuitAndTheEndOfTheSessionStopTheCopyUnderWay) {
  ports.background.held = true;
  ports.background.lookUpsHeld = true;
  Start();
  app->BackupNow();
  app->OpenFolder(0);
  app->Quit();  // both stuck: the program ends all the same, and the folder is never shown
  EXPECT_EQ(ports.background.stops, 1);
  EXPECT_TRUE(ports.loop.quit);
  EXPECT_TRUE(app->Ended());
  EXPECT_THAT(ports.background.lookUps, IsEmpty());
  EXPECT_THAT(ports.dialogs.shownInFolder, IsEmpty());

  Reset();
  SetUp();
  ports.background.held = true;
  Start();
  app->BackupNow();
  app->SessionEnding();
  EXPECT_EQ(ports.background.stops, 1);
}

TEST_F(TrustTest, TheOptionsAreStoredOnlyWhenTheUserChangesThem) {
  ports.store.PutWrongType("KeepCopies");
  Store("SkipUnchanged", "x");
  ports.store.PutWrongType("ThinCopies");
  Start();
  EXPECT_THAT(ports.dialogs.errors, IsEmpty());  // broken options count as their defaults
  EXPECT_FALSE(ports.properties.skipUnchanged);
  EXPECT_EQ(ports.properties.keepCopies, 0);
  EXPECT_FALSE(ports.properties.thinCopies);
  EXPECT_THAT(ports.store.writes, ElementsAre("Interval=1"));  // the window's slider only
  ports.store.writes.clear();

  app->SkipUnchangedToggled(true);
  app->KeepCopiesChanged(5);
  app->KeepCopiesChanged(-3);
  app->ThinCopiesToggled(true);
  EXPECT_THAT(ports.store.writes,
              ElementsAre("SkipUnchanged=1", "KeepCopies=5", "KeepCopies=0", "ThinCopies=1"));
}

TEST_F(TrustTest, OpenFolderChoosesTheNewestCopyElseTheFileElseNothing) {
  Start();
  app->OpenFolder(0);
  ports.files.files["C:\\Data\\04.03.24report.doc"] = {1, 1};
  ports.files.files["C:\\Data\\05.03.24(08-00)report.doc"] = {1, 1};
  ports.files.files["C:\\Data\\06.03.24(08-00)report.doc"] = {1, 1};  // made by a clock ahead
  ports.files.files["C:\\Data\\05.03.24(09-00)report.doc"] = {1, 1};  // a link
  ports.files.notFiles.insert("C:\\Data\\05.03.24(09-00)report.doc");
  app->OpenFolder(0);
  ports.files.files.clear();
  app->OpenFolder(0);
  EXPECT_THAT(ports.dialogs.shownInFolder,
              ElementsAre(Pair("C:\\Data\\", "report.doc"),
                          Pair("C:\\Data\\", "05.03.24(08-00)report.doc"), Pair("C:\\Data\\", "")));
}

TEST_F(TrustTest, OpenFolderLooksAwayFromTheWindowAndBesideACopyAndNeverPilesUp) {
  ports.background.held = true;  // a copy that waits for its file system
  ports.background.lookUpsHeld = true;
  Start();
  app->BackupNow();
  app->OpenFolder(0);
  app->OpenFolder(0);  // the folder does not answer yet: the second click adds nothing
  EXPECT_THAT(ports.dialogs.shownInFolder, IsEmpty());
  ASSERT_EQ(ports.background.lookUps.size(), 1u);

  ports.background.FinishLookUps();  // the folder answers; the copy still waits
  EXPECT_THAT(ports.dialogs.shownInFolder, ElementsAre(Pair("C:\\Data\\", "report.doc")));
  EXPECT_EQ(ports.background.queue.size(), 1u);
  app->OpenFolder(0);  // and the next click looks again
  EXPECT_EQ(ports.background.lookUps.size(), 1u);
}

}  // namespace
}  // namespace kestrovane
