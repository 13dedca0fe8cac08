// The tick: counting, the copy, and the feedback in the title, tray icon and progress bar.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "tray_app_fixture.h"

namespace kestrovane {
namespace {

using testing::ElementsAre;
using testing::Pair;

class TickTest : public TrayAppTest {
 protected:
  // A file to back up, on every new machine.
  void SetUp() override { Store("Shell", "report.doc"); }
  void Reset() {
    TrayAppTest::Reset();
    SetUp();
  }
  // Ticks until the next copy attempt; the number of ticks it took.
  int TicksToCopy(int limit) {
    const std::size_t before = Copies();
    for (int ticks = 1; ticks <= limit; ++ticks) {
      Tick();
      if (Copies() > before) return ticks;
    }
    return -1;
  }
};

TEST_F(TickTest, CopiesOnceEveryIntervalInSeconds) {
  Start();  // 45 minutes by default
  EXPECT_EQ(TicksToCopy(5000), 2700);
  EXPECT_EQ(TicksToCopy(5000), 2700);

  Reset();
  Store("Interval", "2");
  Store("TipTime", "3600");
  Start();
  Tick(7199);
  EXPECT_EQ(Copies(), 0u);
  Tick();
  EXPECT_EQ(Copies(), 1u);
}

TEST_F(TickTest, NamesTheCopyFromOneReadingOfTheClock) {
  Store("Interval", "1");
  Store("Shell", "C:\\Data\\report.doc");
  Store("denCopy", "0");
  ports.clock.now = {2024, 3, 6, 0, 0, 0};
  Start();
  Tick(60);
  app->DailyOnlyToggled(true);  // the window's values act on the next copy at once
  app->SourceEdited("D:\\plan.txt");
  Tick(60);
  EXPECT_THAT(ports.copier.copies,
              ElementsAre(Pair("C:\\Data\\report.doc", "C:\\Data\\06.03.24(00-00)report.doc"),
                          Pair("D:\\plan.txt", "D:\\06.03.24plan.txt")));
  EXPECT_EQ(ports.clock.reads, 2);
}

TEST_F(TickTest, AFailedCopyWaitsAFullIntervalLikeASuccess) {
  Store("Interval", "1");
  ports.copier.result = CopyResult::NotFound;
  Start();
  EXPECT_EQ(TicksToCopy(100), 60);
  EXPECT_EQ(ports.properties.progressPosition, 0);
  EXPECT_EQ(TicksToCopy(100), 60);
  EXPECT_TRUE(ports.dialogs.errors.empty());
}

TEST_F(TickTest, ShorteningTheIntervalCopiesAtTheNextTick) {
  Store("Interval", "10");
  Start();
  Tick(100);
  app->IntervalMoved(1);
  EXPECT_EQ(ports.properties.progressPosition, 100);  // changing the interval keeps the count
  Tick();
  EXPECT_EQ(Copies(), 1u);
  EXPECT_EQ(ports.properties.progressMax, 60);
  EXPECT_EQ(ports.properties.progressPosition, 0);
}

TEST_F(TickTest, BackupFromTheTrayCopiesNow) {
  Store("Shell", "a.txt");
  Start();
  Tick(10);
  app->BackupNow();
  EXPECT_THAT(ports.copier.copies, ElementsAre(Pair("a.txt", "05.03.24a.txt")));
  EXPECT_EQ(ports.properties.progressPosition, 0);
  // The icon is shown at the start, then once a tick, and for the command once the copy is done
  // and once with the count.
  EXPECT_EQ(ports.tray.shown.size(), 13u);
  EXPECT_EQ(TicksToCopy(5000), 2700);  // the next copy a full interval later
}

TEST_F(TickTest, AUnitOfZeroOrLessCountsAsMinutes) {
  for (const char* stored : {"0", "-60"}) {
    Reset();
    Store("Interval", "2");
    Store("TipTime", stored);
    Start();
    EXPECT_EQ(TicksToCopy(1000), 120) << stored;
    EXPECT_EQ(ports.properties.progressMax, 120) << stored;
    EXPECT_TRUE(ports.dialogs.errors.empty()) << stored;
    EXPECT_EQ(Stored("TipTime"), stored);  // stored as it was
  }

  // A load that stopped early leaves the unit unread.
  Reset();
  Store("Interval", "10");
  ports.store.failQuery.insert("Interval");
  Start();
  EXPECT_EQ(TicksToCopy(1000), 600);
  EXPECT_EQ(ports.dialogs.errors.size(), 1u);  // the load's own error only
}

TEST_F(TickTest, AnOutlandishUnitNeverWrapsTheThresholdRound) {
  Store("Interval", "60");
  Store("TipTime", "100000000");
  Start();
  Tick(3);
  EXPECT_EQ(Copies(), 0u);
  EXPECT_EQ(ports.properties.progressMax, INT_MAX);
}

TEST_F(TickTest, TheProgressBarAndTitleFollowTheCountWhileHidden) {
  Start();
  Tick(30);
  EXPECT_FALSE(ports.properties.visible);
  EXPECT_EQ(ports.properties.progressMax, 2700);
  EXPECT_EQ(ports.properties.progressPosition, 30);
  EXPECT_THAT(ports.properties.titles, ElementsAre("Kestrovane", "Свойства: Kestrovane"));
}

TEST_F(TickTest, TheIconBlinksThroughTheLastTenthAndReturnsAfterTheCopy) {
  Store("Interval", "1");  // 60 s: blinking once the count passes 54
  Start();
  Tick(54);
  EXPECT_EQ(ShownIcon(), TrayIcon::Normal);
  std::vector<TrayIcon> icons;
  for (int i = 0; i < 7; ++i) {
    Tick();
    icons.push_back(ShownIcon());
  }
  // 55 blank, 56 back, 57 blank, 58 back, 59 blank, 60 copies and is back, 1 stays.
  using enum TrayIcon;
  EXPECT_THAT(icons, ElementsAre(Blank, Normal, Blank, Normal, Blank, Normal, Normal));
  EXPECT_EQ(ports.tray.shown.back().tip, "Kestrovane\nПоследняя копия: 05.03.24 09:07");
}

TEST_F(TickTest, TheBlinkTestUsesThePreviousTicksThreshold) {
  Store("Interval", "2");  // 120 s: blinking past 108
  Start();
  Tick(56);
  app->IntervalMoved(1);  // now 60 s: blinking past 54
  Tick();
  EXPECT_EQ(ShownIcon(), TrayIcon::Normal);  // 57 was tested against 108
  Tick();
  EXPECT_EQ(ShownIcon(), TrayIcon::Blank);  // 58 against 54
}

}  // namespace
}  // namespace kestrovane
