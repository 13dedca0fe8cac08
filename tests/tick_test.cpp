// The tick: counting, the copy, and the feedback in the title, tray icon and progress bar.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "fake/program_fixture.h"

namespace kestrovane {
namespace {

using testing::ElementsAre;
using testing::Pair;

class TickTest : public fake::ProgramTest {
 protected:
  std::size_t Copies() const { return platform.copier.copies.size(); }
  // Ticks until the next copy attempt; the number of ticks it took.
  int TicksToCopy(int limit) {
    const std::size_t before = Copies();
    for (int ticks = 1; ticks <= limit; ++ticks) {
      Tick();
      if (Copies() > before) return ticks;
    }
    return -1;
  }
  IconHandle TrayIcon() const { return platform.tray.calls.back().second.hIcon; }
  IconHandle Main() { return platform.icons.Load("MAIN"); }
  IconHandle Blank() { return platform.icons.Load("NONE"); }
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
  platform.clock.now = {2024, 3, 6, 0, 0, 0};
  Start();
  Tick(60);
  form().CheckBox1.UserToggle(true);  // the controls are the live settings
  form().Edit1.UserEdit("D:\\plan.txt");
  Tick(60);
  EXPECT_THAT(platform.copier.copies,
              ElementsAre(Pair("C:\\Data\\report.doc", "C:\\Data\\06.03.24(00-00)report.doc"),
                          Pair("D:\\plan.txt", "D:\\06.03.24plan.txt")));
  EXPECT_EQ(platform.clock.reads, 2);
}

TEST_F(TickTest, AFailedCopyWaitsAFullIntervalLikeASuccess) {
  Store("Interval", "1");
  platform.copier.fail = true;
  Start();  // the path is empty: the copy fails
  EXPECT_EQ(TicksToCopy(100), 60);
  EXPECT_EQ(unit().Elapsed, 0);
  EXPECT_EQ(TicksToCopy(100), 60);
  EXPECT_TRUE(platform.shell.errors.empty());
}

TEST_F(TickTest, ShorteningTheIntervalCopiesAtTheNextTick) {
  Store("Interval", "10");
  Start();
  Tick(100);
  form().TrackBar1.UserScroll(1);
  EXPECT_EQ(unit().Elapsed, 100);  // changing the interval never resets the count
  Tick();
  EXPECT_EQ(Copies(), 1u);
  EXPECT_EQ(form().ProgressBar1.Max(), 60);
  EXPECT_EQ(form().ProgressBar1.Position(), 0);
}

TEST_F(TickTest, BackupFromTheTrayCopiesNow) {
  Store("Shell", "a.txt");
  Start();
  Tick(10);
  form().N1.UserClick();
  EXPECT_THAT(platform.copier.copies, ElementsAre(Pair("a.txt", "05.03.24a.txt")));
  EXPECT_EQ(unit().Elapsed, 0);
  EXPECT_EQ(form().ProgressBar1.Position(), 0);
  EXPECT_EQ(platform.tray.calls.size(),
            12u);                      // the add, then a modification per tick and for the command
  EXPECT_EQ(TicksToCopy(5000), 2700);  // the next copy a full interval later
}

TEST_F(TickTest, AUnitOfZeroOrLessCountsAsMinutes) {
  for (const char* stored : {"0", "-60"}) {
    Reset();
    Store("Interval", "2");
    Store("TipTime", stored);
    Start();
    EXPECT_EQ(TicksToCopy(1000), 120) << stored;
    EXPECT_EQ(form().ProgressBar1.Max(), 120) << stored;
    EXPECT_TRUE(platform.shell.errors.empty()) << stored;
    EXPECT_EQ(platform.store.Text(fake::kSettingsKey, "TipTime"), stored);  // stored as it was
  }

  // A load that stopped early leaves the unit unread.
  Reset();
  Store("Interval", "10");
  platform.store.failQuery.insert("Interval");
  Start();
  ASSERT_EQ(unit().TipTime, 0);
  EXPECT_EQ(TicksToCopy(1000), 600);
  EXPECT_EQ(platform.shell.errors.size(), 1u);  // the load's own error only
}

TEST_F(TickTest, AnOutlandishUnitNeverWrapsTheThresholdRound) {
  Store("Interval", "60");
  Store("TipTime", "100000000");
  Start();
  Tick(3);
  EXPECT_EQ(Copies(), 0u);
  EXPECT_EQ(form().ProgressBar1.Max(), INT_MAX);
  EXPECT_TRUE(platform.shell.errors.empty());
}

TEST_F(TickTest, TheProgressBarAndTitleFollowTheCountWhileHidden) {
  Start();
  EXPECT_EQ(program->Application.Title(), "Kestrovane");
  Tick(30);
  EXPECT_FALSE(form().Visible());
  EXPECT_EQ(form().ProgressBar1.Max(), 2700);
  EXPECT_EQ(form().ProgressBar1.Position(), 30);
  EXPECT_THAT(platform.shell.titles, ElementsAre("Kestrovane", "Свойства: Kestrovane"));
}

TEST_F(TickTest, TheIconBlinksThroughTheLastTenthAndReturnsAfterTheCopy) {
  Store("Interval", "1");  // 60 s: blinking once the count passes 54
  Start();
  Tick(54);
  EXPECT_EQ(TrayIcon(), Main());
  std::vector<IconHandle> icons;
  for (int i = 0; i < 7; ++i) {
    Tick();
    icons.push_back(TrayIcon());
  }
  // 55 blank, 56 back, 57 blank, 58 back, 59 blank, 60 copies and is back, 1 stays.
  EXPECT_THAT(icons, ElementsAre(Blank(), Main(), Blank(), Main(), Blank(), Main(), Main()));
  const auto& last = platform.tray.calls.back();
  EXPECT_EQ(last.first, TrayOp::Modify);
  EXPECT_EQ(last.second.uFlags, 7u);
  EXPECT_EQ(last.second.Tip(), "Kestrovane");
}

TEST_F(TickTest, TheBlinkTestUsesThePreviousTicksThreshold) {
  Store("Interval", "2");  // 120 s: blinking past 108
  Start();
  Tick(56);
  form().TrackBar1.UserScroll(1);  // now 60 s: blinking past 54
  Tick();
  EXPECT_EQ(TrayIcon(), Main());  // 57 was tested against 108
  Tick();
  EXPECT_EQ(TrayIcon(), Blank());  // 58 against 54
}

}  // namespace
}  // namespace kestrovane
